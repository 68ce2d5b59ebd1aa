/*
 * Tests that AppState's per-item edits (title, move, AI mode, user note, done marks, speaker
 * names) reread the item's file on disk, change their one field and write it back, so fields
 * another writer put there survive. SetUp writes a config with one project and two items, one of
 * them analysed with a note and a result, then builds a fresh AppState that reads them. Each edit
 * takes a SessionItem snapshot; the tests compare session.json, state.json or speakers.json with
 * what AppState then holds. They also count itemsChanged, speakersChanged and errorShown,
 * including when a file is broken, moved away, blocked by a folder or replaced by a link.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Reads session.json straight from disk, bypassing the state's memory, so a test sees what an edit
// actually wrote; the optional is empty when decoding gives nothing.
std::optional<SessionMeta> onDisk(const QString& id) {
    return SessionMeta::decode(
        TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/session.json").arg(id)));
}

class ItemEdits : public ::testing::Test {
protected:
    void SetUp() override {
        // Only project p exists, so moving to p can take its name from the config.
        writeConfig(configWith({project("p", "Projekt")}));
        writeItem("plain", "p");
        // The analysed item gets an analyzedNote to compare later notes against and a start time
        // one day into the year; the plain one keeps writeItem's defaults.
        writeItem("analysed", "p", std::nullopt, QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC),
            [](SessionMeta& meta) { meta.analyzedNote = QStringLiteral("stara"); });
        // The result names b and a, which the done-mark test toggles.
        writeResult("analysed", {"b", "a"});
        // The state is made last so it loads the files written above.
        state = std::make_unique<AppState>();
    }
    // Dereferences without a check, so every id passed must be one the state knows.
    SessionItem item(const char* id) { return *state->item(QString::fromUtf8(id)); }
    std::unique_ptr<AppState> state;
};

TEST_F(ItemEdits, ReadModifyWriteKeepsAnotherWritersFields) {
    // Taken before another writer changes the file, so the title edit below is handed an
    // out-of-date copy of the item.
    const auto stale = item("plain");
    auto changed = *onDisk("plain");
    changed.userNote = QStringLiteral("z innego okna");
    TestHome::writeFile("Vessamoor/sessions/plain/session.json", changed.encode());

    // Leading and trailing whitespace, newline included, is expected to be trimmed off.
    state->setTitle(QStringLiteral("  Nowy tytuł \n"), stale);
    const auto meta = *onDisk("plain");
    EXPECT_EQ(meta.title, QStringLiteral("Nowy tytuł"));
    // The other writer's note is still there, so the edit reread the file rather than writing the
    // stale snapshot back.
    EXPECT_EQ(meta.userNote, QStringLiteral("z innego okna"));
    EXPECT_EQ(state->item("plain")->meta, meta);

    // A title of whitespace only clears the title instead of storing an empty string.
    state->setTitle(QStringLiteral(" \n\t "), item("plain"));
    EXPECT_FALSE(onDisk("plain")->title.has_value());
}

TEST_F(ItemEdits, MoveToInboxClearsTheProjectName) {
    // The inbox id carries no project name; moving back into p restores the name from the config
    // along with the given group.
    state->move(item("plain"), QStringLiteral("_inbox"), std::nullopt);
    EXPECT_EQ(onDisk("plain")->projectId, QStringLiteral("_inbox"));
    EXPECT_EQ(onDisk("plain")->projectName, QString());
    state->move(item("plain"), QStringLiteral("p"), QStringLiteral("g-1"));
    EXPECT_EQ(onDisk("plain")->projectName, QStringLiteral("Projekt"));
    EXPECT_EQ(onDisk("plain")->groupId, QStringLiteral("g-1"));
}

// pendingChanges marks an analysed item whose note now differs from analyzedNote: unset for an
// item never analysed, unset when the note matches after trimming, set on a real change, and left
// set even when the old note returns.
TEST_F(ItemEdits, UserNoteMarksOnlyAnalysedItemsOutOfDate) {
    state->setUserNote(QStringLiteral("nowa"), item("plain"));
    EXPECT_FALSE(onDisk("plain")->pendingChanges.has_value());

    state->setUserNote(QStringLiteral(" stara "), item("analysed"));
    EXPECT_FALSE(onDisk("analysed")->pendingChanges.has_value());
    state->setUserNote(QStringLiteral("inna"), item("analysed"));
    EXPECT_EQ(onDisk("analysed")->pendingChanges, true);
    state->setUserNote(QStringLiteral("stara"), item("analysed"));
    EXPECT_EQ(onDisk("analysed")->pendingChanges, true) << "never set back here";
}

TEST_F(ItemEdits, ToggleDoneWritesSortedCompactState) {
    // Toggled b first, yet the file lists a before b, with no whitespace.
    state->toggleDone("b", item("analysed"));
    state->toggleDone("a", item("analysed"));
    EXPECT_EQ(
        TestHome::readFile("Vessamoor/sessions/analysed/state.json"), R"({"done":["a","b"]})");
    state->toggleDone("a", item("analysed"));
    state->toggleDone("b", item("analysed"));
    // Clearing both marks still writes the file, with an empty list.
    EXPECT_EQ(TestHome::readFile("Vessamoor/sessions/analysed/state.json"), R"({"done":[]})");
    EXPECT_TRUE(item("analysed").doneCRs.isEmpty());
}

TEST_F(ItemEdits, EachEditAnnouncesItselfOnce) {
    // One row per kind of edit, each on a fresh snapshot, so every edit is counted on its own.
    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"title", [&] { state->setTitle(QStringLiteral("T"), item("plain")); }},
        {"move", [&] { state->move(item("plain"), QStringLiteral("_inbox"), std::nullopt); }},
        {"ai mode", [&] { state->setAIMode(std::optional(AIMode::off), item("plain")); }},
        {"note", [&] { state->setUserNote(QStringLiteral("n"), item("plain")); }},
        {"done", [&] { state->toggleDone("a", item("analysed")); }},
    };
    for (const auto& c : cases) {
        // A new spy per case, so one edit's signal is never counted against the next.
        QSignalSpy changes(state.get(), &AppState::itemsChanged);
        c.edit();
        EXPECT_EQ(changes.count(), 1) << c.name;
    }
}

TEST_F(ItemEdits, UnreadableSessionOrTrashedItemStaysInMemoryAsItWas) {
    // After the file is broken, the title edit must write nothing and leave the in-memory item
    // equal to this snapshot.
    const auto before = item("plain");
    TestHome::writeFile("Vessamoor/sessions/plain/session.json", "{broken");
    state->setTitle(QStringLiteral("X"), before);
    EXPECT_EQ(TestHome::readFile("Vessamoor/sessions/plain/session.json"), "{broken");
    EXPECT_EQ(item("plain"), before);

    // A trashed item is listed in trashedItems rather than with the live items once sessions are
    // reloaded.
    writeItem("bin", "p", std::nullopt, QDateTime(QDate(2024, 1, 3), QTime(0, 0), Qt::UTC),
        [](SessionMeta& meta) { meta.trashed = true; });
    state->reloadSessions();
    const auto trashed = state->trashedItems.first();
    state->setAIMode(std::optional(AIMode::off), trashed);
    // The edit reaches disk for a trashed item, yet the trashed list in memory keeps the old AI
    // mode.
    EXPECT_EQ(onDisk("bin")->aiMode, AIMode::off);
    EXPECT_FALSE(state->trashedItems.first().meta.aiMode.has_value());
}

TEST_F(ItemEdits, FailedSavesAreShownAndTheListKeepsWhatIsOnDisk) {
    QStringList errors;
    QObject::connect(state.get(), &AppState::errorShown,
        [&](const QString& message) { errors.append(message); });
    // The reason follows the file: the system's when the write itself failed or the record is
    // gone, else that the record cannot be read.
    const auto cannotSave = [](const QString& file, const QString& reason) {
        // The expected text nests the file message inside the general save message, with the
        // reason in brackets.
        return L(QStringLiteral("Nie udało się zapisać: {}"),
            {L(QStringLiteral("nie można zapisać pliku {}"), {file}) + QStringLiteral(" (") + reason
                + u')'});
    };
    // The system's own text for an errno, decoded from the local encoding.
    const auto system = [](int error) { return QString::fromLocal8Bit(::strerror(error)); };

    // A folder standing at the file's name makes the write fail.
    const auto analysed = item("analysed");
    QDir().mkpath(analysed.dir + "/state.json/in-the-way");
    state->toggleDone("a", analysed);
    // The failed write leaves the item's done marks in memory as they were.
    EXPECT_TRUE(item("analysed").doneCRs.isEmpty());

    const auto plain = item("plain");
    TestHome::writeFile("Vessamoor/sessions/plain/session.json", "{broken");
    state->setTitle(QStringLiteral("X"), plain);
    // An unreadable record is neither rewritten nor changed in memory.
    EXPECT_EQ(item("plain"), plain);

    // Its folder moved away meanwhile.
    ASSERT_TRUE(QDir().rename(analysed.dir, TestHome::path() + "/moved"));
    state->setTitle(QStringLiteral("Y"), analysed);
    // With session.json gone, the item in memory stays equal to the snapshot.
    EXPECT_EQ(item("analysed"), analysed);

    // One message per failure, in the order they happened: EISDIR for the folder in the way, the
    // unreadable-record text, then ENOENT.
    EXPECT_EQ(errors,
        (QStringList{cannotSave(analysed.dir + "/state.json", system(EISDIR)),
            cannotSave(plain.dir + "/session.json", L(QStringLiteral("nie da się go odczytać"))),
            cannotSave(analysed.dir + "/session.json", system(ENOENT))}));
}

// A name goes into speakers.json as it is when the name is given, whatever copy the asker read.
TEST_F(ItemEdits, ASpeakerNameChangesOnlyThatNameOfWhatIsStored) {
    // Speaker names are set through the item's folder rather than through a full SessionItem.
    const auto plain = item("plain").folder();
    const auto file = QStringLiteral("Vessamoor/sessions/plain/speakers.json");
    TestHome::writeFile(file, R"({"segments":["me","them","me"],"names":{"them":"Ksawery"}})");
    QSignalSpy told(state.get(), &AppState::speakersChanged);
    // The name is trimmed, and only the entry for me is added; them's name and the segments are
    // kept.
    state->setSpeakerName(plain, "me", " Zofia ");
    const Speakers both{{"me", "them", "me"}, {{"me", "Zofia"}, {"them", "Ksawery"}}};
    EXPECT_EQ(Speakers::load(plain.dir), both);
    // One speakersChanged, carrying the folder and the speakers as now stored.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0][0].value<ItemFolder>(), plain);
    EXPECT_EQ(told[0][1].value<Speakers>(), both);

    // A file that cannot be read or replaced is shown and stays as it was; none is made.
    QStringList errors;
    QObject::connect(state.get(), &AppState::errorShown,
        [&](const QString& message) { errors.append(message); });
    // A broken file and one lacking segments both count as unreadable, so neither is rewritten.
    for (const QByteArray unreadable : {"{broken", R"({"names":{"me":"Ola"}})"}) {
        TestHome::writeFile(file, unreadable);
        state->setSpeakerName(plain, "them", "Ola");
        EXPECT_EQ(TestHome::readFile(file), unreadable);
    }
    QFile::remove(plain.dir + "/speakers.json");
    state->setSpeakerName(plain, "them", "Ola");
    // With no file at all, the edit creates none.
    EXPECT_FALSE(QFile::exists(plain.dir + "/speakers.json"));
    // A link in the file's place is not written through: what it points at stays.
    const QByteArray linked = R"({"segments":["me"],"names":{}})";
    TestHome::writeFile("Vessamoor/sessions/plain/kept.json", linked);
    // Relative target, so the link resolves to kept.json inside the same folder.
    ASSERT_TRUE(QFile::link("kept.json", plain.dir + "/speakers.json"));
    state->setSpeakerName(plain, "me", "Ola");
    EXPECT_EQ(TestHome::readFile("Vessamoor/sessions/plain/kept.json"), linked);
    EXPECT_TRUE(QFileInfo(plain.dir + "/speakers.json").isSymLink());
    // Four errors, one for each refused edit above, each naming the speakers file.
    EXPECT_EQ(errors.size(), 4);
    for (const auto& error : errors)
        EXPECT_TRUE(error.contains(plain.dir + "/speakers.json")) << error.toStdString();
    // Only the first, successful edit announced new speakers.
    EXPECT_EQ(told.size(), 1);
}

} // namespace
