/*
 * Tests SessionItem::load, which reads one item folder into a SessionItem: session.json supplies
 * the id and metadata, and side files such as status, output.txt, result.json, state.json, the
 * text files and transcript.lang add the status, output path, analysis result, done change
 * requests, body text and transcript language. Each case writes a fresh folder under the test home
 * with makeItem and loads it with a recording id and a running set. The checks cover the order in
 * which status is derived, how bad side files are dropped, and the titles, labels and icons, which
 * depend on the UI language set through UILang and on the TZ environment.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "library/localization.h"
#include "library/session_item.h"
#include "support/test_home.h"

namespace {

using Files = QList<QPair<QString, QByteArray>>;

// Required keys only; `extra` is appended raw before the closing brace, so it must begin with a
// comma.
QByteArray sessionJson(
    const QString& id, const QString& kind = QStringLiteral("note"), const QByteArray& extra = {}) {
    return QStringLiteral(R"({"id":"%1","projectId":"p","projectName":"P","kind":"%2",)"
                          R"("startedAt":"2025-03-02T08:05:00Z","audioFile":"","screens":[])")
               .arg(id, kind)
               .toUtf8()
        + extra + "}";
}

// A fresh item folder under the temporary home holding `files`.
QString makeItem(const QString& folder, const Files& files) {
    const auto dir = TestHome::path() + QStringLiteral("/items/") + folder;
    // Several tests reuse one folder name such as "status", "side" or "kind"; clearing it first
    // keeps files from an earlier case from changing the status or title of the next.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const auto& [name, bytes] : files)
        TestHome::writeFile(QStringLiteral("items/") + folder + u'/' + name, bytes);
    return dir;
}

// The item's id is always "it", so a case marks it running or recording by using that id; if load
// fails the test is marked failed and notProcessed is returned so the table goes on.
SessionStatus statusOf(
    const Files& files, const std::optional<QString>& recordingId, const QSet<QString>& running) {
    auto withMeta = files;
    withMeta.prepend({QStringLiteral("session.json"), sessionJson(QStringLiteral("it"))});
    const auto item
        = SessionItem::load(makeItem(QStringLiteral("status"), withMeta), recordingId, running);
    EXPECT_TRUE(item);
    return item ? item->status : SessionStatus::notProcessed;
}

TEST(SessionItemStatus, DerivedInOrder) {
    const QSet<QString> running{QStringLiteral("it")};
    const QSet<QString> idle;
    const auto status = [](const QByteArray& word) { return Files{{"status", word}}; };
    const Files output{{"output.txt", "/repo/docs/note.md\n"}};
    // The cases trace the order: a matching recording id wins over any status word; done and ready
    // are read after trimming whitespace but with case kept; transcribing or analyzing holds only
    // while the id is running and is error otherwise; with no usable word a readable output.txt,
    // even an empty one, means done; then a running id means transcribing, else notProcessed. A
    // binary status file counts as absent, and a binary or cut output.txt as unreadable.
    const struct {
        const char* name;
        Files files;
        std::optional<QString> recording;
        QSet<QString> running;
        SessionStatus expected;
    } cases[] = {
        {"recording wins over error", status("error"), QStringLiteral("it"), idle,
            SessionStatus::recording},
        {"another item recording", status("error"), QStringLiteral("other"), idle,
            SessionStatus::error},
        {"done with line break", status("done\n"), std::nullopt, idle, SessionStatus::done},
        {"ready", status("  ready \n"), std::nullopt, idle, SessionStatus::ready},
        {"transcribing while running", status("transcribing"), std::nullopt, running,
            SessionStatus::transcribing},
        {"stale transcribing", status("transcribing"), std::nullopt, idle, SessionStatus::error},
        {"analyzing while running", status("analyzing"), std::nullopt, running,
            SessionStatus::analyzing},
        {"stale analyzing", status("analyzing"), std::nullopt, idle, SessionStatus::error},
        {"capitalised word falls through", status("Done"), std::nullopt, idle,
            SessionStatus::notProcessed},
        {"unknown word with output", status("Done") + output, std::nullopt, idle,
            SessionStatus::done},
        {"empty output is readable", {{"output.txt", ""}}, std::nullopt, idle, SessionStatus::done},
        {"nothing, running", {}, std::nullopt, running, SessionStatus::transcribing},
        {"nothing, idle", {}, std::nullopt, idle, SessionStatus::notProcessed},
        {"binary status counts as missing", status("do\xffne"), std::nullopt, running,
            SessionStatus::transcribing},
        {"binary output is unreadable", {{"output.txt", "\x80\x81 bin"}}, std::nullopt, idle,
            SessionStatus::notProcessed},
        {"output cut inside a character", {{"output.txt", "/repo/\xc5"}}, std::nullopt, idle,
            SessionStatus::notProcessed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusOf(c.files, c.recording, c.running), c.expected) << c.name;
}

TEST(SessionItemStatus, FolderNamedOutputIsNotReadable) {
    const auto dir = makeItem(QStringLiteral("x"), {{"session.json", sessionJson("x")}});
    // A folder named output.txt must count neither toward the status nor as an outputPath.
    QDir().mkpath(dir + QStringLiteral("/output.txt"));
    const auto item = SessionItem::load(dir, std::nullopt, {});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, SessionStatus::notProcessed);
    EXPECT_FALSE(item->outputPath);
}

TEST(SessionItemLoad, FoldersWithoutReadableMetaAreNotItems) {
    // Each case lacks a usable record: no session.json, truncated JSON, the required kind key
    // renamed, and non-JSON leading bytes.
    const Files cases[] = {
        {},
        {{"session.json", "{"}},
        {{"session.json", sessionJson("x").replace("\"kind\"", "\"kinds\"")}},
        {{"session.json", "\xff\xfe{}"}},
    };
    for (const auto& files : cases)
        EXPECT_FALSE(SessionItem::load(makeItem(QStringLiteral("bad"), files), std::nullopt, {}));
}

TEST(SessionItemLoad, ReadsEveryFileAndTakesTheIdFromTheMeta) {
    // The folder name differs from the recorded id so the test can tell which becomes item->id.
    // result.json repeats request id 1; with ids 1 and 3 done, openCRs must hold only request 2,
    // so a done id closes every request that bears it.
    const auto dir = makeItem(QStringLiteral("folder-name"),
        {{"session.json", sessionJson(QStringLiteral("meta-id"))},
            {"result.json",
                R"({"summary":"S","changeRequests":[{"id":"1","title":"A"},{"id":"2","title":"B"},
              {"id":"3","title":"C"},{"id":"1","title":"A again"}]})"},
            {"state.json", R"({"done":["1","3"],"other":[]})"},
            {"output.txt", "  /repo/docs/notes/a.md\n"}});
    const auto item = SessionItem::load(dir, std::nullopt, {});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, QStringLiteral("meta-id"));
    EXPECT_EQ(item->dir, dir);
    EXPECT_EQ(item->result->summary, QStringLiteral("S"));
    EXPECT_EQ(item->outputPath, QStringLiteral("/repo/docs/notes/a.md"));
    EXPECT_EQ(item->doneCRs, (QSet<QString>{"1", "3"}));
    const auto open = item->openCRs();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().id, QStringLiteral("2"));
    // Loading the unchanged folder again must give an equal item.
    EXPECT_EQ(SessionItem::load(dir, std::nullopt, {}), item);
}

TEST(SessionItemLoad, BadSideFilesOnlyRemoveWhatTheySupply) {
    // Each case pairs one side file the loader cannot use with one it can; the check only requires
    // that no item shows a result together with done ids.
    const struct {
        const char* name;
        QByteArray result;
        QByteArray state;
    } cases[] = {
        {"request without title", R"({"summary":"S","changeRequests":[{"id":"1"}]})",
            R"({"done":["1"]})"},
        {"done is a single string", R"({"changeRequests":[{"id":"1","title":"A"}]})",
            R"({"done":"1"})"},
        {"another key of another type", R"({"changeRequests":[{"id":"1","title":"A"}]})",
            R"({"done":["1"],"when":5})"},
        {"state not an object", R"({"changeRequests":[{"id":"1","title":"A"}]})", "[\"1\"]"},
    };
    for (const auto& c : cases) {
        const auto item
            = SessionItem::load(makeItem(QStringLiteral("side"),
                                    {{"session.json", sessionJson("s")}, {"result.json", c.result},
                                        {"state.json", c.state}}),
                std::nullopt, {});
        ASSERT_TRUE(item) << c.name;
        EXPECT_TRUE(item->doneCRs.isEmpty() || !item->result) << c.name;
    }
    // The first case shows no result at all, not even its summary.
    const auto hidden = SessionItem::load(
        makeItem(QStringLiteral("side"),
            {{"session.json", sessionJson("s")}, {"result.json", cases[0].result}}),
        std::nullopt, {});
    // No state.json is written here, so the result is hidden by the request without a title alone.
    EXPECT_FALSE(hidden->result);
    EXPECT_TRUE(hidden->openCRs().isEmpty());
}

// Dereferences load's result unchecked, so every call must supply a record that loads; all calls
// share the folder "kind", which makeItem clears first.
SessionItem itemOf(const QString& kind, const QByteArray& extra = {}, const Files& files = {}) {
    auto all = files;
    all.prepend({QStringLiteral("session.json"), sessionJson(QStringLiteral("k"), kind, extra)});
    return *SessionItem::load(makeItem(QStringLiteral("kind"), all), std::nullopt, {});
}

TEST(SessionItemTexts, TitlesLabelsAndIcons) {
    // 08:05 UTC is 09:05 one hour east of it.
    qputenv("TZ", "UTC-1");
    // tzset makes the C library take up the changed TZ before local times are formatted; POSIX TZ
    // strings reverse the sign, hence UTC-1.
    tzset();
    UILang::setSetting(QStringLiteral("pl"));
    // A kind with no entry of its own, here video, keeps the note title, uses the kind word itself
    // as its label, and gets the doc.text icon.
    const struct {
        const char* kind;
        const char* title;
        const char* label;
        const char* icon;
    } cases[] = {
        {"note", "Notatka · 2 mar, 09:05", "Notatka głosowa", "mic"},
        {"import", "Nagranie · 2 mar, 09:05", "Nagranie", "waveform"},
        {"email", "Mail", "Mail", "envelope"},
        {"text", "Tekst", "Tekst", "text.alignleft"},
        {"file", "Plik", "Plik", "doc"},
        {"image", "Obraz", "Obraz", "photo"},
        {"pin", "Przypięte z ekranu", "Przypięte", "pin"},
        {"video", "Notatka · 2 mar, 09:05", "video", "doc.text"},
    };
    for (const auto& c : cases) {
        const auto item = itemOf(QString::fromUtf8(c.kind));
        EXPECT_EQ(item.title(), QString::fromUtf8(c.title)) << c.kind;
        EXPECT_EQ(item.kindLabel(), QString::fromUtf8(c.label)) << c.kind;
        EXPECT_EQ(SessionItem::icon(QString::fromUtf8(c.kind)), QString::fromUtf8(c.icon));
    }

    // A file item is titled by the name of its listed file, falling back to its label when the
    // list is empty; for notes the record's title wins over the result's, which wins over the date
    // title, and an empty title on either side is skipped.
    EXPECT_EQ(itemOf("file", R"(,"files":["files/offer.pdf"])").title(), u"offer.pdf");
    EXPECT_EQ(itemOf("file", R"(,"files":[])").title(), u"Plik");
    EXPECT_EQ(itemOf("note", R"(,"title":"")").title(), u"Notatka · 2 mar, 09:05");
    EXPECT_EQ(
        itemOf("note", R"(,"title":"")", {{"result.json", R"({"title":"Z analizy"})"}}).title(),
        u"Z analizy");
    EXPECT_EQ(
        itemOf("note", R"(,"title":"Mój")", {{"result.json", R"({"title":"Z analizy"})"}}).title(),
        u"Mój");
    EXPECT_EQ(itemOf("note", {}, {{"result.json", R"({"title":""})"}}).title(),
        u"Notatka · 2 mar, 09:05");

    UILang::setSetting(QStringLiteral("en"));
    EXPECT_EQ(itemOf("note").title(), u"Note · 2 Mar, 09:05");
    EXPECT_EQ(itemOf("pin").kindLabel(), u"Pinned");
    EXPECT_EQ(SessionStatuses::label(SessionStatus::analyzing), u"Claude is analyzing…");
}

TEST(SessionItemTexts, PolishShortMonthNames) {
    UILang::setSetting(QStringLiteral("pl"));
    const char* months[]
        = {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"};
    for (int month = 1; month <= 12; ++month) {
        const auto date = QDateTime(QDate(2025, month, 2), QTime(9, 5), Qt::LocalTime);
        auto item = itemOf("note");
        // The start time is set on the loaded item, so title() is checked for every month without
        // writing twelve records; day 2 at 09:05 local stays fixed.
        item.meta.startedAt = date;
        EXPECT_EQ(item.title(),
            QStringLiteral("Notatka · 2 %1, 09:05").arg(QString::fromUtf8(months[month - 1])));
    }
}

TEST(SessionItemTexts, BodyTextAndTranscriptLanguage) {
    // With no text file both are empty optionals; bodyText is returned untrimmed and takes a
    // non-empty body.txt over text.txt, while transcriptLang is trimmed and may be an empty string
    // rather than absent.
    EXPECT_FALSE(itemOf("text").bodyText());
    EXPECT_FALSE(itemOf("text").transcriptLang());
    EXPECT_EQ(itemOf("text", {}, {{"text.txt", " tekst \n"}}).bodyText(), u" tekst \n");
    EXPECT_EQ(itemOf("text", {}, {{"body.txt", ""}, {"text.txt", "t"}}).bodyText(), u"t");
    EXPECT_EQ(itemOf("text", {}, {{"body.txt", "b"}, {"text.txt", "t"}}).bodyText(), u"b");
    EXPECT_EQ(itemOf("note", {}, {{"transcript.lang", " en\n"}}).transcriptLang(), u"en");
    EXPECT_EQ(itemOf("note", {}, {{"transcript.lang", ""}}).transcriptLang(), u"");
}

TEST(SessionItemTexts, LanguageNames) {
    UILang::setSetting(QStringLiteral("pl"));
    EXPECT_EQ(SessionItem::languageName(QStringLiteral("pl")), u"Polski");
    EXPECT_EQ(SessionItem::languageName(QStringLiteral("uk")), u"Ukraiński");
    // Codes with no name are returned upper-cased, and the lookup keeps case, so PL gives PL and
    // xx gives XX.
    EXPECT_EQ(SessionItem::languageName(QStringLiteral("PL")), u"PL");
    EXPECT_EQ(SessionItem::languageName(QStringLiteral("xx")), u"XX");
    UILang::setSetting(QStringLiteral("en"));
    EXPECT_EQ(SessionItem::languageName(QStringLiteral("nl")), u"Dutch");
}

} // namespace
