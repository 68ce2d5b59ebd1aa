#include "library/text_folding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// What one UTF-16 code unit becomes: a code unit, nothing, or "ss".
constexpr char32_t kDrop = 0x10000;
constexpr char32_t kDoubleS = 0x10001;

bool isCombiningDiacritic(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF)
        || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF)
        || (c >= 0xFE20 && c <= 0xFE2F);
}

// The letter without its accents: the first character of the full canonical decomposition
// when everything after it is a combining diacritic; other decompositions (Hangul syllables,
// Indic nukta forms) are kept whole.
char16_t withoutDiacritics(char16_t c) {
    const QChar character(c);
    if (character.decompositionTag() != QChar::Canonical)
        return c;
    const auto parts = character.decomposition();
    if (parts.isEmpty() || parts.at(0).isSurrogate())
        return c;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!isCombiningDiacritic(parts.at(i).unicode()))
            return c;
    }
    return withoutDiacritics(parts.at(0).unicode());
}

char32_t foldUnit(char16_t c) {
    if (QChar::isSurrogate(c))
        return c;
    if (isCombiningDiacritic(c))
        return kDrop;
    switch (c) {
    case u'ß':
    case u'ẞ':
        return kDoubleS;
    case u'Ł':
    case u'ł':
        return u'l';
    case u'Ø':
    case u'ø':
        return u'o';
    case u'Đ':
    case u'đ':
        return u'd';
    default:
        break;
    }
    // Twice, for letters whose case-folded form decomposes further (the Ångström sign).
    char16_t folded = c;
    for (int round = 0; round < 2; ++round)
        folded = QChar(withoutDiacritics(folded)).toCaseFolded().unicode();
    return folded;
}

using FoldTable = std::array<char32_t, 0x10000>;

const FoldTable& foldTable() {
    static const auto table = [] {
        auto built = std::make_unique<FoldTable>();
        for (char32_t c = 0; c < 0x10000; ++c)
            (*built)[c] = foldUnit(static_cast<char16_t>(c));
        return built;
    }();
    return *table;
}

// The first match of `needle` in `haystack` that starts at a multiple of `unit` bytes.
qsizetype findAligned(const char* haystack, qsizetype haystackBytes, const char* needle,
    qsizetype needleBytes, qsizetype unit) {
    if (needleBytes == 0)
        return -1;
    qsizetype from = 0;
    while (from + needleBytes <= haystackBytes) {
        const auto* found = static_cast<const char*>(::memmem(haystack + from,
            static_cast<size_t>(haystackBytes - from), needle, static_cast<size_t>(needleBytes)));
        if (!found)
            return -1;
        const auto offset = found - haystack;
        if (offset % unit == 0)
            return offset / unit;
        from = offset + 1;
    }
    return -1;
}

} // namespace

FoldedText::FoldedText(QStringView original) {
    const auto& table = foldTable();
    m_utf16.resize(original.size());
    auto* out = reinterpret_cast<char16_t*>(m_utf16.data());
    qsizetype written = 0;
    char16_t widest = 0;
    for (qsizetype i = 0; i < original.size(); ++i) {
        const auto folded = table[original[i].unicode()];
        if (folded < kDrop) {
            out[written++] = static_cast<char16_t>(folded);
            widest |= static_cast<char16_t>(folded);
            continue;
        }
        if (folded == kDoubleS) {
            // The buffer was sized for the original; make room for this and every later unit
            // to expand.
            const auto remaining = original.size() - i;
            if (written + remaining + 1 > m_utf16.size()) {
                m_utf16.resize(written + 2 * remaining);
                out = reinterpret_cast<char16_t*>(m_utf16.data());
            }
            out[written++] = u's';
            // The second "s" still stands for the "ß".
            m_anchors.emplace_back(written, i);
            out[written++] = u's';
        }
        m_anchors.emplace_back(written, i + 1);
    }
    m_utf16.truncate(written);
    if (widest < 0x100) {
        m_narrow = true;
        m_latin1 = m_utf16.toLatin1();
        m_utf16 = QString();
    }
}

QString FoldedText::text() const {
    return m_narrow ? QString::fromLatin1(m_latin1) : m_utf16;
}

qsizetype FoldedText::indexOf(const FoldedText& needle) const {
    if (m_narrow && needle.m_narrow)
        return findAligned(m_latin1.constData(), m_latin1.size(), needle.m_latin1.constData(),
            needle.m_latin1.size(), 1);
    if (m_narrow)
        return -1; // the needle holds a character that no narrow text has
    const auto wide = needle.text();
    return findAligned(reinterpret_cast<const char*>(m_utf16.constData()), m_utf16.size() * 2,
        reinterpret_cast<const char*>(wide.constData()), wide.size() * 2, 2);
}

qsizetype FoldedText::originalPosition(qsizetype foldedPosition) const {
    const auto after = std::upper_bound(m_anchors.cbegin(), m_anchors.cend(), foldedPosition,
        [](qsizetype position, const auto& anchor) { return position < anchor.first; });
    if (after == m_anchors.cbegin())
        return foldedPosition;
    const auto& [folded, originalStart] = *std::prev(after);
    return originalStart + (foldedPosition - folded);
}
