#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

// The dates of session.json: ISO-8601 internet date-times without fractional seconds.
namespace IsoDate {

// "yyyy-MM-ddTHH:mm:ssZ" in UTC; fractions of a second are dropped.
QString format(const QDateTime& date);

// Accepts exactly "yyyy-MM-ddTHH:mm:ssZ" or "yyyy-MM-ddTHH:mm:ss+HH:MM" (or "-HH:MM") with
// ASCII digits and a valid calendar date and clock time; the result is in UTC. Anything else
// (fractional seconds, no time, a space for the "T", another offset form) gives nullopt.
std::optional<QDateTime> parse(const QString& text);

} // namespace IsoDate
