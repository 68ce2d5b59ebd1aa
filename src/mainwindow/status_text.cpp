/*
 * Maps each session status to the word, symbol and colour a list row shows, then measures and
 * paints them as one line. text, symbol and color each switch over every status. width and paint
 * both start from text and symbol, so a status whose word is empty, such as done, takes no width
 * and paints nothing. progressSymbol means a spinner is drawn instead of an icon. Callers size
 * with width and draw with paint, passing the angle that turns the spinner.
 */
#include "mainwindow/status_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include "library/localization.h"
#include "look/icons.h"
#include "look/spinner.h"
#include "look/theme.h"

namespace StatusText {
namespace {

constexpr qreal kSymbol = 12;
constexpr qreal kSpinner = 11;
constexpr qreal kGap = 4;

QFont font() {
    return Theme::text(12);
}

} // namespace

QString text(SessionStatus status) {
    switch (status) {
    case SessionStatus::recording:
        return QStringLiteral("nagrywa");
    case SessionStatus::transcribing:
    case SessionStatus::analyzing:
        // Both working states reuse the shared status label rather than a word of their own.
        return SessionStatuses::label(status);
    case SessionStatus::ready:
        return L(QStringLiteral("czeka na analizę"));
    case SessionStatus::done:
        return {};
    case SessionStatus::error:
        return L(QStringLiteral("błąd"));
    case SessionStatus::notProcessed:
        return QStringLiteral("nieprzetworzone");
    case SessionStatus::waitingForSpace:
        return L(QStringLiteral("czeka na miejsce na dysku"));
    }
    // Reached only for a value outside the listed statuses.
    return {};
}

QString symbol(SessionStatus status) {
    switch (status) {
    case SessionStatus::recording:
        return QStringLiteral("record.circle");
    case SessionStatus::transcribing:
    case SessionStatus::analyzing:
        return progressSymbol;
    case SessionStatus::ready:
        return QStringLiteral("sparkles");
    case SessionStatus::error:
    case SessionStatus::waitingForSpace:
        return QStringLiteral("exclamationmark.triangle");
    case SessionStatus::done:
    case SessionStatus::notProcessed:
        return {};
    }
    return {};
}

QColor color(SessionStatus status) {
    switch (status) {
    case SessionStatus::recording:
        return Theme::systemRed();
    case SessionStatus::transcribing:
    case SessionStatus::analyzing:
        return Theme::inkSoft();
    case SessionStatus::ready:
        return Theme::withOpacity(Theme::coral(), 0.85);
    case SessionStatus::error:
    case SessionStatus::waitingForSpace:
        return Theme::systemOrange();
    case SessionStatus::done:
    case SessionStatus::notProcessed:
        return Theme::inkFaint();
    }
    return Theme::inkFaint();
}

qreal width(SessionStatus status) {
    const auto words = text(status);
    if (words.isEmpty())
        return 0;
    const auto mark = symbol(status);
    // The lead before the word is 11 + 4 = 15 for a spinner, 12 + 4 = 16 for an icon and 0 with no
    // symbol; e.g. error gives 16 plus the word's width.
    const qreal lead = mark.isEmpty() ? 0 : (mark == progressSymbol ? kSpinner : kSymbol) + kGap;
    return lead + QFontMetricsF(font()).horizontalAdvance(words);
}

void paint(QPainter& painter, const QRectF& rect, SessionStatus status, qreal spinnerAngle) {
    const auto words = text(status);
    if (words.isEmpty())
        return;
    const auto shade = color(status);
    const auto mark = symbol(status);
    const qreal middle = rect.center().y();
    qreal x = rect.left();
    // Spinner and icon each move x past their size and the gap, matching the lead width computes.
    if (mark == progressSymbol) {
        Spinner::paint(
            painter, QRectF(x, middle - kSpinner / 2, kSpinner, kSpinner), shade, spinnerAngle);
        x += kSpinner + kGap;
    } else if (!mark.isEmpty()) {
        Icons::paint(
            painter, QRectF(x, middle - kSymbol / 2, kSymbol, kSymbol), mark, kSymbol, shade);
        x += kSymbol + kGap;
    }
    const auto textFont = font();
    const QFontMetricsF metrics(textFont);
    // Saved and restored so the caller's painter keeps its font and pen.
    painter.save();
    painter.setFont(textFont);
    painter.setPen(shade);
    painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2),
        metrics.elidedText(words, Qt::ElideRight, rect.right() - x));
    painter.restore();
}

} // namespace StatusText
