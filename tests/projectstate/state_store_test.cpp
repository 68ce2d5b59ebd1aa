/*
 * Tests StateStore, which maps a project id to files in one state folder under the home and reads
 * and writes them as JSON. The path functions return optionals that are empty for ids that could
 * leave that folder, and every operation keyed by such an id then does nothing. Saving writes
 * indented JSON, creates the folder and leaves only the target file behind. Loading treats
 * unreadable or malformed documents as absent without deleting them. The queue is a JSON array of
 * strings: appends keep it free of duplicates and in order, and takeQueue empties it by deleting
 * its file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "library/paths.h"
#include "projectstate/state_store.h"
#include "state_fixture.h"
#include "support/test_home.h"

using StateFixture::stateFile;
using StateFixture::writeStateFile;

namespace {

// folder() is a plain string, while each URL function returns an optional, which EXPECT_EQ
// compares with the expected string.
TEST(StateStorePaths, NamedAfterTheProjectId) {
    const auto folder = QDir::homePath() + QStringLiteral("/Vessamoor/state");
    EXPECT_EQ(StateStore::folder(), folder);
    const QString id = QStringLiteral("abc");
    EXPECT_EQ(StateStore::stateURL(id), folder + QStringLiteral("/abc.json"));
    EXPECT_EQ(StateStore::proposalURL(id), folder + QStringLiteral("/abc.proposal.json"));
    EXPECT_EQ(StateStore::queueURL(id), folder + QStringLiteral("/abc.queue.json"));
    EXPECT_EQ(StateStore::proposalTmpURL(id), folder + QStringLiteral("/abc.proposal.tmp.json"));
    EXPECT_EQ(StateStore::logURL(id), folder + QStringLiteral("/abc.log"));
    EXPECT_FALSE(QFileInfo::exists(folder)) << "building a path creates nothing";
}

TEST(StateStorePaths, UnsafeIdsNameNoFile) {
    // A file outside the state folder that an unchecked id would reach.
    TestHome::writeFile(QStringLiteral("Vessamoor/x.queue.json"), R"(["old"])");
    TestHome::writeFile(QStringLiteral("Vessamoor/x.json"), "{}");
    // The cases are empty, the two dot names, a step to the parent, a separator and an embedded
    // NUL; each must yield no path at all.
    const QString ids[]
        = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
            QStringLiteral("a/b"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")};
    for (const auto& id : ids) {
        EXPECT_FALSE(StateStore::stateURL(id)) << id.toStdString();
        EXPECT_FALSE(StateStore::proposalURL(id));
        EXPECT_FALSE(StateStore::queueURL(id));
        EXPECT_FALSE(StateStore::proposalTmpURL(id));
        EXPECT_FALSE(StateStore::logURL(id));
        // Every operation that takes an id must fall back quietly: no state, an empty queue, an
        // append count of 0, nothing taken, and a removal that touches nothing.
        EXPECT_FALSE(StateStore::loadState(id));
        EXPECT_TRUE(StateStore::loadQueue(id).isEmpty());
        EXPECT_EQ(StateStore::appendToQueue(id, {QStringLiteral("i")}), 0);
        EXPECT_TRUE(StateStore::takeQueue(id).isEmpty());
        StateStore::removeQueue(id);
    }
    // The file beside the state folder keeps its bytes, so neither the append nor removeQueue
    // reached it through "../x".
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/x.queue.json")), R"(["old"])");
    // None of these calls created the state folder either.
    EXPECT_FALSE(QFileInfo::exists(StateStore::folder()));
}

TEST(StateStoreSave, PrettyOrderedAtomicAndCreatesTheFolder) {
    ProjectState state;
    state.summary = QStringLiteral("a/b");
    state.budget = 12000;
    // Setting areas to an empty list, rather than leaving it unset, makes the saved document carry
    // an "areas" key with an empty array.
    state.areas = QList<ProjectState::Area>{};
    const auto path = *StateStore::stateURL(QStringLiteral("dom"));
    // The old contents are longer than the new ones, so a file that was only overwritten in place
    // would keep a tail of the old bytes after the JSON.
    writeStateFile(QStringLiteral("dom.json"), "old contents that are longer than the new ones");
    StateStore::save(state, path);
    // Two-space indentation, keys in the order summary, budget, areas rather than sorted, and no
    // trailing newline.
    EXPECT_EQ(stateFile(QStringLiteral("dom.json")),
        "{\n  \"summary\": \"a/b\",\n  \"budget\": 12000,\n  \"areas\": []\n}");
    // Hidden is included so that a dot-named temporary file would be counted too.
    EXPECT_EQ(QDir(StateStore::folder()).entryList(QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("dom.json")})
        << "no temporary file left behind";
    // The saved document loads back equal to the state that was saved.
    EXPECT_EQ(StateStore::loadState(QStringLiteral("dom")), state);

    // save also takes a plain list; an empty one is written compactly as "[]".
    StateStore::save(QStringList{}, *StateStore::queueURL(QStringLiteral("dom")));
    EXPECT_EQ(stateFile(QStringLiteral("dom.queue.json")), "[]");

    StateProposal proposal;
    proposal.basedOn = QStringList{QStringLiteral("i1")};
    StateStore::save(proposal, *StateStore::proposalURL(QStringLiteral("dom")));
    EXPECT_EQ(StateStore::loadProposal(QStringLiteral("dom")), proposal);
    StateStore::removeProposal(QStringLiteral("dom"));
    StateStore::removeProposal(QStringLiteral("dom")); // a missing file is no error
    // Once the proposal file is removed, loading it gives nothing.
    EXPECT_FALSE(StateStore::loadProposal(QStringLiteral("dom")));
}

TEST(StateStoreSave, UnwritableFolderIsSilent) {
    // A regular file sits where the state folder belongs, so neither the folder nor any file
    // inside it can be created.
    TestHome::writeFile(QStringLiteral("Vessamoor/state"), "a file where the folder belongs");
    StateStore::save(ProjectState{}, *StateStore::stateURL(QStringLiteral("dom")));
    EXPECT_EQ(StateStore::appendToQueue(QStringLiteral("dom"), {QStringLiteral("i")}), 1)
        << "the count follows the queue even when its file cannot be written";
    // The failed save leaves no state to load.
    EXPECT_FALSE(StateStore::loadState(QStringLiteral("dom")));
}

TEST(StateStoreLoad, BrokenDocumentsAreAbsentAndStayOnDisk) {
    // The cases are an empty file, truncated JSON, an array instead of an object, an area with
    // only an id, a string budget, and bytes that are not valid text.
    const QByteArray broken[]
        = {"", "{", "[]", R"({"areas":[{"id":"a"}]})", R"({"budget":"1"})", "\xff\xfe"};
    for (const auto& bytes : broken) {
        writeStateFile(QStringLiteral("p.json"), bytes);
        writeStateFile(QStringLiteral("p.proposal.json"), bytes);
        EXPECT_FALSE(StateStore::loadState(QStringLiteral("p"))) << bytes.toStdString();
        EXPECT_FALSE(StateStore::loadProposal(QStringLiteral("p")));
        // Loading never deletes or rewrites the broken file.
        EXPECT_EQ(stateFile(QStringLiteral("p.json")), bytes);
    }
    // A folder at the file's path cannot be read as a document.
    QDir().mkpath(StateStore::folder() + QStringLiteral("/q.json"));
    EXPECT_FALSE(StateStore::loadState(QStringLiteral("q"))) << "a folder in its place";
    EXPECT_FALSE(StateStore::loadState(QStringLiteral("missing")));
}

// A queue loads only when the document is a JSON array and every element is a string; a single
// number or null discards the whole list, and objects, bare strings, non-JSON and empty files all
// give an empty list.
TEST(StateStoreQueue, OnlyAnArrayOfStringsCounts) {
    const struct {
        const char* bytes;
        QStringList queue;
    } cases[] = {
        {R"(["a","b"])", {QStringLiteral("a"), QStringLiteral("b")}},
        {"[]", {}},
        {R"(["a",1])", {}},
        {R"(["a",null])", {}},
        {R"({"0":"a"})", {}},
        {R"("a")", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        writeStateFile(QStringLiteral("p.queue.json"), c.bytes);
        EXPECT_EQ(StateStore::loadQueue(QStringLiteral("p")), c.queue) << c.bytes;
    }
    EXPECT_TRUE(StateStore::loadQueue(QStringLiteral("missing")).isEmpty());
}

TEST(StateStoreQueue, AppendKeepsOrderWithoutDuplicates) {
    const auto id = QStringLiteral("p");
    // Appending to a missing queue file creates it with the one id.
    EXPECT_EQ(StateStore::appendToQueue(id, {QStringLiteral("i1")}), 1);
    writeStateFile(QStringLiteral("p.queue.json"), "[ \"i1\" ]");
    // i1 is already queued, so the count stays 1.
    EXPECT_EQ(StateStore::appendToQueue(id, {QStringLiteral("i1")}), 1);
    EXPECT_EQ(stateFile(QStringLiteral("p.queue.json")), "[\n  \"i1\"\n]")
        << "written again although nothing was added";

    // A failed run puts its ids back behind those queued meanwhile.
    EXPECT_EQ(StateStore::appendToQueue(id,
                  {QStringLiteral("r1"), QStringLiteral("i1"), QStringLiteral("r2"),
                      QStringLiteral("r1")}),
        3);
    // Ids already queued keep their place first. New ids follow in the order given, with the
    // already queued i1 and the repeated r1 dropped: 1 + r1 + r2 = 3.
    EXPECT_EQ(StateStore::loadQueue(id),
        (QStringList{QStringLiteral("i1"), QStringLiteral("r1"), QStringLiteral("r2")}));

    writeStateFile(QStringLiteral("p.queue.json"), R"({"not":"a list"})");
    // A queue file that is not an array counts as empty and is overwritten, so the append starts
    // afresh with a count of 1.
    EXPECT_EQ(StateStore::appendToQueue(id, {QStringLiteral("i9")}), 1);
    EXPECT_EQ(StateStore::loadQueue(id), QStringList{QStringLiteral("i9")});
}

TEST(StateStoreQueue, TakeDeletesOnlyANonEmptyQueue) {
    const auto id = QStringLiteral("p");
    writeStateFile(QStringLiteral("p.queue.json"), "[]");
    // Taking an empty queue returns nothing and leaves its file untouched.
    EXPECT_TRUE(StateStore::takeQueue(id).isEmpty());
    EXPECT_EQ(stateFile(QStringLiteral("p.queue.json")), "[]");

    writeStateFile(QStringLiteral("p.queue.json"), R"(["a","b"])");
    EXPECT_EQ(StateStore::takeQueue(id), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Taking a non-empty queue returns its ids in order and deletes its file, so a second take
    // finds nothing.
    EXPECT_FALSE(QFileInfo::exists(*StateStore::queueURL(id)));
    EXPECT_TRUE(StateStore::takeQueue(id).isEmpty());
}

} // namespace
