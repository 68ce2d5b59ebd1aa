#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "library/polish_plurals.h"

// Texts that count something must go through L(key, count, args) with a key of the table of
// Polish forms, which gives them their Polish form and their English. This scans the sources
// for counted texts that bypass it: a count passed with a key that has no forms, a counted key
// shown without its count, and a counted text put together from pieces by hand.

namespace {

// A string literal of the sources (adjacent literals joined as the compiler joins them), with
// the code just before and just after it.
struct Literal {
    QString text;
    QString before;
    QString after;
};

QString unescaped(QStringView body) {
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != u'\\' || i + 1 == body.size()) {
            text += body[i];
            continue;
        }
        const auto next = body[++i];
        text += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return text;
}

// Where the quoted thing (a string or a character) starting at `from` ends, past its quote.
qsizetype endOfQuoted(const QString& code, qsizetype from) {
    const auto quote = code[from];
    auto i = from + 1;
    while (i < code.size() && code[i] != quote)
        i += code[i] == u'\\' ? 2 : 1;
    return std::min(i + 1, code.size());
}

// The string literal starting at `from` (a quote) and where it ends.
std::pair<QString, qsizetype> stringAt(const QString& code, qsizetype from) {
    if (from > 0 && code[from - 1] == u'R') {
        const auto open = code.indexOf(u'(', from);
        const auto close = u')' + code.mid(from + 1, open - from - 1) + u'"';
        const auto end = open < 0 ? -1 : code.indexOf(close, open);
        if (end < 0)
            return {code.mid(from), code.size()};
        return {code.mid(open + 1, end - open - 1), end + close.size()};
    }
    const auto end = endOfQuoted(code, from);
    return {
        unescaped(QStringView(code).sliced(from + 1, std::max<qsizetype>(end - from - 2, 0))), end};
}

QList<Literal> literalsOf(const QString& code) {
    QList<Literal> found;
    QList<qsizetype> ends;
    qsizetype i = 0;
    while (i < code.size()) {
        const auto rest = QStringView(code).sliced(i);
        if (rest.startsWith(u"//") || rest.startsWith(u"/*")) {
            const auto line = rest.startsWith(u"//");
            const auto close
                = code.indexOf(line ? QStringLiteral("\n") : QStringLiteral("*/"), i + 2);
            i = close < 0 ? code.size() : close + (line ? 1 : 2);
        } else if (rest.startsWith(u'\'')) {
            // A character, unless it separates digits as in 1'000.
            i = i > 0 && code[i - 1].isDigit() ? i + 1 : endOfQuoted(code, i);
        } else if (rest.startsWith(u'"')) {
            const auto [text, end] = stringAt(code, i);
            if (!found.isEmpty() && code.mid(ends.last(), i - ends.last()).trimmed().isEmpty()) {
                found.last().text += text;
                ends.last() = end;
            } else {
                const auto before = std::max<qsizetype>(0, i - 60);
                found.append({text, code.mid(before, i - before), {}});
                ends.append(end);
            }
            i = end;
        } else {
            ++i;
        }
    }
    for (qsizetype k = 0; k < found.size(); ++k)
        found[k].after = code.mid(ends[k], 60);
    return found;
}

QSet<QString> countedKeys() {
    QSet<QString> keys;
    for (const auto& forms : PolishPlurals::table())
        keys.insert(QString::fromUtf8(forms.key));
    return keys;
}

// Each Polish form whole ("{} zmiany") and what follows its count ("zmiany", "nowy materiał od
// ostatniej aktualizacji stanu."); a form that stands after a count given outside it ("plików")
// is its own tail.
QStringList formsAndTails() {
    QStringList texts;
    for (const auto& forms : PolishPlurals::table()) {
        for (const auto* form : {forms.key, forms.one, forms.few, forms.many}) {
            if (!form)
                continue;
            const auto text = QString::fromUtf8(form);
            texts.append(text);
            if (const auto count = text.indexOf(QStringLiteral("{} ")); count >= 0)
                texts.append(text.mid(count + 3));
        }
    }
    return texts;
}

// The literal is the key of L(key, count, args) or Localization::counted(key, count, …).
bool isCountedKey(const Literal& literal) {
    static const QRegularExpression call(
        QStringLiteral("\\b(L|counted)\\(\\s*(QStringLiteral\\(\\s*)?$"));
    // The key's own QStringLiteral closes first; then a second argument that is no list.
    static const QRegularExpression countFollows(QStringLiteral("^\\s*,\\s*[^{\\s]"));
    static const QRegularExpression wrappedCountFollows(QStringLiteral("^\\s*\\)\\s*,\\s*[^{\\s]"));
    const auto match = call.match(literal.before);
    if (!match.hasMatch())
        return false;
    const auto& follows = match.hasCaptured(2) ? wrappedCountFollows : countFollows;
    return follows.match(literal.after).hasMatch();
}

// A literal that is a piece of a counted text: a form filled by hand ("%1 zmian"), a form's noun
// after a number put in by hand (" zmian", "zrzuty"), or the end of such a sentence
// (" od ostatniej aktualizacji stanu.").
bool isPieceOfCountedText(const QString& text) {
    static const auto pieces = formsAndTails();
    static const QRegularExpression number(QStringLiteral("%L?\\d"));
    static const QRegularExpression letter(QStringLiteral("\\w"));
    const auto shown = QString(text).replace(number, QStringLiteral("{}")).trimmed();
    if (!shown.contains(letter))
        return false;
    const bool severalWords = shown.contains(u' ');
    return std::any_of(pieces.cbegin(), pieces.cend(), [&](const QString& piece) {
        return piece == shown || (severalWords && piece.endsWith(u' ' + shown));
    });
}

// What is wrong with the counted texts of one source file, one line each.
QStringList countingFaults(const QList<Literal>& literals) {
    static const auto keys = countedKeys();
    QStringList faults;
    for (const auto& literal : literals) {
        const bool known = keys.contains(literal.text);
        const bool counted = isCountedKey(literal);
        if (counted && !known)
            faults.append(QStringLiteral("counted without Polish forms: ") + literal.text);
        else if (known && !counted)
            faults.append(QStringLiteral("counted text shown without its count: ") + literal.text);
        else if (!known && isPieceOfCountedText(literal.text))
            faults.append(QStringLiteral("counted text put together by hand: ") + literal.text);
    }
    return faults;
}

} // namespace

TEST(CountedTexts, ScanFindsCountsThatBypassTheTable) {
    const struct {
        const char* code;
        bool fault;
    } cases[] = {
        {R"(texts.badge = L(QStringLiteral("{} zmian"), open, {QString::number(open)});)", false},
        {R"(return Localization::counted(QStringLiteral("{} sekund"), n, {QString::number(n)},
                polish);)",
            false},
        {R"(return L("{} {} na analizę AI.",
        {QString::number(count), L(QStringLiteral("materiały czekają"), count, {})});)",
            false},
        {R"(return L(QStringLiteral("Masz {} przeanalizowanych materiałów. Złóż z nich jeden stan "
                     "tematu: obszary, decyzje, zobowiązania, koszty i sprzeczności."),
            analysed, {QString::number(analysed)});)",
            false},
        {R"(label = L(QStringLiteral("Zrzut ekranu")); // "{} zrzutów" as a comment)", false},
        {R"(const auto n = 1'000; const QChar quote = '"'; name = QStringLiteral("nagranie");)",
            false},
        // How the item row's badge, the recording page and the queue banner once counted.
        {R"(texts.badge = QString::number(open) + QStringLiteral(" zmian");)", true},
        {R"(const auto noun = count == 1 ? QStringLiteral("zrzut")
        : few ? QStringLiteral("zrzuty") : QStringLiteral("zrzutów");
    return QStringLiteral("%1 %2").arg(count).arg(noun);)",
            true},
        {R"(return QString::number(count) + u' ' + noun
        + QStringLiteral(" od ostatniej aktualizacji stanu.");)",
            true},
        {R"(return QStringLiteral("%1 zmian").arg(open);)", true},
        // A counted key without its count, and a count with a key that has no forms.
        {R"(texts.badge = L(QStringLiteral("{} zmian"), {QString::number(open)});)", true},
        {R"(return L(QStringLiteral("{} zadań"), open, {QString::number(open)});)", true},
    };
    for (const auto& c : cases) {
        const auto faults = countingFaults(literalsOf(QString::fromUtf8(c.code)));
        EXPECT_EQ(!faults.isEmpty(), c.fault) << c.code << "\n" << faults.join(u'\n').toStdString();
    }
}

TEST(CountedTexts, EverySourceCountsThroughTheTable) {
    // The two tables hold the forms themselves.
    const QSet<QString> tables{QStringLiteral("library/polish_plurals.cpp"),
        QStringLiteral("library/english_strings.cpp")};
    const QDir sources(QStringLiteral(VESSAMOOR_SOURCES));
    QStringList faults;
    QSet<QString> used;
    int files = 0;
    QDirIterator it(sources.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const auto path = sources.relativeFilePath(it.next());
        if (tables.contains(path))
            continue;
        QFile file(sources.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const auto literals = literalsOf(QString::fromUtf8(file.readAll()));
        ++files;
        for (const auto& fault : countingFaults(literals))
            faults.append(path + QStringLiteral(": ") + fault);
        for (const auto& literal : literals) {
            if (isCountedKey(literal))
                used.insert(literal.text);
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found at " << sources.path().toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    for (const auto& key : countedKeys())
        EXPECT_TRUE(used.contains(key)) << "a counted text no source counts: " << key.toStdString();
}
