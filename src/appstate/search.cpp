#include "appstate/app_state.h"

#include <algorithm>
#include <vector>

#include <QStringTokenizer>

#include "library/file_io.h"
#include "library/graphemes.h"

namespace {

constexpr int kSnippetBefore = 60;
constexpr int kSnippetAfter = 90;

bool isSpaceOrTab(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedOfSpaces(QStringView text) {
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text;
}

// A cue number: a whole decimal number with an optional sign, within the signed 64-bit range.
bool isWholeNumber(QStringView text) {
    auto digits = text;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return false;
    bool fits = false;
    static_cast<void>(text.toLongLong(&fits));
    return fits;
}

// A time line holds "-->"; found through its ">", which a fast character scan finds.
bool isTimeLine(QStringView line) {
    for (auto at = line.indexOf(u'>'); at >= 0; at = line.indexOf(u'>', at + 1)) {
        if (at >= 2 && line[at - 1] == u'-' && line[at - 2] == u'-')
            return true;
    }
    return false;
}

// Appends a line with the spoken text of an SRT transcript: its lines without cue numbers and
// time lines, joined by spaces. Lines may end in "\r\n".
void appendSpokenWords(QString& text, const QString& srt) {
    text.reserve(text.size() + 1 + srt.size());
    text += u'\n';
    bool first = true;
    for (auto line : QStringTokenizer{srt, u'\n', Qt::SkipEmptyParts}) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || isWholeNumber(trimmedOfSpaces(line)) || isTimeLine(line))
            continue;
        if (!first)
            text += u' ';
        text += line;
        first = false;
    }
}

// Title, note, summary, body text, mail sender and the transcript's words, one per line; an
// absent part stays as an empty line, a missing transcript adds none.
QString buildSearchText(const SessionItem& item) {
    auto text = item.title();
    for (const auto& part : {item.meta.userNote.value_or(QString()),
             item.result ? item.result->summary.value_or(QString()) : QString(),
             item.bodyText().value_or(QString()),
             item.meta.email ? item.meta.email->from.value_or(QString()) : QString()})
        text += u'\n' + part;
    if (const auto srt = FileIO::readTextInItem(item.dir, QStringLiteral("transcript.srt")))
        appendSpokenWords(text, *srt);
    return text;
}

const SearchEntry& entryFor(QHash<QString, SearchEntry>& cache, const SessionItem& item) {
    if (const auto found = cache.constFind(item.id); found != cache.cend())
        return *found;
    auto text = buildSearchText(item);
    FoldedText folded(text);
    return *cache.insert(item.id, SearchEntry{std::move(text), std::move(folded)});
}

// The text from 60 characters before the occurrence to 90 after it, on one line, with "…"
// where it was cut.
QString snippet(const QString& text, qsizetype start, qsizetype end) {
    const auto from = Graphemes::stepBack(text, start, kSnippetBefore);
    const auto to = Graphemes::stepForward(text, end, kSnippetAfter);
    auto window = text.mid(from, to - from);
    window.replace(u'\n', u' ');
    if (from > 0)
        window.prepend(u'…');
    if (to < text.size())
        window.append(u'…');
    return window;
}

} // namespace

QList<SearchHit> AppState::search(const QString& query, const Nav& scope) {
    const auto trimmed = trimmedOfSpaces(query).toString();
    if (!Graphemes::cut(trimmed, 1))
        return {};
    const FoldedText needle(trimmed);
    // Only the hits are copied out of the item list, once each, into a list of their size.
    std::vector<std::pair<const SessionItem*, QString>> found;
    visitScope(scope, [&](const SessionItem& candidate) {
        const auto& entry = entryFor(m_searchCache, candidate);
        if (const auto at = entry.folded.indexOf(needle); at >= 0)
            found.emplace_back(&candidate,
                snippet(entry.text, entry.folded.originalPosition(at),
                    entry.folded.originalPosition(at + needle.size())));
        return true;
    });
    QList<SearchHit> hits;
    hits.reserve(static_cast<qsizetype>(found.size()));
    for (auto& [item, text] : found)
        hits.append({*item, std::move(text)});
    return hits;
}

QString AppState::searchText(const SessionItem& target) {
    return entryFor(m_searchCache, target).text;
}

void AppState::forgetSearchText(const QString& itemId) {
    m_searchCache.remove(itemId);
}
