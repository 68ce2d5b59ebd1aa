#include "library/graphemes.h"

#include <QTextBoundaryFinder>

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

} // namespace Graphemes
