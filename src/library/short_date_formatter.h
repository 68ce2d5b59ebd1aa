#pragma once

#include <QDateTime>
#include <QLocale>

// Dates as "12 mar 2024, 14:05" / "Mar 12, 2024 at 2:05 PM", with today, yesterday and
// tomorrow named in the locale's words. The shared one takes the interface language at its
// first use and keeps it for the rest of the run.
class ShortDateFormatter {
public:
    explicit ShortDateFormatter(bool polish);

    static const ShortDateFormatter& shared();

    QString format(const QDateTime& date) const;
    // The same, with "today" taken from `now` (for tests).
    QString format(const QDateTime& date, const QDateTime& now) const;

    const QLocale& locale() const { return m_locale; }

private:
    bool m_polish;
    QLocale m_locale;
};
