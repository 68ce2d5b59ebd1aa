/*
 * Writes dates as fixed UTC text and reads back only the two fixed-width forms, checking each
 * separator at its own position, reading every digit group with digitsAt and turning any offset
 * into UTC.
 */
#include "library/iso_date.h"

#include <QLocale>

namespace IsoDate {

QString format(const QDateTime& date) {
    // The C locale keeps digits and separators ASCII whatever the system locale, and converting
    // first makes the literal 'Z' true.
    return QLocale::c().toString(date.toUTC(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

namespace {

// The number written with exactly `count` ASCII digits at `from`, or -1.
int digitsAt(const QString& text, qsizetype from, int count) {
    // Callers must keep from + count within the text; parse ensures this by checking the length
    // first.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const auto c = text.at(from + i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool charAt(const QString& text, qsizetype at, char16_t expected) {
    return text.at(at) == expected;
}

} // namespace

std::optional<QDateTime> parse(const QString& text) {
    // "2025-03-02T13:05:09" is 19 characters; then "Z" or "+01:00".
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (!charAt(text, 4, u'-') || !charAt(text, 7, u'-') || !charAt(text, 10, u'T')
        || !charAt(text, 13, u':') || !charAt(text, 16, u':'))
        return std::nullopt;
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
    // A year of -1 still makes a valid QDate, so the year's digits are checked on their own.
    if (digitsAt(text, 0, 4) < 0 || !date.isValid() || !time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (!charAt(text, 19, u'Z'))
            return std::nullopt;
    } else {
        const auto sign = text.at(19);
        const auto hours = digitsAt(text, 20, 2);
        const auto minutes = digitsAt(text, 23, 2);
        if ((sign != u'+' && sign != u'-') || !charAt(text, 22, u':') || hours < 0 || hours > 23
            || minutes < 0 || minutes > 59)
            return std::nullopt;
        // For "+01:00" this is 3600, so 13:05:09 local becomes 12:05:09 UTC below.
        offsetSeconds = (hours * 3600 + minutes * 60) * (sign == u'-' ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace IsoDate
