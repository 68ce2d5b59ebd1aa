#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "stand_in_pipeline.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// One fixed start time shared by every item the tests write.
const QDateTime kStart(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC);

// Records that the processing script was started for a folder, and finishes it as done.
const QByteArray standInScript = R"sh(#!/bin/bash
touch "$1/started"
printf done >"$1/status"
)sh";

class Triage : public StandInPipelineTest {
protected:
    void SetUp() override {
        StandInPipelineTest::SetUp();
        installScript(standInScript);
        // Project web has AI on in group g-on and off in group g-off. Project quiet comes second,
        // and its AI is switched off below by index 1, so the order of the two projects in this
        // list matters.
        auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"),
                                      {group(QStringLiteral("g-on"), QStringLiteral("Projekt")),
                                          group(QStringLiteral("g-off"), QStringLiteral("Archiwum"),
                                              std::nullopt, AIMode::off)}),
            project(QStringLiteral("quiet"), QStringLiteral("Cichy"))});
        config.projects[1].aiMode = AIMode::off;
        writeConfig(config);
    }

    // An inbox item whose processing finished, with the given result.json (none when empty).
    static void writeInboxItem(const QString& id, const QByteArray& result,
        const std::function<void(SessionMeta&)>& adjust = {}) {
        // Every item gets a title with markup characters, so tests can check that the heading
        // stays plain text while the body is escaped.
        writeItem(id, kInboxId, std::nullopt, kStart, [&](SessionMeta& meta) {
            meta.title = QStringLiteral("Oferta <b>&</b>");
            if (adjust)
                adjust(meta);
        });
        // The done status marks processing as finished. A test that needs an unfinished item
        // overwrites it after this call.
        writeStatus(id, "done");
        if (!result.isEmpty())
            TestHome::writeFile(
                QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id), result);
    }

    // Reads the project id back from the saved metadata, so the checks see what was written to
    // disk and not only the in-memory item.
    static QString projectOf(const QString& id) {
        return SessionMeta::load(Paths::sessions() + u'/' + id)->projectId;
    }

    static std::optional<QString> groupOf(const QString& id) {
        return SessionMeta::load(Paths::sessions() + u'/' + id)->groupId;
    }

    static bool started(const QString& id) {
        return QFileInfo::exists(Paths::sessions() + u'/' + id + QStringLiteral("/started"));
    }

    // Raw JSON of the project's update queue file. The tests only search it for quoted item ids.
    static QByteArray queue(const QString& projectId) {
        return TestHome::readFile(QStringLiteral("Vessamoor/state/%1.queue.json").arg(projectId));
    }
};

TEST_F(Triage, ConfidentSuggestionsAreFiledOthersAreAnnounced) {
    // Each case pairs a result.json with where the item should end up and which notification body
    // it should produce. A known suggested project with AI on is filed at confidence 0.85 or
    // above, but not at 0.849. A missing confidence or an empty result only yields a suggestion. A
    // group is kept only when it exists and its AI is on. A project with AI off, an unknown
    // project, or no result at all asks the user to choose.
    const struct {
        const char* id;
        QByteArray result;
        const char* project; // where the item ends
        std::optional<QString> group;
        const char* message;
    } cases[] = {
        {"at-threshold", R"({"suggestedProjectId":"web","suggestionConfidence":0.85})", "web",
            std::nullopt, "Przypisano do: Strona"},
        {"below", R"({"suggestedProjectId":"web","suggestionConfidence":0.849})", "_inbox",
            std::nullopt, "Sugeruję: Strona — potwierdź w Vessamoor"},
        {"no-confidence", R"({"suggestedProjectId":"web"})", "_inbox", std::nullopt,
            "Sugeruję: Strona — potwierdź w Vessamoor"},
        {"empty", R"({"suggestedProjectId":"web","suggestionConfidence":1,"isEmpty":true})",
            "_inbox", std::nullopt, "Sugeruję: Strona — potwierdź w Vessamoor"},
        {"in-group",
            R"({"suggestedProjectId":"web","suggestedGroupId":"g-on","suggestionConfidence":0.9})",
            "web", QStringLiteral("g-on"), "Przypisano do: Strona / Projekt"},
        {"group-off",
            R"({"suggestedProjectId":"web","suggestedGroupId":"g-off","suggestionConfidence":0.9})",
            "web", std::nullopt, "Przypisano do: Strona"},
        {"group-gone",
            R"({"suggestedProjectId":"web","suggestedGroupId":"g-x","suggestionConfidence":0.9})",
            "web", std::nullopt, "Przypisano do: Strona"},
        {"project-off", R"({"suggestedProjectId":"quiet","suggestionConfidence":0.99})", "_inbox",
            std::nullopt, "Wybierz temat w Vessamoor"},
        {"project-gone", R"({"suggestedProjectId":"old","suggestionConfidence":0.99})", "_inbox",
            std::nullopt, "Wybierz temat w Vessamoor"},
        {"no-result", "", "_inbox", std::nullopt, "Wybierz temat w Vessamoor"},
    };
    // All cases are written before start() and then triaged one by one below.
    for (const auto& c : cases)
        writeInboxItem(QString::fromLatin1(c.id), c.result);
    start();

    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto id = QString::fromLatin1(c.id);
        state->autoAssignOrNotify(*state->item(id));
        // Each call produces exactly one notification, so the expected count rises by one per case
        // and the newest entry belongs to the current case.
        ASSERT_TRUE(notifications.waitFor(++sent));
        const auto& notification = notifications.received.last();
        EXPECT_EQ(notification.body, QString::fromUtf8(c.message));
        EXPECT_EQ(notification.summary, u"Oferta <b>&</b>") << "the heading is plain text";
        EXPECT_EQ(projectOf(id), QString::fromLatin1(c.project));
        EXPECT_EQ(groupOf(id), c.group);
    }
}

TEST_F(Triage, FiledItemAnnouncesItsOpenTasksAndEscapesMarkup) {
    writeInboxItem(QStringLiteral("tasks"),
        R"({"suggestedProjectId":"web","suggestionConfidence":0.9,
            "changeRequests":[{"id":"1","title":"A"},{"id":"2","title":"B"},{"id":"3","title":"C"}]})");
    // Task 3 is marked done, so only two of the three change requests count as open and the body
    // ends with zadania: 2.
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/tasks/state.json"), R"({"done":["3"]})");
    // Replaces the fixture config with a project name containing & and angle brackets, which the
    // body must show as HTML entities.
    auto config = configWith({project(QStringLiteral("web"), QStringLiteral("R&D <web>"))});
    writeConfig(config);
    start();
    state->autoAssignOrNotify(*state->item(QStringLiteral("tasks")));
    ASSERT_TRUE(notifications.waitFor(1));
    EXPECT_EQ(
        notifications.received.first().body, u"Przypisano do: R&amp;D &lt;web&gt; · zadania: 2");
    // The notification also carries a desktop-entry hint.
    EXPECT_EQ(notifications.received.first().hints.value(QStringLiteral("desktop-entry")),
        QStringLiteral("vessamoor"));
}

TEST_F(Triage, ResultTeaserCountsOpenTasks) {
    // An empty changeRequests list gives an empty teaser rather than a zero count. Two open
    // requests give the same suffix the notification body uses.
    writeInboxItem(QStringLiteral("none"), R"({"changeRequests":[]})");
    writeInboxItem(QStringLiteral("two"),
        R"({"changeRequests":[{"id":"1","title":"A"},{"id":"2","title":"B"}]})");
    writeConfig(configWith({}));
    start();
    EXPECT_EQ(state->resultTeaser(*state->item(QStringLiteral("none"))), QString());
    EXPECT_EQ(state->resultTeaser(*state->item(QStringLiteral("two"))), u" · zadania: 2");
}

TEST_F(Triage, AssignFollowUpDependsOnWhereTheItemCameFrom) {
    // Analysed inbox item into a project with AI: queued for the state update.
    writeInboxItem(QStringLiteral("analysed"), R"({"title":"T"})");
    // Not analysed yet: analysed now.
    writeInboxItem(QStringLiteral("fresh"), {});
    // Own AI off: queued (the queue itself takes only AI items), never analysed.
    writeInboxItem(
        QStringLiteral("own-off"), {}, [](SessionMeta& meta) { meta.aiMode = AIMode::off; });
    // Still processing: only moved.
    writeInboxItem(QStringLiteral("busy"), {});
    // Overwrites the done status written by writeInboxItem, so this item counts as still
    // processing.
    writeStatus(QStringLiteral("busy"), "ready");
    // A project item moved elsewhere: metadata only.
    writeItem(QStringLiteral("moved"), QStringLiteral("quiet"), std::nullopt, kStart,
        [](SessionMeta& meta) { meta.kind = QStringLiteral("note"); });
    writeStatus(QStringLiteral("moved"), "done");
    // This note file must move with the item into the project's notes folder, which is checked at
    // the end.
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/moved/note.md"), "# Notatka\n");
    start();

    // All five items go to the same project and group. Their different follow-ups come only from
    // each item's own state.
    for (const auto* id : {"analysed", "fresh", "own-off", "busy", "moved"})
        state->assign(
            *state->item(QString::fromLatin1(id)), QStringLiteral("web"), QStringLiteral("g-on"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->pipelineRunner().runningIds().isEmpty(); }, 10000));

    for (const auto* id : {"analysed", "fresh", "own-off", "busy", "moved"}) {
        SCOPED_TRACE(id);
        const auto meta = SessionMeta::load(Paths::sessions() + u'/' + QString::fromLatin1(id));
        EXPECT_EQ(meta->projectId, u"web");
        // projectName is taken from the display name the config gives web.
        EXPECT_EQ(meta->projectName, u"Strona");
        EXPECT_EQ(meta->groupId, QStringLiteral("g-on"));
    }
    EXPECT_FALSE(started(QStringLiteral("analysed")));
    EXPECT_TRUE(started(QStringLiteral("fresh")));
    EXPECT_FALSE(started(QStringLiteral("own-off")));
    EXPECT_FALSE(started(QStringLiteral("busy")));
    EXPECT_FALSE(started(QStringLiteral("moved")));
    // Only the analysed item with AI is expected in the queue. The fresh item is analysed directly
    // instead.
    const auto queued = queue(QStringLiteral("web"));
    EXPECT_TRUE(queued.contains("\"analysed\""));
    EXPECT_FALSE(queued.contains("\"own-off\"")) << "an item without AI is not queued";
    EXPECT_FALSE(queued.contains("\"busy\""));
    EXPECT_FALSE(queued.contains("\"moved\""));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/notes/web/moved.md")), "# Notatka\n")
        << "a voice note goes with its note";
}

TEST_F(Triage, AssignWithoutAutomaticAnalysisOnlyMoves) {
    writeInboxItem(QStringLiteral("fresh"), {});
    auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
    // With autoAnalyze off, even an unanalysed item moved into a project with AI is not processed.
    config.autoAnalyze = false;
    writeConfig(config);
    start();
    state->assign(*state->item(QStringLiteral("fresh")), QStringLiteral("web"), std::nullopt);
    // Checked right after assign without waiting: the runner must not hold any run at all.
    EXPECT_TRUE(state->pipelineRunner().runningIds().isEmpty());
    EXPECT_FALSE(started(QStringLiteral("fresh")));
    EXPECT_EQ(projectOf(QStringLiteral("fresh")), u"web");
    // Both the saved metadata and the in-memory item must show the new project.
    EXPECT_EQ(state->item(QStringLiteral("fresh"))->meta.projectId, u"web");
}

} // namespace
