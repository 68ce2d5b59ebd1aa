#include "library/graphemes.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace {

// Below U+0300 (where combining marks begin) every code unit but a carriage return, which
// joins a following line feed, is a character of its own when its neighbours are too.
bool allSingleUnits(QStringView text) {
    // Without an early exit, so that the compiler can check many units at once.
    bool single = true;
    for (const auto c : text)
        single &= (c.unicode() < 0x0300) & (c != u'\r');
    return single;
}

// The boundary finder reads the whole text it is given, so it is given a slice around the
// position, widened until the answer no longer depends on where the slice was cut.
qsizetype initialSpan(int count) {
    return 4 * static_cast<qsizetype>(count) + 16;
}

} // namespace

namespace Graphemes {

std::optional<QString> cut(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const auto next = finder.toNextBoundary();
        if (next < 0)
            return std::nullopt;
        end = next;
        ++count;
    }
    if (end >= text.size())
        return std::nullopt;
    return text.left(end);
}

QString fitUtf8(const QString& text, qsizetype maxBytes) {
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fitting = 0;
    qsizetype bytes = 0;
    for (auto next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        bytes += QStringView(text).mid(fitting, next - fitting).toUtf8().size();
        if (bytes > maxBytes)
            break;
        fitting = next;
    }
    return text.left(fitting);
}

qsizetype stepBack(const QString& text, qsizetype position, int count) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    const auto plain = std::max<qsizetype>(0, position - count);
    const auto checked = std::max<qsizetype>(0, plain - 1);
    if (allSingleUnits(QStringView(text).mid(checked, position - checked)))
        return plain;
    for (auto span = initialSpan(count);; span *= 2) {
        const auto begin = std::max<qsizetype>(0, position - span);
        QTextBoundaryFinder finder(
            QTextBoundaryFinder::Grapheme, text.constData() + begin, position - begin);
        finder.toEnd();
        auto at = position - begin;
        for (int steps = 0; steps < count && at > 0; ++steps)
            at = finder.toPreviousBoundary();
        // The slice's own start is a boundary only when it is the text's.
        if (at > 0 || begin == 0)
            return begin + std::max<qsizetype>(at, 0);
    }
}

qsizetype stepForward(const QString& text, qsizetype position, int count) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    const auto plain = std::min(text.size(), position + count);
    const auto checked = std::min(text.size(), plain + 1);
    if (allSingleUnits(QStringView(text).mid(position, checked - position)))
        return plain;
    for (auto span = initialSpan(count);; span *= 2) {
        const auto end = std::min(text.size(), position + span);
        const auto length = end - position;
        QTextBoundaryFinder finder(
            QTextBoundaryFinder::Grapheme, text.constData() + position, length);
        qsizetype at = 0;
        for (int steps = 0; steps < count && at < length; ++steps)
            at = finder.toNextBoundary();
        if (at < length || end == text.size())
            return position + std::max<qsizetype>(at, 0);
    }
}

} // namespace Graphemes
