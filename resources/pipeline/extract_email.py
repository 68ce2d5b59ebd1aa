"""Reads the header of an item folder's e-mail for Vessamoor.

    python3 -I extract_email.py <item folder>

Reads "email.eml" in the folder (an RFC 822 message, one in the .emlx form with its byte
count on the first line, or an Outlook .msg file) and writes "email.json" with "from", "to",
"subject" and "date". Encoded words are decoded; a date that can be read is written as an ISO
8601 date-time with its zone (no zone in the message counts as UTC). Headers that are missing
or empty are left out. Nothing is printed on success.

Only the standard library is needed, except for .msg files, which are read with olefile (the
python3-olefile package); without it a .msg file gives no "email.json" and an error message.
"""

import email
import email.parser
import email.policy
import email.utils
import json
import os
import secrets
import string
import struct
import sys
from datetime import datetime, timedelta, timezone

OLE_MAGIC = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"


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


def rfc822_fields(data):
    message = email.message_from_bytes(message_bytes(data), policy=email.policy.default)
    return {name: header(message, name) for name in ("from", "to", "subject", "date")}


# Properties of an Outlook message (MAPI property ids).
PR_SUBJECT = 0x0037
PR_CLIENT_SUBMIT_TIME = 0x0039
PR_TRANSPORT_MESSAGE_HEADERS = 0x007D
PR_SENDER_NAME = 0x0C1A
PR_SENDER_EMAIL_ADDRESS = 0x0C1F
PR_RECIPIENT_TYPE = 0x0C15
PR_DISPLAY_TO = 0x0E04
PR_MESSAGE_DELIVERY_TIME = 0x0E06
PR_DISPLAY_NAME = 0x3001
PR_EMAIL_ADDRESS = 0x3003
PR_SMTP_ADDRESS = 0x39FE
PR_INTERNET_CODEPAGE = 0x3FDE
PR_MESSAGE_CODEPAGE = 0x3FFD
PR_SENDER_SMTP_ADDRESS = 0x5D01
PT_LONG = 0x0003
PT_SYSTIME = 0x0040
MAPI_TO = 1


class MsgFile:
    """The parts of an Outlook .msg file (an OLE compound file) that name its header."""

    def __init__(self, ole):
        self.ole = ole
        self.codepage = "cp1252"
        page = self.fixed([], PR_MESSAGE_CODEPAGE, 32) or self.fixed([], PR_INTERNET_CODEPAGE, 32)
        if page:
            self.codepage = "utf-8" if page == 65001 else "cp%d" % page

    def text(self, storage, prop):
        for kind, encoding in (("001F", "utf-16-le"), ("001E", self.codepage)):
            path = storage + ["__substg1.0_%04X%s" % (prop, kind)]
            if self.ole.exists("/".join(path)):
                raw = self.ole.openstream(path).read()
                try:
                    value = raw.decode(encoding, errors="replace")
                except LookupError:
                    value = raw.decode("cp1252", errors="replace")
                value = " ".join(value.rstrip("\x00").split())
                return value or None
        return None

    def fixed(self, storage, prop, header_size):
        """A fixed-size property of the storage's property stream: an int or a datetime."""
        path = storage + ["__properties_version1.0"]
        if not self.ole.exists("/".join(path)):
            return None
        data = self.ole.openstream(path).read()
        for offset in range(header_size, len(data) - 15, 16):
            kind, ident = struct.unpack_from("<HH", data, offset)
            if ident != prop:
                continue
            if kind == PT_LONG:
                return struct.unpack_from("<i", data, offset + 8)[0]
            if kind == PT_SYSTIME:
                ticks = struct.unpack_from("<Q", data, offset + 8)[0]
                if ticks == 0:
                    return None
                return datetime(1601, 1, 1, tzinfo=timezone.utc) + timedelta(microseconds=ticks // 10)
        return None

    def recipients(self):
        names = []
        for entry in self.ole.listdir(streams=False, storages=True):
            if len(entry) != 1 or not entry[0].startswith("__recip_version1.0_"):
                continue
            storage = [entry[0]]
            kind = self.fixed(storage, PR_RECIPIENT_TYPE, 8)
            if kind not in (None, MAPI_TO):
                continue
            name = self.text(storage, PR_DISPLAY_NAME)
            address = self.text(storage, PR_SMTP_ADDRESS) or self.text(storage, PR_EMAIL_ADDRESS)
            if address and "@" in address:
                names.append(email.utils.formataddr((name or "", address)))
            elif name:
                names.append(name)
        return ", ".join(names) or None

    def fields(self):
        fields = {}
        headers = self.text([], PR_TRANSPORT_MESSAGE_HEADERS)
        if headers:
            parsed = email.parser.HeaderParser(policy=email.policy.default).parsestr(headers)
            fields = {name: header(parsed, name) for name in ("from", "to", "subject", "date")}
        if not fields.get("subject"):
            fields["subject"] = self.text([], PR_SUBJECT)
        if not fields.get("from"):
            name = self.text([], PR_SENDER_NAME)
            address = self.text([], PR_SENDER_SMTP_ADDRESS) or self.text([], PR_SENDER_EMAIL_ADDRESS)
            if address and "@" in address:
                fields["from"] = email.utils.formataddr((name or "", address))
            else:
                fields["from"] = name
        if not fields.get("to"):
            fields["to"] = self.recipients() or self.text([], PR_DISPLAY_TO)
        if not fields.get("date"):
            moment = self.fixed([], PR_CLIENT_SUBMIT_TIME, 32) or self.fixed(
                [], PR_MESSAGE_DELIVERY_TIME, 32)
            if moment:
                fields["date"] = email.utils.format_datetime(moment)
        return fields


def msg_fields(path):
    try:
        import olefile
    except ImportError:
        print("extract_email.py: .msg files need the python3-olefile package", file=sys.stderr)
        return None
    with olefile.OleFileIO(path) as ole:
        return MsgFile(ole).fields()


def create_temporary(folder, name):
    """Creates ".<name>.XXXXXX" in the folder, XXXXXX being six letters or digits: the name the
    application gives its own temporary files, so that one a kill left behind is known for what it
    is and removed at its next start. Returns the open descriptor and the path."""
    characters = string.ascii_letters + string.digits
    for _ in range(100):
        suffix = "".join(secrets.choice(characters) for _ in range(6))
        path = os.path.join(folder, "." + name + "." + suffix)
        try:
            flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC
            return os.open(path, flags, 0o600), path
        except FileExistsError:
            continue
    raise FileExistsError("no free temporary name for " + name)


def main():
    if len(sys.argv) != 2:
        print("usage: extract_email.py <item folder>", file=sys.stderr)
        return 2
    folder = sys.argv[1]
    path = os.path.join(folder, "email.eml")
    with open(path, "rb") as source:
        data = source.read()
    fields = msg_fields(path) if data.startswith(OLE_MAGIC) else rfc822_fields(data)
    if fields is None:
        return 1
    if fields.get("date"):
        fields["date"] = iso_date(fields["date"])
    fields = {key: value for key, value in fields.items() if value}

    handle, temporary = create_temporary(folder, "email.json")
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
