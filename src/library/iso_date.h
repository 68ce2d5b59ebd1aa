#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "library/json_fields.h"

// The dates of session.json: ISO-8601 internet date-times without fractional seconds.
namespace IsoDate {

// "yyyy-MM-ddTHH:mm:ssZ" in UTC; fractions of a second are dropped.
QString format(const QDateTime& date);

// Accepts exactly "yyyy-MM-ddTHH:mm:ssZ" or "yyyy-MM-ddTHH:mm:ss+HH:MM" (or "-HH:MM") with
// ASCII digits and a valid calendar date and clock time; the result is in UTC. Anything else
// (fractional seconds, no time, a space for the "T", another offset form) gives nullopt.
std::optional<QDateTime> parse(const QString& text);

// The stored form of such a date: Json::field<IsoDate::Text>(…). A text in another form makes
// the document unreadable.
struct Text {
    template <class J> static void read(const J& j, QDateTime& out) {
        QString text;
        Json::read(j, text);
        const auto date = parse(text);
        if (!date)
            Json::fail("not an ISO-8601 date");
        out = *date;
    }
    template <class J> static void write(J& out, const QDateTime& value) {
        Json::write(out, format(value));
    }
};

} // namespace IsoDate
