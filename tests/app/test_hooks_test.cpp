#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QImage>

#include "library/session_meta.h"
#include "support/app_process.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

namespace {

const QString itemId = "2024-03-02_090500_alfa";
const TrashEntry ownEntry{"u-1", "item", "Stara notatka", QDateTime(QDate(2024, 1, 5), {}), "alfa",
    std::nullopt, std::nullopt, {"2024-01-05_100000_alfa"}};

// A project "alfa" holding one item in its group "g-a", a project "beta" with its AI off, a
// project "gamma" that takes the dropped files and an entry of the user's own in the trash.
AppConfig libraryConfig() {
    using LibraryFixture::group;
    using LibraryFixture::project;
    auto beta = project("beta", "Beta");
    beta.aiMode = AIMode::off;
    auto config = LibraryFixture::configWith(
        {project("alfa", "Alfa", {group("g-a", "Akta")}), beta, project("gamma", "Gamma")});
    config.onboarded = true;
    config.trash = QList<TrashEntry>{ownEntry};
    return config;
}

void expectOnboardingPictures() {
    for (const auto* picture : {"call.png", "0.png", "1.png", "2.png"})
        EXPECT_FALSE(QImage(TestHome::path() + "/onboarding/" + picture).isNull()) << picture;
}

void expectLibraryAsItWas() {
    const auto meta = SessionMeta::load(TestHome::path() + "/Vessamoor/sessions/" + itemId);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->projectId, "alfa");
    EXPECT_EQ(meta->groupId, "g-a");
    const auto written = AppConfig::decode(TestHome::readFile("Vessamoor/config.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->projects, libraryConfig().projects);
    EXPECT_EQ(written->trash, QList<TrashEntry>{ownEntry});
}

// The application run with these variables set (and none of the others): the lines it prints
// and its exit status. "@HOME@" in a value or in the output stands for the test's home.
struct Scenario {
    const char* name;
    QList<std::pair<const char*, QString>> variables;
    QByteArray output;
    int exitCode;
    bool wholeOutput = true; // else the output begins with `output`
    std::function<void()> alsoHolds = [] {};
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

const Scenario scenarios[] = {
    {"SnapshotOfHome", {{"TWF_SNAPSHOT", "@HOME@/shot.png"}, {"TWF_SNAPDELAY", "0.5"}},
        "sessions=1 nav=home\n", 0},
    {"SelectInbox",
        {{"TWF_SELECT", "inbox"}, {"TWF_SNAPSHOT", "@HOME@/shot.png"}, {"TWF_SNAPDELAY", "2"}},
        "sessions=1 nav=inbox\n", 0},
    {"SelectProject",
        {{"TWF_SELECT", "project:alfa"}, {"TWF_SNAPSHOT", "@HOME@/shot.png"},
            {"TWF_SNAPDELAY", "2"}},
        "sessions=1 nav=project(\"alfa\")\n", 0},
    {"SelectItem",
        {{"TWF_SELECT", "item:" + itemId}, {"TWF_SNAPSHOT", "@HOME@/shot.png"},
            {"TWF_SNAPDELAY", "2"}},
        "sessions=1 nav=item(\"" + itemId.toUtf8() + "\")\n", 0},
    {"SelectUnknownKind",
        {{"TWF_SELECT", "folder:alfa"}, {"TWF_SNAPSHOT", "@HOME@/shot.png"},
            {"TWF_SNAPDELAY", "2"}},
        "sessions=1 nav=home\n", 0},
    {"Ask", {{"TWF_ASK", "project:alfa|Czego chciał Marek?"}},
        "ANSWER:\nMarek chciał większego przycisku.\n", 0, true,
        [] {
            // Asked only once the library was listed.
            EXPECT_TRUE(StandInPrograms::claudeRecord("prompt").contains(itemId));
        }},
    {"AskWithoutQuestion", {{"TWF_ASK", "project:alfa"}}, "ASK: brak pytania\n", 1},
    {"DropItemIntoInbox",
        {{"TWF_DROP", "twf-item:" + itemId + "|_inbox"}, {"TWF_SNAPSHOT", "@HOME@/shot.png"},
            {"TWF_SNAPDELAY", "2"}},
        "DROP types=[\"text/plain\", \"application/x-vessamoor-item-id\"]\n"
        "DROP accepted=Optional(true)\nsessions=1 nav=home\n",
        0},
    {"DropFile",
        {{"TWF_DROP", "@HOME@/call.m4a|gamma"}, {"TWF_SNAPSHOT", "@HOME@/shot.png"},
            {"TWF_SNAPDELAY", "1.5"}},
        "DROP types=[\"text/uri-list\"]\nDROP accepted=Optional(true)\n", 0, false},
    {"DropPromisedFile",
        {{"TWF_DROP", "@HOME@/call.m4a|gamma|g"}, {"TWF_DROP_PROMISE", ""},
            {"TWF_SNAPSHOT", "@HOME@/shot.png"}, {"TWF_SNAPDELAY", "1.5"}},
        "DROP types=[\"audio/mp4\"]\nDROP accepted=Optional(true)\n", 0, false},
    // The stand-in's answer is no translation: nothing is written.
    {"Translate", {{"TWF_TRANSLATE", itemId + "|en"}}, "TRANSLATE: lines=2 out=-1\n", 0},
    {"TranslateMissingItem", {{"TWF_TRANSLATE", "missing|en"}}, "TRANSLATE: brak\n", 1},
    {"Figma", {{"TWF_FIGMA", "alfa"}}, "FIGMA: ", 0, false},
    {"FigmaMissingProject", {{"TWF_FIGMA", "missing"}}, "FIGMA: brak tematu\n", 1},
    // Nothing of the topic has its AI on: no update starts, and the line says so.
    {"RebuildWithoutMaterials", {{"TWF_REBUILD", "beta"}},
        "STATE: proposal=-1 err=brak materiałów do przebudowy\n", 0},
    {"OnboardingPictures", {{"TWF_ONBOARD_SNAP", "@HOME@/onboarding/"}}, "", 0, true,
        expectOnboardingPictures},
    // Pictures that cannot be written are a failure, not a silent success.
    {"OnboardingPicturesUnwritable", {{"TWF_ONBOARD_SNAP", "@HOME@/missing/"}},
        "ONBOARD_SNAP: nie zapisano @HOME@/missing/call.png, ", 1, false},
    {"SnapshotUnwritable", {{"TWF_SNAPSHOT", "@HOME@/missing/shot.png"}, {"TWF_SNAPDELAY", "0.5"}},
        "SNAPSHOT: nie zapisano @HOME@/missing/shot.png\n", 1},
    {"Export", {{"TWF_EXPORTTEST", itemId + "|@HOME@"}}, "EXPORT: pdf=true\n", 0},
    {"ExportMissingItem", {{"TWF_EXPORTTEST", "missing|@HOME@"}}, "EXPORT: brak\n", 1},
    {"TrashTestWithoutData", {{"TWF_TRASHTEST", "beta"}}, "TRASHTEST: brak danych\n", 1},
    {"TrashTest", {{"TWF_TRASHTEST", "alfa"}}, "TRASHTEST: ukryte=true przywrócone=true kosz=1\n",
        0, true, expectLibraryAsItWas},
    // The mixing test runs alone and at once.
    {"MixTestAlone",
        {{"TWF_MIXTEST", "@HOME@/empty"}, {"TWF_MIXOUT", "@HOME@/mix.m4a"},
            {"TWF_EXPORTTEST", itemId + "|@HOME@"}, {"TWF_SNAPSHOT", "@HOME@/shot.png"}},
        "MIXTEST: mix=false convert=false\n", 0},
    // Without a sound server there is no microphone: the alert's text is the outcome, and
    // nothing waits for the alert to be closed.
    {"RecordingTestWithoutSoundServer",
        {{"TWF_RECTEST", "alfa"}, {"PULSE_SERVER", "unix:@HOME@/no-sound-server"}},
        "RECTEST: błąd: ", 1, false},
};

// Each scenario is a test of its own, in a library of its own: the application lists the library
// in the background as it starts, and files dropped into "gamma" are imported and processed
// while it runs.
class TestHooks : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        LibraryFixture::writeConfig(libraryConfig());
        LibraryFixture::writeItem(itemId, "alfa", "g-a");
        TestHome::writeFile("call.m4a", "not really audio");
        StandInPrograms::installClaudeRunning("echo 'Marek chciał większego przycisku.'");
        QDir().mkpath(TestHome::path() + "/empty");
        QDir().mkpath(TestHome::path() + "/onboarding");
        TestHome::writeFile("Vessamoor/sessions/" + itemId + "/transcript.srt",
            "1\n00:00:01,000 --> 00:00:02,000\nDzień dobry.\n\n"
            "2\n00:00:03,000 --> 00:00:04,000\nPrzycisk jest za mały.\n");
    }
};

TEST_P(TestHooks, RunsItsScenario) {
    const auto& scenario = GetParam();
    const auto home = TestHome::path();
    // The test's environment is restored after it.
    for (const auto& [name, value] : scenario.variables)
        qputenv(name, QString(value).replace("@HOME@", home).toUtf8());
    const auto output = QByteArray(scenario.output).replace("@HOME@", home.toUtf8());

    // However long a busy machine takes to start it; each scenario ends the application itself.
    const auto run = runApp({}, {}, 240000);
    EXPECT_EQ(run.exitCode, scenario.exitCode) << run.standardError.toStdString();
    if (scenario.wholeOutput)
        EXPECT_EQ(run.standardOutput, output);
    else
        EXPECT_TRUE(run.standardOutput.startsWith(output)) << run.standardOutput.toStdString();
    if (run.standardOutput.startsWith("sessions=")) {
        EXPECT_FALSE(QImage(home + "/shot.png").isNull());
    }
    scenario.alsoHolds();
}

INSTANTIATE_TEST_SUITE_P(EachVariable, TestHooks, ::testing::ValuesIn(scenarios),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
