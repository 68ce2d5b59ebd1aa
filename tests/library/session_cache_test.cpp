/*
 * Exercises SessionCache, which scans the item folders under a root on every list call and returns
 * a Listing: the live sessions, the trashed ones, a row number per live id, the ids read again or
 * gone since the last call, and an inPlace flag. The tests write files through
 * FileIO::writeAtomically, call list repeatedly on one cache, and compare results between calls,
 * so they check both what is read and that untouched items come back equal. The recording id and
 * the running set are passed on each call, and status is expected to follow them with no file
 * changed.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QDir>
#include <QFileInfo>

#include "library/file_io.h"
#include "library/session_cache.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using LibraryFixture::idsOf;

namespace {

// Entries count as settled at once, so what is seen again comes from the stamps alone.
constexpr qint64 kSettledAtOnce = -1'000'000'000'000;

// Builds a session.json with every required key; `extra` is pasted raw after the title, so it must
// begin with a comma, as in ,"trashed":true.
QByteArray sessionJson(const QString& id, const QString& title, const QString& extra = {}) {
    return QStringLiteral(R"({"id":"%1","projectId":"p","projectName":"P","kind":"note",)"
                          R"("startedAt":"2025-03-02T08:05:00Z","audioFile":"","screens":[],)"
                          R"("title":"%2"%3})")
        .arg(id, title, extra)
        .toUtf8();
}

QString root() {
    return TestHome::path() + QStringLiteral("/items");
}

QString itemDir(const QString& id) {
    return root() + u'/' + id;
}

// Creates the folder first and fails the test if the atomic write does not succeed, so a later
// list call always meets a complete file.
void write(const QString& dir, const char* name, const QByteArray& bytes) {
    QDir().mkpath(dir);
    EXPECT_TRUE(FileIO::writeAtomically(dir + u'/' + QLatin1String(name), bytes));
}

QString writeItem(const QString& id) {
    write(itemDir(id), "session.json", sessionJson(id, QStringLiteral("T")));
    return itemDir(id);
}

} // namespace

TEST(SessionCache, EachChangedFileIsReadAgain) {
    SessionCache cache(kSettledAtOnce);
    const auto dir = writeItem(QStringLiteral("a"));
    writeItem(QStringLiteral("b"));
    const auto first = cache.list(root(), std::nullopt, {}).sessions;
    ASSERT_EQ(first.size(), 2);
    // With nothing written in between, the second listing must equal the first.
    EXPECT_EQ(cache.list(root(), std::nullopt, {}).sessions, first);

    // Changes pile up: each row runs with the earlier rows' files still in place, so each check
    // looks only at the field its own file supplies.
    const struct {
        const char* file;
        QByteArray bytes;
        std::function<bool(const SessionItem&)> seen;
    } changes[] = {
        {"session.json", sessionJson(QStringLiteral("a"), QStringLiteral("Renamed")),
            [](const auto& item) { return item.meta.title == QStringLiteral("Renamed"); }},
        {"status", "error", [](const auto& item) { return item.status == SessionStatus::error; }},
        {"output.txt", "/notes/a.md\n",
            [](const auto& item) { return item.outputPath == QStringLiteral("/notes/a.md"); }},
        {"result.json", R"({"title":"From result"})",
            [](const auto& item) { return item.result && item.result->title; }},
        {"state.json", R"({"done":["cr1"]})",
            [](const auto& item) { return item.doneCRs.contains(QStringLiteral("cr1")); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.file);
        write(dir, change.file, change.bytes);
        const auto items = cache.list(root(), std::nullopt, {}).sessions;
        ASSERT_EQ(items.size(), 2);
        EXPECT_TRUE(change.seen(items[0]));
        // Item b is never touched, so it must stay equal to its first listing after every write to
        // a.
        EXPECT_EQ(items[1], first[1]);
    }
}

TEST(SessionCache, StatusFollowsRunningAndRecordingWithoutAChange) {
    SessionCache cache(kSettledAtOnce);
    // The status file says transcribing throughout; transcribing is expected only while "a" is in
    // the running set, error once it is not, and recording when a is the recording id, so the
    // cache has to apply these arguments on every call rather than keep the status from the first
    // read.
    write(writeItem(QStringLiteral("a")), "status", "transcribing");
    const auto statusOf
        = [&](const std::optional<QString>& recording, const QSet<QString>& running) {
              return cache.list(root(), recording, running).sessions.value(0).status;
          };
    EXPECT_EQ(statusOf(std::nullopt, {QStringLiteral("a")}), SessionStatus::transcribing);
    EXPECT_EQ(statusOf(std::nullopt, {}), SessionStatus::error);
    EXPECT_EQ(statusOf(QStringLiteral("a"), {}), SessionStatus::recording);
}

TEST(SessionCache, FoldersComeGoBecomeItemsAndMoveToTheTrash) {
    SessionCache cache(kSettledAtOnce);
    const auto dir = writeItem(QStringLiteral("a"));
    // b is a folder with no session.json and c-link is a symbolic link to a's folder; only a is
    // expected, so neither a folder without a record nor a linked folder becomes an item.
    QDir().mkpath(itemDir(QStringLiteral("b")));
    QFile::link(dir, itemDir(QStringLiteral("c-link")));
    EXPECT_EQ(idsOf(cache.list(root(), std::nullopt, {}).sessions), QStringList{"a"});

    write(itemDir(QStringLiteral("b")), "session.json", sessionJson(QStringLiteral("b"), "B"));
    EXPECT_EQ(idsOf(cache.list(root(), std::nullopt, {}).sessions), (QStringList{"a", "b"}));

    // Rewriting a's record with trashed true moves it from sessions to trashed on the next list.
    write(dir, "session.json", sessionJson(QStringLiteral("a"), "A", R"(,"trashed":true)"));
    const auto split = cache.list(root(), std::nullopt, {});
    EXPECT_EQ(idsOf(split.sessions), QStringList{"b"});
    EXPECT_EQ(idsOf(split.trashed), QStringList{"a"});

    // Once the folder is deleted, a is in neither list.
    QDir(dir).removeRecursively();
    const auto left = cache.list(root(), std::nullopt, {});
    EXPECT_EQ(idsOf(left.sessions), QStringList{"b"});
    EXPECT_TRUE(left.trashed.isEmpty());
}

TEST(SessionCache, ReportsTheItemsReadAgainComeOrGone) {
    SessionCache cache(kSettledAtOnce);
    const auto a = writeItem(QStringLiteral("a"));
    const auto b = writeItem(QStringLiteral("b"));
    // The first call reports every item, since all are new, and the second none; then a write to a
    // reports only a, and deleting b's folder reports b as gone.
    const auto changed = [&] { return cache.list(root(), std::nullopt, {}).changedIds; };
    EXPECT_EQ(changed(), (QSet<QString>{"a", "b"}));
    EXPECT_TRUE(changed().isEmpty());
    write(a, "status", "done");
    EXPECT_EQ(changed(), QSet<QString>{"a"});
    QDir(b).removeRecursively();
    EXPECT_EQ(changed(), QSet<QString>{"b"});
}

TEST(SessionCache, AChangedStartTimeMovesTheItem) {
    SessionCache cache(kSettledAtOnce);
    // The day is pasted as one digit after "2025-03-0"; later start times are expected first, so a
    // moves ahead of b once it starts on day 3.
    const auto startedOn = [](const char* id, int day) {
        write(itemDir(QLatin1String(id)), "session.json",
            QStringLiteral(R"({"id":"%1","projectId":"p","projectName":"P","kind":"note",)"
                           R"("startedAt":"2025-03-0%2T08:00:00Z","audioFile":"","screens":[]})")
                .arg(QLatin1String(id))
                .arg(day)
                .toUtf8());
    };
    startedOn("a", 1);
    startedOn("b", 2);
    EXPECT_EQ(idsOf(cache.list(root(), std::nullopt, {}).sessions), (QStringList{"b", "a"}));
    startedOn("a", 3);
    EXPECT_EQ(idsOf(cache.list(root(), std::nullopt, {}).sessions), (QStringList{"a", "b"}));
}

// Another program may rewrite an item's id: the rows are then found by the new one alone.
TEST(SessionCache, AChangedIdListsTheItemAnew) {
    SessionCache cache(kSettledAtOnce);
    const auto dir = writeItem(QStringLiteral("a"));
    writeItem(QStringLiteral("b"));
    cache.list(root(), std::nullopt, {});

    // The same folder now records the id a2: the listing is expected to be rebuilt rather than
    // patched, rows are indexed under a2 alone, and both the old and the new id count as changed.
    write(dir, "session.json", sessionJson(QStringLiteral("a2"), QStringLiteral("T")));
    const auto listing = cache.list(root(), std::nullopt, {});
    EXPECT_FALSE(listing.inPlace);
    EXPECT_EQ(idsOf(listing.sessions), (QStringList{"a2", "b"}));
    EXPECT_EQ(listing.sessionRows, (QHash<QString, qsizetype>{{"a2", 0}, {"b", 1}}));
    EXPECT_EQ(listing.changedIds, (QSet<QString>{"a", "a2"}));
}

// A folder copied in a file manager holds the record of the folder it was copied from: every
// folder is listed under an id that no other has, and the same ids come back on every reload
// and after a restart.
TEST(SessionCache, FoldersWhoseRecordsHoldOneIdAreListedApart) {
    // In the fourth case no folder is named x, so b, first by name, keeps x; c cannot take x, and
    // its own name c is held by d's record, so it is listed as c-2 while d keeps c.
    const struct {
        const char* name;
        // Each folder's name, the id its record holds, whether it is trashed, and the id
        // it is listed under.
        QList<std::tuple<QString, QString, bool, QString>> folders;
    } cases[] = {
        {"a copy beside its original",
            {{"x", "x", false, "x"}, {"x (kopia)", "x", false, "x (kopia)"}}},
        {"the folder named as the id keeps it, though another comes first",
            {{"a-copy", "x", false, "a-copy"}, {"x", "x", false, "x"}}},
        {"none named as the id: the first by name keeps it",
            {{"b", "x", false, "x"}, {"c", "x", false, "c"}}},
        {"a folder name that another record holds gets a number",
            {{"b", "x", false, "x"}, {"c", "x", false, "c-2"}, {"d", "c", false, "c"}}},
        {"the trash and the library share the ids",
            {{"x", "x", true, "x"}, {"x (kopia)", "x", false, "x (kopia)"}}},
    };
    // Each case gets its own root so folders of different cases never meet, and each table is
    // checked on a first list, a second list on the same cache and a new cache, so the ids chosen
    // must depend on folder names and records alone.
    for (int i = 0; i < std::ssize(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto root = TestHome::path() + QStringLiteral("/case-%1").arg(i);
        QHash<QString, QString> expected;
        for (const auto& [folder, id, trashed, listed] : cases[i].folders) {
            write(root + u'/' + folder, "session.json",
                sessionJson(
                    id, folder, trashed ? QStringLiteral(R"(,"trashed":true)") : QString()));
            expected.insert(root + u'/' + folder, listed);
        }
        // Titles are set to the folder names, so each item must carry its own folder's record;
        // sessionRows needs one entry per live session, each pointing back at the item with that
        // id. Returns folder to listed id.
        const auto listedIds = [&](const SessionCache::Listing& listing) {
            QHash<QString, QString> ids;
            for (const auto& item : listing.sessions + listing.trashed) {
                EXPECT_EQ(item.meta.title, QFileInfo(item.dir).fileName()) << "its own record";
                ids.insert(item.dir, item.id);
            }
            EXPECT_EQ(listing.sessionRows.size(), listing.sessions.size());
            for (const auto& item : listing.sessions)
                EXPECT_EQ(listing.sessions.at(listing.sessionRows.value(item.id)).dir, item.dir);
            return ids;
        };
        SessionCache cache(kSettledAtOnce);
        EXPECT_EQ(listedIds(cache.list(root, std::nullopt, {})), expected);
        EXPECT_EQ(listedIds(cache.list(root, std::nullopt, {})), expected) << "reloaded";
        SessionCache restarted(kSettledAtOnce);
        EXPECT_EQ(listedIds(restarted.list(root, std::nullopt, {})), expected) << "restarted";
    }
}

// What is told of a copy, and what runs or records in it, goes by the id it is listed under.
TEST(SessionCache, ACopyChangesRunsAndRecordsUnderItsOwnId) {
    SessionCache cache(kSettledAtOnce);
    const auto original = writeItem(QStringLiteral("x"));
    const auto copy = itemDir(QStringLiteral("x (kopia)"));
    write(copy, "session.json", sessionJson(QStringLiteral("x"), QStringLiteral("T")));
    cache.list(root(), std::nullopt, {});

    write(copy, "status", "transcribing");
    // Only the copy's status file changes and its listed id is the one running: only that id is
    // reported, the listing is patched in place, and the original, whose record holds the same id,
    // stays notProcessed.
    auto listing = cache.list(root(), std::nullopt, {QStringLiteral("x (kopia)")});
    EXPECT_TRUE(listing.inPlace);
    EXPECT_EQ(listing.changedIds, QSet<QString>{"x (kopia)"});
    // Items are found by folder because both records hold x; a folder not found yields
    // waitingForSpace, which no check here expects.
    const auto statusOf = [&](const QString& dir) {
        for (const auto& item : listing.sessions) {
            if (item.dir == dir)
                return item.status;
        }
        return SessionStatus::waitingForSpace;
    };
    EXPECT_EQ(statusOf(copy), SessionStatus::transcribing);
    EXPECT_EQ(statusOf(original), SessionStatus::notProcessed);
    // The copy's listed id as the recording id turns only the copy to recording.
    listing = cache.list(root(), QStringLiteral("x (kopia)"), {});
    EXPECT_EQ(statusOf(copy), SessionStatus::recording);
    EXPECT_EQ(statusOf(original), SessionStatus::notProcessed);

    // With the original gone the copy is the one folder holding the id, and is listed under it.
    QDir(original).removeRecursively();
    listing = cache.list(root(), std::nullopt, {});
    EXPECT_EQ(idsOf(listing.sessions), QStringList{"x"});
    EXPECT_EQ(listing.sessions.value(0).dir, copy);
    // x is reported because it now points at the copy's folder, and x (kopia) because that listed
    // id is gone.
    EXPECT_EQ(listing.changedIds, (QSet<QString>{"x", "x (kopia)"}));
}
