"""Reads the header of an item folder's e-mail for Vessamoor.

    python3 -I extract_email.py <item folder>

Reads "email.eml" in the folder (an RFC 822 message, or one in the .emlx form with its byte
count on the first line) and writes "email.json" with "from", "to", "subject" and "date".
Encoded words are decoded; a date that can be read is written as an ISO 8601 date-time with
its zone (no zone in the message counts as UTC). Headers that are missing or empty are left
out. Only the standard library is used; nothing is printed on success.
"""

import email
import email.policy
import email.utils
import json
import os
import sys
import tempfile
from datetime import timezone


def message_bytes(data):
    first, newline, rest = data.partition(b"\n")
    if newline and first.strip().isdigit():
        return rest[: int(first.strip())]
    return data


def header(message, name):
    try:
        value = message[name]
    except Exception:  # a header the parser cannot make sense of counts as missing
        return None
    if value is None:
        return None
    text = " ".join(str(value).split())
    return text or None


def iso_date(text):
    try:
        moment = email.utils.parsedate_to_datetime(text)
    except (TypeError, ValueError, IndexError):
        return text
    if moment.tzinfo is None:
        moment = moment.replace(tzinfo=timezone.utc)
    return moment.replace(microsecond=0).isoformat()


def main():
    if len(sys.argv) != 2:
        print("usage: extract_email.py <item folder>", file=sys.stderr)
        return 2
    folder = sys.argv[1]
    with open(os.path.join(folder, "email.eml"), "rb") as source:
        data = message_bytes(source.read())
    message = email.message_from_bytes(data, policy=email.policy.default)
    fields = {name: header(message, name) for name in ("from", "to", "subject", "date")}
    if fields["date"]:
        fields["date"] = iso_date(fields["date"])
    fields = {key: value for key, value in fields.items() if value}

    handle, temporary = tempfile.mkstemp(prefix=".email.json.", dir=folder)
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as target:
            json.dump(fields, target, ensure_ascii=False, indent=2)
        os.replace(temporary, os.path.join(folder, "email.json"))
    except BaseException:
        os.unlink(temporary)
        raise
    return 0


if __name__ == "__main__":
    sys.exit(main())
