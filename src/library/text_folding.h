#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>

// A text prepared for comparisons that ignore case and diacritics, the same in every locale:
// letters lose their accents ("ó" → "o", also when written as "o" plus a combining accent),
// Polish and Nordic letters with a stroke fold to their base ("ł" → "l", "ø" → "o", "đ" → "d"),
// "ß" and "ẞ" become "ss", and case is folded ("Ą" → "a"). Other scripts are only case-folded.
class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(QStringView original);

    // The folded text.
    QString text() const;
    qsizetype size() const { return m_narrow ? m_latin1.size() : m_utf16.size(); }

    // The first position at which the folded `needle` occurs; -1 when it does not occur or is
    // empty.
    qsizetype indexOf(const FoldedText& needle) const;

    // The position in the original text that a position in the folded text stands for.
    qsizetype originalPosition(qsizetype foldedPosition) const;

private:
    // Folded Latin text (Polish included) fits one byte per code unit: kept so, it takes half
    // the memory and is scanned twice as fast. Otherwise the folded text stays UTF-16.
    bool m_narrow = false;
    QByteArray m_latin1;
    QString m_utf16;
    // (folded, original) positions from which on the two texts are offset anew: after an
    // expansion ("ß") or a dropped combining mark. Empty when the lengths agree throughout.
    std::vector<std::pair<qsizetype, qsizetype>> m_anchors;
};
