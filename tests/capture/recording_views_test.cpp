/*
 * Exercises the recording widgets against a real AppState whose controller holds fake recorders
 * and always grants microphone access. It covers the main window's RecordingBar, LevelMeterView,
 * the floating MiniRecorder, the CallPromptPanel driven by a CallDetector, the live waveform and
 * screenshot strip, and snapshot sheets of them. The fixture feeds the views by writing elapsed
 * time, level and the system-audio flag into state.recording and emitting levelChanged. Text
 * checks run with the interface in Polish unless a test switches language, sometimes only inside a
 * nested scope.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/call_detector.h"
#include "capture/recording_controller.h"
#include "capture/views/call_prompt.h"
#include "capture/views/floating_panel.h"
#include "capture/views/live_recording.h"
#include "capture/views/mini_recorder.h"
#include "capture/views/recording_bar.h"
#include "capture/views/recording_indicators.h"
#include "fake_recorders.h"
#include "look/bar_button.h"
#include "look/hover_icon_button.h"
#include "look/spinner.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace FakeRecorders;

namespace {

// One hour in milliseconds as the poll interval, so the detector never polls by itself during a
// test and only explicit tick calls drive it.
constexpr int kNeverPolls = 3'600'000;

class RecordingViews : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        state.recordingController().recorders = recorders(mic);
        // Microphone access is granted without asking, so startNote can begin a recording.
        state.recordingController().recorders.micAccess = [] { return true; };
    }
    void TearDown() override {
        // A recording left running is stopped so none outlives the test's state.
        if (state.recording.isRecording)
            state.stopNote();
    }

    // What the meter would have written by now.
    void meter(double elapsed, float level, bool systemAudio = false) {
        state.recording.elapsed = elapsed;
        state.recording.level = level;
        state.recording.capturingSystemAudio = systemAudio;
        emit state.levelChanged();
    }

    std::shared_ptr<MicControl> mic = std::make_shared<MicControl>();
    AppState state;
    InterfaceLanguage polish{"pl"}; // after the state, which applies its own setting
};

// Both floating panels must be tool windows that neither take focus nor activate when shown.
bool floatsWithoutFocus(const QWidget* panel) {
    return panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)
        && panel->windowFlags().testFlag(Qt::Tool)
        && panel->testAttribute(Qt::WA_ShowWithoutActivating);
}

} // namespace

TEST_F(RecordingViews, BarShowsTheRunningRecordingAndStopsIt) {
    RecordingBar bar(state);
    EXPECT_TRUE(bar.isHidden()) << "nothing records";
    state.startNote(false);
    ASSERT_TRUE(state.recording.isRecording);
    EXPECT_FALSE(bar.isHidden());

    struct Case {
        double elapsed;
        bool systemAudio;
        const char* time;
        const char* source;
    };
    // Elapsed seconds show as minutes:seconds with no hour field, so 65 s reads 1:05 and 75
    // minutes reads 75:00. The source text gains its computer-audio part only while
    // capturingSystemAudio is set.
    for (const auto& item :
        {Case{0, false, "0:00", "Mikrofon"}, Case{65, true, "1:05", "Mikrofon + dźwięk komputera"},
            Case{75 * 60, false, "75:00", "Mikrofon"}}) {
        meter(item.elapsed, 0.5f, item.systemAudio);
        EXPECT_EQ(bar.elapsedText(), QString::fromLatin1(item.time));
        EXPECT_EQ(bar.sourceText(), QString::fromUtf8(item.source));
    }

    QTest::mouseClick(bar.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(state.recording.isRecording);
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(RecordingViews, LevelMeterLightsSegmentsAboveTheirShare) {
    LevelMeterView meter(8);
    struct Case {
        float level;
        int lit;
    };
    // With eight segments, segment i lights once the level exceeds i/8. So 0 lights none, 0.125
    // lights one, 0.13 already lights two, and 0.875 lights seven.
    for (const auto& item : {Case{0.0f, 0}, Case{0.125f, 1}, Case{0.13f, 2}, Case{0.5f, 4},
             Case{0.875f, 7}, Case{1.0f, 8}}) {
        meter.setLevel(item.level);
        int lit = 0;
        for (int i = 0; i < 8; ++i)
            lit += meter.isLit(i) ? 1 : 0;
        EXPECT_EQ(lit, item.lit) << "level " << item.level;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(meter.isLoud(i), i == 7) << "with 8 bars only the last turns orange";
}

TEST_F(RecordingViews, MiniRecorderFloatsOnlyWhileRecordingInTheBackground) {
    MiniRecorder mini(state);
    auto* panel = mini.panel();
    EXPECT_TRUE(floatsWithoutFocus(panel));
    const auto area = QGuiApplication::primaryScreen()->availableGeometry();
    // The panel is 300 by 44 pixels, centred horizontally and 12 pixels below the top of the
    // primary screen's available area.
    EXPECT_EQ(panel->geometry(), QRect(area.center().x() - 150, area.top() + 12, 300, 44));

    // The argument to update tells whether the main window's bar is in view. The panel shows only
    // while recording and while that argument is false.
    mini.update(false);
    EXPECT_FALSE(panel->isVisible()) << "nothing records";
    state.startNote(false);
    mini.update(false);
    EXPECT_TRUE(panel->isVisible());
    mini.update(true);
    EXPECT_FALSE(panel->isVisible()) << "the main window's bar takes over";

    panel->move(40, 300); // dragged by the user
    mini.update(false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), QPoint(40, 300)) << "shown again where it was left";

    meter(65, 1.0f);
    EXPECT_EQ(mini.view()->elapsedText(), QStringLiteral("1:05"));
    EXPECT_EQ(mini.view()->levelMeter()->level(), 1.0f);
    QTest::mouseClick(mini.view()->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(state.recording.isRecording);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(RecordingViews, CallPromptFollowsTheDetector) {
    CallDetector detector([] { return QStringList(); });
    detector.start(state, kNeverPolls);
    CallPromptPanel prompt(detector);
    EXPECT_FALSE(prompt.panel());

    {
        // English is active only while the tick runs. The detected call name keeps its own text,
        // and only the surrounding wording is translated.
        InterfaceLanguage english("en");
        detector.tick({QStringLiteral("przeglądarka (Meet?)")});
    }
    ASSERT_TRUE(prompt.panel());
    EXPECT_TRUE(prompt.panel()->isVisible());
    EXPECT_TRUE(floatsWithoutFocus(prompt.panel()));
    EXPECT_EQ(prompt.prompt()->subtitle(),
        QStringLiteral("przeglądarka (Meet?) · I'll stop when you hang up"))
        << "the call's name stays as it is";
    // The prompt is 450 pixels wide, 16 pixels in from the right edge and 12 below the top of the
    // available area.
    const auto area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto frame = prompt.panel()->geometry();
    EXPECT_EQ(frame.width(), 450);
    EXPECT_EQ(frame.right(), area.right() - 16);
    EXPECT_EQ(frame.top(), area.top() + 12);

    // Recording from the prompt starts the note, marks the start as automatic in the detector and
    // drops the panel at once.
    QTest::mouseClick(prompt.prompt()->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(state.recording.isRecording);
    EXPECT_TRUE(detector.autoStarted());
    EXPECT_FALSE(prompt.panel());
    settleEvents(); // the old panel goes with the next turn of the event loop
}

TEST_F(RecordingViews, DismissingThePromptHidesIt) {
    CallDetector detector([] { return QStringList(); });
    detector.start(state, kNeverPolls);
    CallPromptPanel prompt(detector);
    detector.tick({QStringLiteral("Zoom")});
    ASSERT_TRUE(prompt.panel());
    // Dismissing drops the panel without starting a recording.
    QTest::mouseClick(prompt.prompt()->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(prompt.panel());
    EXPECT_FALSE(state.recording.isRecording);
}

TEST_F(RecordingViews, Snapshots) {
    state.startNote(false);
    Snapshot::Sheet sheet;
    RecordingBar bar(state);
    bar.resize(900, bar.sizeHint().height());
    // Each meter call comes before the add it belongs to, giving that entry its own elapsed time,
    // level and source. 4500 seconds is the 75:00 case checked above.
    meter(65, 0.6f);
    sheet.add("bar, microphone", &bar);
    meter(4500, 0.9f, true);
    sheet.add("bar, with computer audio", &bar);

    MiniRecorderView mini(state);
    meter(65, 0.55f);
    sheet.add("mini recorder", &mini);
    meter(3, 1.0f);
    sheet.add("mini recorder, loud", &mini);

    CallPrompt prompt(
        QStringLiteral("Teams"), [] {}, [] {});
    sheet.add("call prompt", &prompt);

    // English stays active to the end of the test, and the English bar and prompt are built after
    // the switch.
    InterfaceLanguage english("en");
    RecordingBar englishBar(state);
    englishBar.resize(900, englishBar.sizeHint().height());
    sheet.add("bar, English", &englishBar);
    CallPrompt englishPrompt(
        QStringLiteral("przeglądarka (Meet?)"), [] {}, [] {});
    sheet.add("call prompt, English", &englishPrompt);
    sheet.save(QStringLiteral("recording_views"));
}

TEST_F(RecordingViews, LiveScreensCountInEachLanguageAndWaitForFilesBeingWritten) {
    // The Polish column shows three forms: one for 1, one for 2 and 22, and one for 0, 5, 12 and
    // 112. English only tells 1 apart from the rest.
    const struct {
        int count;
        const char* polish;
        const char* english;
    } counts[] = {{0, "0 zrzutów", "0 screenshots"}, {1, "1 zrzut", "1 screenshot"},
        {2, "2 zrzuty", "2 screenshots"}, {5, "5 zrzutów", "5 screenshots"},
        {12, "12 zrzutów", "12 screenshots"}, {22, "22 zrzuty", "22 screenshots"},
        {112, "112 zrzutów", "112 screenshots"}};
    for (const auto& c : counts) {
        {
            const InterfaceLanguage shown("pl");
            EXPECT_EQ(LiveScreens::countText(c.count), QString::fromUtf8(c.polish));
        }
        const InterfaceLanguage shown("en");
        EXPECT_EQ(LiveScreens::countText(c.count), QString::fromUtf8(c.english));
    }

    state.startNote(false);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(70, 110, 160));
    // Only 001.png is written to disk. 002.png is listed but absent, so the strip treats it as
    // still being written and must show exactly one spinner.
    const auto ready = TestHome::path() + QStringLiteral("/001.png");
    ASSERT_TRUE(picture.save(ready));
    state.recording.liveScreens = {ready, TestHome::path() + QStringLiteral("/002.png")};
    // Six history values against a waveform sized for 64 show how a short history is drawn.
    state.recording.levelHistory = {0.1f, 0.5f, 0.9f, 0.3f, 0.7f, 0.05f};
    emit state.recordingChanged();

    LiveWaveform waveform(state, 64);
    waveform.resize(700, waveform.sizeHint().height());
    LiveScreens screens(state);
    screens.resize(700, screens.sizeHint().height());
    EXPECT_EQ(screens.findChildren<Spinner*>().size(), 1) << "only the file still being written";

    Snapshot::Sheet sheet;
    sheet.add("live waveform, 6 of 64", &waveform);
    sheet.add("live screenshots", &screens);
    sheet.save(QStringLiteral("live_recording"));
}
