/*
 * Tests CallApps, which maps a recording stream to the name of a call application and lists the
 * processes using the microphone. stream() builds a RecordingStream from a pid and up to four
 * names (process, application name, application id, binary), leaving corked, fromMonitor and the
 * rest at their defaults. The tests check each way a stream can be recognised, the test-only
 * process hook, and which streams the two listing functions keep or drop.
 */
#include <gtest/gtest.h>

#include "capture/call_apps.h"

using PulseStreams::RecordingStream;

namespace {

// Given to usingMic as the caller's own pid; streams with this pid count as this program's own
// recording.
constexpr qint64 kOwnPid = 4242;

RecordingStream stream(qint64 pid, const char* processName, const char* applicationName = "",
    const char* applicationId = "", const char* binary = "") {
    RecordingStream made;
    made.pid = pid;
    made.processName = QString::fromUtf8(processName);
    made.applicationName = QString::fromUtf8(applicationName);
    made.applicationId = QString::fromUtf8(applicationId);
    made.binary = QString::fromUtf8(binary);
    return made;
}

} // namespace

TEST(CallApps, NamesTheCallOfAStream) {
    struct Case {
        const char* what;
        RecordingStream stream;
        std::optional<QString> expected;
    };
    // The label every browser stream is expected to get.
    const QString browser = QStringLiteral("przeglądarka (Meet?)");
    // The id cases show that a known id matches when it is followed by a dot
    // ("org.mozilla.firefox.Tab"), while "com.microsoft.teamsmeeting", which only continues the
    // characters of a known id, is not recognised.
    const std::vector<Case> cases{
        {"application id", stream(1, "x", "", "us.zoom.Zoom"), QStringLiteral("Zoom")},
        {"a helper process extends its application's id",
            stream(1, "x", "", "org.mozilla.firefox.Tab"), browser},
        {"an id that only begins with a known one matches its own entry only",
            stream(1, "x", "", "com.microsoft.teams2"), QStringLiteral("Teams")},
        {"an id that merely begins with a known id without the dot",
            stream(1, "x", "", "com.microsoft.teamsmeeting"), std::nullopt},
        {"application name, letter case ignored", stream(1, "x", "ZOOM VoiceEngine"),
            QStringLiteral("Zoom")},
        {"binary name", stream(1, "x", "Some App", "", "signal-desktop"), QStringLiteral("Signal")},
        {"process name", stream(1, "firefox-esr"), browser},
        {"the phone", stream(1, "gnome-calls"), QStringLiteral("telefon")},
        {"any other program", stream(1, "arecord", "ALSA plug-in [arecord]"), std::nullopt},
    };
    for (const auto& item : cases) {
        // Tags any failure with the case's description.
        SCOPED_TRACE(item.what);
        EXPECT_EQ(CallApps::displayName(item.stream), item.expected);
    }
}

TEST(CallApps, TestProcessCountsAsAPhoneCall) {
    // Checked first so the test shows that the variable, not the name alone, makes "parecord" a
    // phone call.
    EXPECT_EQ(CallApps::displayName(stream(1, "parecord")), std::nullopt);
    qputenv("TWF_CALLTEST_PROC", "parecord");
    EXPECT_EQ(CallApps::displayName(stream(1, "parecord")), QStringLiteral("telefon"));
    // The variable names the process exactly; a longer name is not a match.
    EXPECT_EQ(CallApps::displayName(stream(1, "parecord2")), std::nullopt);
}

TEST(CallApps, ListsOnlyStreamsTakingInputOncePerProcess) {
    auto corked = stream(11, "zoom");
    corked.corked = true;
    auto monitor = stream(12, "discord");
    monitor.fromMonitor = true;
    auto serverOwn = stream(0, "slack");
    serverOwn.pid.reset();
    const QList<RecordingStream> streams{
        stream(kOwnPid, "vessamoor", "Vessamoor"), stream(20, "teams"),
        stream(20, "teams"), // a second stream of the same process
        corked, monitor, serverOwn, stream(21, "arecord"),
        stream(22, "Teams"), // another process of the same application
    };
    // Dropped are the own pid, the paused, monitor and pid-less streams, and arecord, which is no
    // call program; pid 20's two streams give one entry, while pid 22, a separate process of the
    // same application, adds a second "Teams".
    EXPECT_EQ(CallApps::usingMic(streams, kOwnPid),
        (QStringList{QStringLiteral("Teams"), QStringLiteral("Teams")}));
    // Each entry is "pid processName", once per process, with no filtering by application.
    EXPECT_EQ(CallApps::allMicUsers(streams),
        (QStringList{QStringLiteral("4242 vessamoor"), QStringLiteral("20 teams"),
            QStringLiteral("21 arecord"), QStringLiteral("22 Teams")}))
        << "this process included, paused, monitor and server streams left out";

    auto nameless = stream(30, "");
    // A process without a name is shown as "?".
    EXPECT_EQ(CallApps::allMicUsers({nameless}), QStringList{QStringLiteral("30 ?")});
}
