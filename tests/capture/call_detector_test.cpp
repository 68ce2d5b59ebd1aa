/*
 * Drives CallDetector through scripted steps over an AppState whose recording controller uses fake
 * recorders. Fixture starts the detector with a poll interval of an hour so all ticks come from
 * run(), collects played sounds through a replaced player, and maps step names to ticks, actions
 * on the offer, user toggles, microphone failures and the ask setting. After each step a scenario
 * checks the offered application, whether a recording runs and whether the detector started it.
 * Further tests cover silent-poll counting, polling through the probe after the state is gone, and
 * the environment hook that accepts an offer by itself.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "appstate/app_state.h"
#include "capture/call_detector.h"
#include "capture/recording_controller.h"
#include "capture/sounds.h"
#include "fake_recorders.h"

using namespace FakeRecorders;

namespace {

// One hour in milliseconds, far longer than any test, so the detector's timer never fires a poll
// of its own.
constexpr int kNeverPolls = 3'600'000;

// A detector fed by hand, over an AppState with fake recorders.
struct Fixture {
    // Shared with the fake microphones so a step can make later starts fail after the fixture is
    // built.
    std::shared_ptr<MicControl> mic = std::make_shared<MicControl>();
    AppState state;
    // The probe finds no calls; it matters only for timer polls, which never happen here.
    CallDetector detector{[] { return QStringList(); }};
    QList<Sound> sounds;

    Fixture() {
        // Installed before the detector starts, so every recording it triggers uses the fake
        // microphone with access granted.
        state.recordingController().recorders = recorders(mic);
        state.recordingController().recorders.micAccess = [] { return true; };
        detector.start(state, kNeverPolls);
        // Sounds are collected instead of played; the destructor puts back an empty player so
        // nothing calls into a destroyed fixture.
        Sounds::setPlayer([this](Sound sound) { sounds.append(sound); });
    }
    ~Fixture() {
        // A running recording is stopped while the state still exists.
        if (state.recording.isRecording)
            state.stopNote();
        Sounds::setPlayer({});
    }

    void run(const QString& op) {
        // Two calls at once: the offer is expected to name the first, Zoom.
        if (op == QLatin1String("call"))
            detector.tick({QStringLiteral("Zoom"), QStringLiteral("Teams")});
        else if (op == QLatin1String("silent"))
            detector.tick({});
        else if (op == QLatin1String("record"))
            detector.recordFromPrompt();
        else if (op == QLatin1String("dismiss"))
            detector.dismissPrompt();
        else if (op == QLatin1String("userStart"))
            state.toggleNote(false);
        else if (op == QLatin1String("userStop"))
            state.toggleNote(false);
        else if (op == QLatin1String("micFails"))
            mic->failStart = true;
        else if (op == QLatin1String("micWorks"))
            mic->failStart = false;
        else if (op == QLatin1String("askOff") || op == QLatin1String("askOn"))
            state.updateConfig(
                [on = op == QLatin1String("askOn")](AppConfig& c) { c.askToRecordCalls = on; });
        else
            ADD_FAILURE() << "unknown step " << op.toStdString();
    }
};

// The state expected right after op runs.
struct Step {
    const char* op;
    const char* prompt; // the call the offer on screen is for; null: no offer
    bool recording;
    bool autoStarted;
};

struct Scenario {
    const char* what;
    std::vector<Step> steps;
};

} // namespace

TEST(CallDetector, FollowsACallFromOfferToItsEnd) {
    // In the first scenario the call tick between silent polls resets the count: after call,
    // silent, silent, call, three more silent ticks are needed before the recording stops.
    const std::vector<Scenario> scenarios{
        {"an accepted offer records and stops at the third silent poll",
            {{"call", "Zoom", false, false}, {"record", nullptr, true, true},
                {"call", nullptr, true, true}, {"silent", nullptr, true, true},
                {"silent", nullptr, true, true}, {"call", nullptr, true, true},
                {"silent", nullptr, true, true}, {"silent", nullptr, true, true},
                {"silent", nullptr, false, false}}},
        {"no offer during the user's recording; it comes once that recording stops",
            {{"userStart", nullptr, true, false}, {"call", nullptr, true, false},
                {"call", nullptr, true, false}, {"userStop", nullptr, false, false},
                {"call", "Zoom", false, false}}},
        {"a recording the user started during a call keeps running after it",
            {{"call", "Zoom", false, false}, {"dismiss", nullptr, false, false},
                {"userStart", nullptr, true, false}, {"silent", nullptr, true, false},
                {"silent", nullptr, true, false}, {"silent", nullptr, true, false}}},
        {"a dismissed offer stays away until the call ends; the next call offers again",
            {{"call", "Zoom", false, false}, {"dismiss", nullptr, false, false},
                {"silent", nullptr, false, false}, {"silent", nullptr, false, false},
                {"call", nullptr, false, false}, {"silent", nullptr, false, false},
                {"silent", nullptr, false, false}, {"silent", nullptr, false, false},
                {"call", "Zoom", false, false}}},
        {"stopping the offer's recording by hand clears the mark",
            {{"call", "Zoom", false, false}, {"record", nullptr, true, true},
                {"userStop", nullptr, false, false}, {"userStart", nullptr, true, false},
                {"silent", nullptr, true, false}, {"silent", nullptr, true, false},
                {"silent", nullptr, true, false}}},
        {"an offer whose recording failed to start never stops a later recording",
            {{"micFails", nullptr, false, false}, {"call", "Zoom", false, false},
                {"record", nullptr, false, false}, {"micWorks", nullptr, false, false},
                {"userStart", nullptr, true, false}, {"silent", nullptr, true, false},
                {"silent", nullptr, true, false}, {"silent", nullptr, true, false}}},
        {"with asking turned off nothing is offered and a shown offer goes",
            {{"askOff", nullptr, false, false}, {"call", nullptr, false, false},
                {"askOn", nullptr, false, false}, {"call", "Zoom", false, false},
                {"askOff", "Zoom", false, false}, {"call", nullptr, false, false}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.what);
        // A fresh fixture per scenario, so no recording or offer carries over.
        Fixture fixture;
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const auto& step = scenario.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i << " " << step.op);
            fixture.run(QString::fromLatin1(step.op));
            const auto expected
                = step.prompt ? std::optional(QString::fromLatin1(step.prompt)) : std::nullopt;
            EXPECT_EQ(fixture.detector.promptApp(), expected);
            EXPECT_EQ(fixture.state.recording.isRecording, step.recording);
            EXPECT_EQ(fixture.detector.autoStarted(), step.autoStarted);
        }
    }
}

TEST(CallDetector, CountsSilentPollsAndPlaysTheOfferSound) {
    Fixture fixture;
    fixture.run(QStringLiteral("call"));
    // The very first tick with calls makes Zoom the active call and raises the offer with a single
    // tink.
    EXPECT_EQ(fixture.detector.activeApp(), QStringLiteral("Zoom")) << "the first call counts";
    EXPECT_TRUE(fixture.detector.prompted());
    EXPECT_EQ(fixture.sounds, QList<Sound>{Sound::tink});
    fixture.run(QStringLiteral("silent"));
    fixture.run(QStringLiteral("silent"));
    // Two silent ticks are counted but do not yet end the call.
    EXPECT_EQ(fixture.detector.silentTicks(), 2);
    EXPECT_TRUE(fixture.detector.activeApp());
    fixture.run(QStringLiteral("silent"));
    // The third silent tick ends the call and clears the offer.
    EXPECT_FALSE(fixture.detector.activeApp());
    EXPECT_FALSE(fixture.detector.prompted());
}

TEST(CallDetector, PollsThroughItsProbeAndHidesTheOfferWithoutState) {
    // The fixture sits in an optional so it can be destroyed while the detector still runs.
    std::optional<Fixture> owner(std::in_place);
    CallDetector detector([] { return QStringList{QStringLiteral("Signal")}; });
    // This detector polls its own probe every 20 ms, so the offer comes from real timer polls.
    detector.start(owner->state, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return detector.promptApp().has_value(); }, 5000));
    EXPECT_EQ(*detector.promptApp(), QStringLiteral("Signal"));

    owner.reset(); // the application state is gone
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detector.promptApp(); }, 5000));
}

TEST(CallDetector, TestHookAnswersTheOfferItself) {
    // Makes the detector accept its own offer and print a line naming the call.
    qputenv("TWF_CALLTEST_AUTOREC", "1");
    Fixture fixture;
    testing::internal::CaptureStdout();
    fixture.run(QStringLiteral("call"));
    // Waits up to 20 s, processing events, for the recording to begin.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state.recording.isRecording; }, 20000));
    const auto printed = testing::internal::GetCapturedStdout();
    // The exact line the hook prints for Zoom.
    EXPECT_EQ(printed, "CALLTEST: okienko dla Zoom\n");
    EXPECT_TRUE(fixture.detector.autoStarted());
    EXPECT_FALSE(fixture.detector.promptApp());
}
