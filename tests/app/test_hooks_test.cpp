#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>

#include "library/session_meta.h"
#include "support/app_process.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

namespace {

// Each row runs the application with its variables set (and none of the others) in a library
// of a project "alfa" holding one item in its group "g-a", a project "beta" with its AI off, a
// project "gamma" that takes the dropped files and an entry of the user's own in the trash, and
// checks the lines printed and the exit status. The application lists the library in the
// background as it starts. Files dropped into "gamma" are imported and processed over the runs
// that follow, as fast as the machine goes: no other row looks at that project.
TEST(TestHooks, EachVariableRunsItsScenario) {
    using LibraryFixture::group;
    using LibraryFixture::project;
    auto beta = project("beta", "Beta");
    beta.aiMode = AIMode::off;
    auto config = LibraryFixture::configWith(
        {project("alfa", "Alfa", {group("g-a", "Akta")}), beta, project("gamma", "Gamma")});
    config.onboarded = true;
    const TrashEntry ownEntry{"u-1", "item", "Stara notatka", QDateTime(QDate(2024, 1, 5), {}),
        "alfa", std::nullopt, std::nullopt, {"2024-01-05_100000_alfa"}};
    config.trash = QList<TrashEntry>{ownEntry};
    LibraryFixture::writeConfig(config);
    const QString itemId = "2024-03-02_090500_alfa";
    LibraryFixture::writeItem(itemId, "alfa", "g-a");
    const auto home = TestHome::path();
    const auto shot = home + "/shot.png";
    const auto audio = TestHome::writeFile("call.m4a", "not really audio");
    StandInPrograms::installClaudeRunning("echo 'Marek chciał większego przycisku.'");
    QDir().mkpath(home + "/empty");
    QDir().mkpath(home + "/onboarding");
    TestHome::writeFile("Vessamoor/sessions/" + itemId + "/transcript.srt",
        "1\n00:00:01,000 --> 00:00:02,000\nDzień dobry.\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\nPrzycisk jest za mały.\n");

    const struct {
        QList<std::pair<const char*, QString>> variables;
        QByteArray output;
        int exitCode;
        bool wholeOutput = true; // else the output begins with `output`
    } cases[] = {
        {{{"TWF_SNAPSHOT", shot}, {"TWF_SNAPDELAY", "0.5"}}, "sessions=1 nav=home\n", 0},
        {{{"TWF_SELECT", "inbox"}, {"TWF_SNAPSHOT", shot}, {"TWF_SNAPDELAY", "2"}},
            "sessions=1 nav=inbox\n", 0},
        {{{"TWF_SELECT", "project:alfa"}, {"TWF_SNAPSHOT", shot}, {"TWF_SNAPDELAY", "2"}},
            "sessions=1 nav=project(\"alfa\")\n", 0},
        {{{"TWF_SELECT", "item:" + itemId}, {"TWF_SNAPSHOT", shot}, {"TWF_SNAPDELAY", "2"}},
            "sessions=1 nav=item(\"" + itemId.toUtf8() + "\")\n", 0},
        {{{"TWF_SELECT", "folder:alfa"}, {"TWF_SNAPSHOT", shot}, {"TWF_SNAPDELAY", "2"}},
            "sessions=1 nav=home\n", 0},
        {{{"TWF_ASK", "project:alfa|Czego chciał Marek?"}},
            "ANSWER:\nMarek chciał większego przycisku.\n", 0},
        {{{"TWF_ASK", "project:alfa"}}, "ASK: brak pytania\n", 1},
        {{{"TWF_DROP", "twf-item:" + itemId + "|_inbox"}, {"TWF_SNAPSHOT", shot},
             {"TWF_SNAPDELAY", "2"}},
            "DROP types=[\"text/plain\", \"application/x-vessamoor-item-id\"]\n"
            "DROP accepted=Optional(true)\nsessions=1 nav=home\n",
            0},
        {{{"TWF_DROP", audio + "|gamma"}, {"TWF_SNAPSHOT", shot}, {"TWF_SNAPDELAY", "1.5"}},
            "DROP types=[\"text/uri-list\"]\nDROP accepted=Optional(true)\n", 0, false},
        {{{"TWF_DROP", audio + "|gamma|g"}, {"TWF_DROP_PROMISE", ""}, {"TWF_SNAPSHOT", shot},
             {"TWF_SNAPDELAY", "1.5"}},
            "DROP types=[\"audio/mp4\"]\nDROP accepted=Optional(true)\n", 0, false},
        // The stand-in's answer is no translation: nothing is written.
        {{{"TWF_TRANSLATE", itemId + "|en"}}, "TRANSLATE: lines=2 out=-1\n", 0},
        {{{"TWF_TRANSLATE", "missing|en"}}, "TRANSLATE: brak\n", 1},
        {{{"TWF_FIGMA", "alfa"}}, "FIGMA: ", 0, false},
        {{{"TWF_FIGMA", "missing"}}, "FIGMA: brak tematu\n", 1},
        // Nothing of the topic has its AI on: no update starts, and the line says so.
        {{{"TWF_REBUILD", "beta"}}, "STATE: proposal=-1 err=brak materiałów do przebudowy\n", 0},
        {{{"TWF_ONBOARD_SNAP", home + "/onboarding/"}}, "", 0},
        // Pictures that cannot be written are a failure, not a silent success.
        {{{"TWF_ONBOARD_SNAP", home + "/missing/"}},
            "ONBOARD_SNAP: nie zapisano " + home.toUtf8() + "/missing/call.png, ", 1, false},
        {{{"TWF_SNAPSHOT", home + "/missing/shot.png"}, {"TWF_SNAPDELAY", "0.5"}},
            "SNAPSHOT: nie zapisano " + home.toUtf8() + "/missing/shot.png\n", 1},
        {{{"TWF_EXPORTTEST", itemId + "|" + home}}, "EXPORT: pdf=true\n", 0},
        {{{"TWF_EXPORTTEST", "missing|" + home}}, "EXPORT: brak\n", 1},
        {{{"TWF_TRASHTEST", "beta"}}, "TRASHTEST: brak danych\n", 1},
        {{{"TWF_TRASHTEST", "alfa"}}, "TRASHTEST: ukryte=true przywrócone=true kosz=1\n", 0},
        // The mixing test runs alone and at once.
        {{{"TWF_MIXTEST", home + "/empty"}, {"TWF_MIXOUT", home + "/mix.m4a"},
             {"TWF_EXPORTTEST", itemId + "|" + home}, {"TWF_SNAPSHOT", shot}},
            "MIXTEST: mix=false convert=false\n", 0},
        // Without a sound server there is no microphone: the alert's text is the outcome, and
        // nothing waits for the alert to be closed.
        {{{"TWF_RECTEST", "alfa"}, {"PULSE_SERVER", "unix:" + home + "/no-sound-server"}},
            "RECTEST: błąd: ", 1, false},
    };
    for (const auto& c : cases) {
        const auto before = QProcessEnvironment::systemEnvironment();
        QStringList names;
        for (const auto& [name, value] : c.variables) {
            qputenv(name, value.toUtf8());
            names.append(name);
        }
        const auto trace = names.join(' ').toStdString();
        QFile::remove(shot);
        const auto run = runApp({});
        EXPECT_EQ(run.exitCode, c.exitCode) << trace << "\n" << run.standardError.toStdString();
        if (c.wholeOutput) {
            EXPECT_EQ(run.standardOutput, c.output) << trace;
        } else {
            EXPECT_TRUE(run.standardOutput.startsWith(c.output))
                << trace << "\n"
                << run.standardOutput.toStdString();
        }
        if (run.standardOutput.startsWith("sessions=")) {
            EXPECT_FALSE(QImage(shot).isNull()) << trace;
        }
        // Asked only once the library was listed.
        if (run.standardOutput.startsWith("ANSWER:")) {
            EXPECT_TRUE(StandInPrograms::claudeRecord("prompt").contains(itemId)) << trace;
        }
        for (const auto& name : names) {
            if (before.contains(name))
                qputenv(name.toLatin1().constData(), before.value(name).toUtf8());
            else
                qunsetenv(name.toLatin1().constData());
        }
    }

    for (const auto* picture : {"call.png", "0.png", "1.png", "2.png"})
        EXPECT_FALSE(QImage(home + "/onboarding/" + picture).isNull()) << picture;

    // The trash test left the library as it found it.
    const auto meta = SessionMeta::load(home + "/Vessamoor/sessions/" + itemId);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->projectId, "alfa");
    EXPECT_EQ(meta->groupId, "g-a");
    const auto written = AppConfig::decode(TestHome::readFile("Vessamoor/config.json"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->projects, config.projects);
    EXPECT_EQ(written->trash, QList<TrashEntry>{ownEntry});
}

} // namespace
