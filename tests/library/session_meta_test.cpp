/*
 * Tests the strict reading and writing of an item's session.json: IsoDate::parse and format for
 * time stamps, SessionMeta::decode, which takes a whole record or nothing, encode, which writes
 * back the keys that are set, newId, which names an item after local clock time and project, and
 * save and load on a folder. Most tests are tables of inputs with their expected outcome, and the
 * round trips decode what was encoded and compare it with the value they started from.
 */
#include <ctime>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QTimeZone>

#include "library/iso_date.h"
#include "library/session_meta.h"

namespace {

// The keys every record needs; meta() wraps them in braces with `extra` appended raw, so extras
// begin with a comma.
const char* kRequired = R"("id":"2025-03-02_140509_klient","projectId":"klient",
    "projectName":"Klient","kind":"note","startedAt":"2025-03-02T13:05:09Z","audioFile":"",
    "screens":[])";

QByteArray meta(const char* extra = "") {
    return QByteArray("{") + kRequired + extra + "}";
}

// Splices the startedAt value in unquoted, so a case can pass a quoted string or a bare number.
QByteArray withStartedAt(const char* date) {
    return QByteArray(R"({"id":"x","projectId":"p","projectName":"P","kind":"note","startedAt":)")
        + date + R"(,"audioFile":"","screens":[]})";
}

TEST(IsoDate, AcceptsOnlyTheInternetForms) {
    const QDateTime utc(QDate(2025, 3, 2), QTime(13, 5, 9), Qt::UTC);
    // The accepted forms have whole seconds, an upper-case T and Z or a colon offset, and offsets
    // convert to one instant, e.g. 08:35:09 at -04:30 plus 4h30 is 13:05:09 UTC; fractions, a
    // missing zone, lower case, impossible dates or times, a signed year and full-width digits are
    // refused.
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2025-03-02T13:05:09Z", utc},
        {"2025-03-02T14:05:09+01:00", utc},
        {"2025-03-02T08:35:09-04:30", utc},
        {"2025-03-02T13:05:09.500Z", std::nullopt},
        {"2025-03-02T13:05:09", std::nullopt},
        {"2025-03-02", std::nullopt},
        {"2025-03-02 13:05:09Z", std::nullopt},
        {"2025-03-02t13:05:09z", std::nullopt},
        {"2025-03-02T14:05:09+0100", std::nullopt},
        {"2025-02-30T13:05:09Z", std::nullopt},
        {"2025-03-02T24:00:00Z", std::nullopt},
        {"2025-03-02T13:05:60Z", std::nullopt},
        {"-025-03-02T13:05:09Z", std::nullopt},
        {"２０２５-03-02T13:05:09Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoDate::parse(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(IsoDate, WritesUtcWithoutFractions) {
    // The 750 ms are dropped and the +01:00 offset removed, so 14:05:09.750 becomes 13:05:09Z.
    const QDateTime local(QDate(2025, 3, 2), QTime(14, 5, 9, 750), QTimeZone(3600));
    EXPECT_EQ(IsoDate::format(local), QStringLiteral("2025-03-02T13:05:09Z"));
}

// A record is readable only with every required key present and typed right; null is allowed for
// groupId but not for id, unknown keys are ignored, and one optional key of the wrong type, such
// as a string duration, makes the whole record unreadable.
TEST(SessionMetaDecode, AllOrNothing) {
    const struct {
        const char* name;
        QByteArray json;
        bool readable;
    } cases[] = {
        {"only the required keys", meta(), true},
        {"without screens",
            R"({"id":"x","projectId":"p","projectName":"P","kind":"note",
             "startedAt":"2025-03-02T13:05:09Z","audioFile":""})",
            false},
        {"null id", R"({"id":null,"projectId":"p","projectName":"P","kind":"note",
             "startedAt":"2025-03-02T13:05:09Z","audioFile":"","screens":[]})",
            false},
        {"null groupId", meta(R"(,"groupId":null)"), true},
        {"unknown key", meta(R"(,"legacy":1)"), true},
        {"fractional seconds", withStartedAt(R"("2025-03-02T13:05:09.500Z")"), false},
        {"date as number", withStartedAt("762613509"), false},
        {"date with offset", withStartedAt(R"("2025-03-02T14:05:09+01:00")"), true},
        {"aiMode word", meta(R"(,"aiMode":"claude")"), true},
        {"unknown aiMode", meta(R"(,"aiMode":"auto")"), false},
        {"screenshot without file", meta(R"(,"screens":[{"t":1.5}])"), false},
        {"duration as string", meta(R"(,"duration":"12")"), false},
        {"trashed as number", meta(R"(,"trashed":1)"), false},
        {"files holding a number", meta(R"(,"files":["files/a.pdf",2])"), false},
        {"email not an object", meta(R"(,"email":"a@b")"), false},
        {"email with a numeric field", meta(R"(,"email":{"from":5})"), false},
        {"top level array", "[]", false},
        {"truncated", QByteArray("{") + QByteArray(kRequired).left(40), false},
        {"not UTF-8", "{\"id\":\"\xff\"}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionMeta::decode(c.json).has_value(), c.readable) << c.name;
}

TEST(SessionMetaEncode, RequiredKeysRoundTrip) {
    // A null groupId and an unknown key both decode to nothing, so encode writes exactly the seven
    // required keys and decoding its output gives the same value.
    const auto decoded = SessionMeta::decode(meta(R"(,"groupId":null,"legacy":1)"));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->groupId);
    EXPECT_FALSE(decoded->duration);

    const auto encoded = decoded->encode();
    const auto document = nlohmann::json::parse(encoded.toStdString());
    std::set<std::string> keys;
    for (const auto& [key, value] : document.items())
        keys.insert(key);
    EXPECT_EQ(keys,
        (std::set<std::string>{
            "id", "projectId", "projectName", "kind", "startedAt", "audioFile", "screens"}));
    EXPECT_EQ(document["startedAt"], "2025-03-02T13:05:09Z");
    EXPECT_EQ(SessionMeta::decode(encoded), decoded);
}

TEST(SessionMetaEncode, EveryFieldRoundTrips) {
    // Every field gets a non-default value, so a field that encode omits or decode ignores breaks
    // the final equality.
    SessionMeta value;
    value.id = QStringLiteral("2025-03-02_140509_inbox");
    value.projectId = QStringLiteral("_inbox");
    value.projectName = QStringLiteral("Do przypisania");
    value.kind = QStringLiteral("email");
    value.startedAt = QDateTime(QDate(2025, 3, 2), QTime(13, 5, 9), Qt::UTC);
    value.duration = 12.5;
    value.audioFile = QStringLiteral("audio.m4a");
    value.screens = {Screenshot{QStringLiteral("screens/001.png"), 1.5, QStringLiteral("Figma"),
        QStringLiteral("A / B"), 0.25, 0.75, QStringLiteral("live")}};
    value.groupId = QStringLiteral("g-1");
    value.title = QStringLiteral("Tytuł");
    value.email = EmailInfo{QStringLiteral("a@b"), QStringLiteral("c@d"), QStringLiteral("S"),
        QStringLiteral("Sun, 2 Mar 2025")};
    value.files = QStringList{QStringLiteral("files/a.pdf")};
    value.userNote = QStringLiteral("note");
    value.analyzedNote = QStringLiteral("old");
    value.pendingChanges = true;
    value.figmaFile = QStringLiteral("KEY");
    value.figmaNode = QStringLiteral("1:2");
    value.aiMode = AIMode::local;
    value.trashed = false;
    value.gmailId = QStringLiteral("g123");

    const auto encoded = value.encode();
    EXPECT_TRUE(encoded.contains("\"screens/001.png\""));
    EXPECT_TRUE(encoded.contains("\n  ")); // pretty-printed
    EXPECT_EQ(SessionMeta::decode(encoded), value);
}

TEST(SessionMetaNewId, LocalClockTimeAndProjectText) {
    // Five hours west of UTC, 23:59:59 local time is 04:59:59 on the next day in UTC.
    qputenv("TZ", "UTC+5");
    // tzset applies the changed TZ; POSIX reads UTC+5 as five hours behind UTC.
    tzset();
    const QDateTime local(QDate(2025, 3, 2), QTime(23, 59, 59), Qt::LocalTime);
    EXPECT_EQ(SessionMeta::newId(QStringLiteral("klient"), local),
        QStringLiteral("2025-03-02_235959_klient"));
    // The same instant expressed in UTC must give the same id, so newId formats in local time
    // whatever the input's time spec.
    EXPECT_EQ(SessionMeta::newId(QStringLiteral("klient"), local.toUTC()),
        QStringLiteral("2025-03-02_235959_klient"));
    EXPECT_EQ(SessionMeta::newId(QStringLiteral("inbox"),
                  QDateTime(QDate(2025, 3, 2), QTime(14, 5, 9), Qt::LocalTime)),
        QStringLiteral("2025-03-02_140509_inbox"));
}

TEST(SessionMetaFile, SavesAndLoadsFromAnItemFolder) {
    const auto dir = qEnvironmentVariable("HOME") + QStringLiteral("/item");
    QDir().mkpath(dir);
    // A folder with no record loads as nothing; after save, load must return the value that was
    // saved.
    EXPECT_FALSE(SessionMeta::load(dir));
    const auto value = SessionMeta::decode(meta());
    ASSERT_TRUE(value && value->save(dir));
    EXPECT_EQ(SessionMeta::load(dir), value);
}

} // namespace
