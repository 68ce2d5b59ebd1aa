#include <gtest/gtest.h>

#include <QDir>

#include "library/file_io.h"
#include "library/session_cache.h"
#include "support/test_home.h"

namespace {

QByteArray sessionJson(const QString& id, const QString& title) {
    return QStringLiteral(R"({"id":"%1","projectId":"p","projectName":"P","kind":"note",)"
                          R"("startedAt":"2025-03-02T08:05:00Z","audioFile":"","screens":[],)"
                          R"("title":"%2"})")
        .arg(id, title)
        .toUtf8();
}

QString itemDir(const QString& id) {
    return TestHome::path() + QStringLiteral("/items/") + id;
}

QString writeItem(const QString& id, const QString& title = QStringLiteral("T")) {
    QDir().mkpath(itemDir(id));
    EXPECT_TRUE(FileIO::writeAtomically(
        itemDir(id) + QStringLiteral("/session.json"), sessionJson(id, title)));
    return itemDir(id);
}

void write(const QString& dir, const char* name, const QByteArray& bytes) {
    EXPECT_TRUE(FileIO::writeAtomically(dir + u'/' + QLatin1String(name), bytes));
}

} // namespace

// Entries count as settled at once, so what is seen again comes from the stamps alone.
TEST(SessionCache, EachChangedFileIsReadAgain) {
    SessionCache cache(-1'000'000'000'000);
    const auto dir = writeItem(QStringLiteral("a"));
    const auto other = writeItem(QStringLiteral("b"));
    const QStringList dirs{dir, other};
    const auto first = cache.load(dirs, std::nullopt, {});
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(cache.load(dirs, std::nullopt, {}), first);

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
        const auto items = cache.load(dirs, std::nullopt, {});
        ASSERT_EQ(items.size(), 2);
        EXPECT_TRUE(change.seen(items[0]));
        EXPECT_EQ(items[1], first[1]);
    }
}

TEST(SessionCache, StatusFollowsRunningAndRecordingWithoutAChange) {
    SessionCache cache(-1'000'000'000'000);
    const auto dir = writeItem(QStringLiteral("a"));
    write(dir, "status", "transcribing");
    const QStringList dirs{dir};
    EXPECT_EQ(cache.load(dirs, std::nullopt, {QStringLiteral("a")})[0].status,
        SessionStatus::transcribing);
    EXPECT_EQ(cache.load(dirs, std::nullopt, {})[0].status, SessionStatus::error);
    EXPECT_EQ(cache.load(dirs, QStringLiteral("a"), {})[0].status, SessionStatus::recording);
}

TEST(SessionCache, FoldersComeGoAndBecomeItems) {
    SessionCache cache(-1'000'000'000'000);
    const auto dir = writeItem(QStringLiteral("a"));
    const auto empty = itemDir(QStringLiteral("b"));
    QDir().mkpath(empty);
    EXPECT_EQ(cache.load({dir, empty}, std::nullopt, {}).size(), 1);

    write(empty, "session.json", sessionJson(QStringLiteral("b"), QStringLiteral("B")));
    const auto both = cache.load({dir, empty}, std::nullopt, {});
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].id, QStringLiteral("b"));

    QDir(dir).removeRecursively();
    const auto left = cache.load({dir, empty}, std::nullopt, {});
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].id, QStringLiteral("b"));
}
