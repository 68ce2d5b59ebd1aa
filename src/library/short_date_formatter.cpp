/*
 * Formats a date in local time as a day part and a time part: a relative word when the date falls
 * on the calendar day before, of or after now, else a locale-formatted date, joined in the order
 * and with the separator of the language.
 */
#include "library/short_date_formatter.h"

#include "library/localization.h"

ShortDateFormatter::ShortDateFormatter(bool polish)
    : m_polish(polish)
    , m_locale(UILang::locale(polish)) {
}

const ShortDateFormatter& ShortDateFormatter::shared() {
    static const ShortDateFormatter formatter(UILang::isPolish());
    return formatter;
}

QString ShortDateFormatter::format(const QDateTime& date) const {
    return format(date, QDateTime::currentDateTime());
}

QString ShortDateFormatter::format(const QDateTime& date, const QDateTime& now) const {
    const auto local = date.toLocalTime();
    // Counts calendar days between the local dates, not elapsed hours: 23:50 yesterday against
    // 00:10 now gives -1, so it reads as yesterday although only twenty minutes lie between.
    const auto days = now.toLocalTime().date().daysTo(local.date());
    const auto time = m_locale.toString(local.time(), m_polish ? "HH:mm" : "h:mm AP");
    // Relative names are locale data, not interface texts.
    QString day;
    if (days == 0)
        day = m_polish ? QStringLiteral("dzisiaj") : QStringLiteral("Today");
    else if (days == -1)
        day = m_polish ? QStringLiteral("wczoraj") : QStringLiteral("Yesterday");
    else if (days == 1)
        day = m_polish ? QStringLiteral("jutro") : QStringLiteral("Tomorrow");
    else
        day = m_locale.toString(local.date(), m_polish ? "d MMM yyyy" : "MMM d, yyyy");
    return m_polish ? day + QStringLiteral(", ") + time : day + QStringLiteral(" at ") + time;
}
