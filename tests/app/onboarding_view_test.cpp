/*
 * Tests the onboarding view and the sheet that hosts it. OnboardingView is built at a step with
 * five callbacks, which Recorded turns into counters and stored values. The view tests click its
 * buttons, feed it microphone answers and model status, compare visibility, text and step, and
 * save snapshot sheets. The sheet tests attach OnboardingSheet over a window with a real AppState
 * and ModelDownloader using a local HTTPS server: a download starts only for a missing model, the
 * sheet cannot be dismissed early, and onboarding is recorded in the stored configuration.
 * OnboardingSheet::isWanted is checked against the onboarded flag and two environment variables.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include "app/model_downloader.h"
#include "app/views/onboarding_sheet.h"
#include "app/views/onboarding_view.h"
#include "appstate/app_state.h"
#include "https_file_server.h"
#include "library/config_store.h"
#include "look/bar_button.h"
#include "look/ghost_button.h"
#include "look/hover_row.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

namespace {

// The published size of the default model.
constexpr qint64 kModelSize = 1'624'555'275;

// The theme is set before each test so snapshots match; the Polish member keeps that interface
// language for the whole test.
class Onboarding : public ::testing::Test {
protected:
    void SetUp() override { Snapshot::useTheme(); }

    const InterfaceLanguage polish{"pl"};
};

// A view with recording actions, shown at its size.
struct Recorded {
    // The callbacks, in order: count calls of the first; keep the answer function of a microphone
    // request so the test can answer it later; record each chosen AI mode; count retries; count
    // the end of onboarding.
    Recorded(int step = OnboardingView::welcome)
        : view(step,
            {[this] { ++shown; },
                [this](std::function<void(bool)> answer) { pendingAnswer = std::move(answer); },
                [this](AIMode mode) { chosen.append(mode); }, [this] { ++retries; },
                [this] { ++done; }}) {
        // Shown, so that isVisible reflects the view's own choices: children of a hidden widget
        // never report visible.
        view.show();
    }

    OnboardingView view;
    int shown = 0;
    std::function<void(bool)> pendingAnswer;
    QList<AIMode> chosen;
    int retries = 0;
    int done = 0;
};

TEST_F(Onboarding, WelcomeStepFollowsMicrophoneAccess) {
    Recorded granted;
    // Granting shows the confirmation label, hides the allow button and leads to one call of the
    // first action.
    granted.view.setMicGranted(true);
    EXPECT_EQ(granted.shown, 1);
    EXPECT_TRUE(granted.view.micGrantedLabel()->isVisible());
    EXPECT_EQ(granted.view.micGrantedLabel()->text(), u"Mikrofon włączony");
    EXPECT_FALSE(granted.view.allowMicButton()->isVisible());
    QTest::mouseClick(granted.view.nextButton(), Qt::LeftButton);
    EXPECT_EQ(granted.view.step(), OnboardingView::aiChoice);

    Recorded refused;
    // Without a grant there is no Next button, only Skip and the allow button.
    EXPECT_FALSE(refused.view.nextButton()->isVisible());
    EXPECT_TRUE(refused.view.skipButton()->isVisible());
    QTest::mouseClick(refused.view.allowMicButton(), Qt::LeftButton);
    ASSERT_TRUE(refused.pendingAnswer);
    // Answers the stored request with a refusal.
    refused.pendingAnswer(false);
    EXPECT_EQ(refused.view.step(), OnboardingView::welcome) << "a refusal stays, asking again";
    EXPECT_TRUE(refused.view.allowMicButton()->isVisible());
    QTest::mouseClick(refused.view.allowMicButton(), Qt::LeftButton);
    // The second click stored a fresh answer function; granting through it moves on to the AI
    // choice.
    refused.pendingAnswer(true);
    EXPECT_EQ(refused.view.step(), OnboardingView::aiChoice);
    EXPECT_TRUE(refused.view.micGranted());

    Recorded skipped;
    // Skipping moves on without ever calling the request action.
    QTest::mouseClick(skipped.view.skipButton(), Qt::LeftButton);
    EXPECT_EQ(skipped.view.step(), OnboardingView::aiChoice);
    EXPECT_FALSE(skipped.pendingAnswer) << "skipping asks nothing";
}

TEST_F(Onboarding, AIChoiceWritesTheModeAndMovesOn) {
    // An unset mode is marked as AIMode::claude, just like configuring that mode.
    const struct {
        const char* name;
        std::optional<AIMode> configured;
        AIMode marked;
    } cases[] = {
        {"unset counts as on", std::nullopt, AIMode::claude},
        {"claude", AIMode::claude, AIMode::claude},
        {"off", AIMode::off, AIMode::off},
    };
    // Collects one snapshot per case, all saved as a single sheet after the loop.
    Snapshot::Sheet sheet;
    for (const auto& c : cases) {
        Recorded onboarding(OnboardingView::aiChoice);
        onboarding.view.setAIMode(c.configured);
        EXPECT_EQ(onboarding.view.markedAIMode(), c.marked) << c.name;
        sheet.add(QString::fromUtf8(c.name), Snapshot::grab(&onboarding.view));
    }
    sheet.save(QStringLiteral("onboarding_ai_choice"));

    Recorded onboarding(OnboardingView::aiChoice);
    // Clicking the off row reports the choice once and jumps to the finish step; Start then ends
    // onboarding.
    QTest::mouseClick(onboarding.view.aiOffRow(), Qt::LeftButton);
    EXPECT_EQ(onboarding.chosen, QList<AIMode>{AIMode::off});
    EXPECT_EQ(onboarding.view.step(), OnboardingView::finish);
    QTest::mouseClick(onboarding.view.startButton(), Qt::LeftButton);
    EXPECT_EQ(onboarding.done, 1);
}

TEST_F(Onboarding, StatusLineTellsAboutTheModel) {
    using Status = OnboardingView::ModelStatus;
    // Status is built positionally. As the texts show, the first flag alone gives the ready text
    // and the second gives the download line; then come progress from 0 to 1, an optional error
    // and the model size in bytes.
    const struct {
        const char* name;
        Status status;
        const char* text;
        bool retry;
        bool bar;
    } cases[] = {
        {"installed", {true, false, 1.0, std::nullopt, kModelSize}, "Transkrypcja gotowa", false,
            false},
        {"starting", {false, true, 0, std::nullopt, kModelSize},
            "Pobieram model transkrypcji (1,6 GB, jednorazowo)… 0%", false, true},
        {"almost there", {false, true, 0.999, std::nullopt, kModelSize},
            "Pobieram model transkrypcji (1,6 GB, jednorazowo)… 99%", false, true},
        {"failed", {false, false, 0.4, QStringLiteral("HTTP 404"), kModelSize},
            "Nie udało się pobrać modelu: HTTP 404", true, false},
        {"replacing an installed one", {true, true, 0.5, std::nullopt, kModelSize},
            "Pobieram model transkrypcji (1,6 GB, jednorazowo)… 50%", false, true},
        {"finished but implausible", {false, false, 1.0, std::nullopt, kModelSize},
            "Pobieram model transkrypcji (1,6 GB, jednorazowo)… 100%", false, true},
        {"another model", {false, true, 0.25, std::nullopt, 574'041'195},
            "Pobieram model transkrypcji (574,0 MB, jednorazowo)… 25%", false, true},
    };
    Snapshot::Sheet sheet;
    // A running download wins over an installed model. The percentage is cut down, so 0.999 reads
    // 99%. Sizes use decimal units with the Polish decimal comma: 1,624,555,275 bytes read 1,6 GB,
    // and 574,041,195 read 574,0 MB. Only an error shows Retry and hides the bar. With neither
    // flag and no error, the download line still shows, here at 100%.
    for (const auto& c : cases) {
        Recorded onboarding;
        onboarding.view.setModelStatus(c.status);
        EXPECT_EQ(onboarding.view.statusText()->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(onboarding.view.retryButton()->isVisible(), c.retry) << c.name;
        EXPECT_EQ(onboarding.view.progressLine()->isVisible(), c.bar) << c.name;
        // Retry calls the retry action exactly once.
        if (c.retry) {
            QTest::mouseClick(onboarding.view.retryButton(), Qt::LeftButton);
            EXPECT_EQ(onboarding.retries, 1);
        }
        sheet.add(QString::fromUtf8(c.name), Snapshot::grab(&onboarding.view));
    }
    sheet.save(QStringLiteral("onboarding_status"));
}

TEST_F(Onboarding, EveryStepInBothLanguages) {
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage interface(language);
        Snapshot::Sheet sheet;
        for (const int step : {0, 1, 2}) {
            Recorded onboarding(step);
            // Only the English welcome step has microphone access granted, so the two sheets
            // together show both states of that step.
            onboarding.view.setMicGranted(step == 0 && QByteArray(language) == "en");
            onboarding.view.setModelStatus({false, true, 0.42, std::nullopt, kModelSize});
            // The view keeps a fixed width of 560 at every step and in both languages.
            EXPECT_EQ(onboarding.view.width(), 560);
            sheet.add(QStringLiteral("step %1").arg(step), Snapshot::grab(&onboarding.view));
        }
        sheet.save(QStringLiteral("onboarding_steps_%1").arg(QString::fromLatin1(language)));
    }
}

// The sheet over a window, bound to the real state and the real download against a local server.
TEST_F(Onboarding, SheetDownloadsTheMissingModelAndMarksTheConfigurationOnboarded) {
    HttpsFileServer server;
    const QByteArray model(4096, 'm');
    server.route(QStringLiteral("/model.bin"), {200, model});
    QSettings settings;
    // The settings name a 4096-byte model on the local server, with its exact size and digest.
    settings.setValue(ModelSource::urlKey, server.url(QStringLiteral("/model.bin")).toString());
    settings.setValue(ModelSource::sizeKey, model.size());
    settings.setValue(
        ModelSource::sha1Key, QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex());
    auto config = LibraryFixture::configWith({});
    // Configured with "~", which becomes the test home in the downloader's destination.
    config.whisperModel = QStringLiteral("~/models/new.bin");
    LibraryFixture::writeConfig(config);

    AppState state;
    ModelDownloader downloader;
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Attaching opens the dialog at once and, since nothing lies at the configured path, starts
    // the download.
    OnboardingSheet::attach(&window, state, downloader);
    auto* dialog = window.findChild<QDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    auto* view = dialog->findChild<OnboardingView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(downloader.destination(), TestHome::path() + QStringLiteral("/models/new.bin"));
    EXPECT_EQ(downloader.modelSize(), model.size()) << "the size of the model being fetched";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !downloader.running(); }, 20000));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("models/new.bin")), model);

    // Escape, which would close a plain QDialog, leaves this one open.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "no way out but the last step";
    // Skips the microphone step, turns AI off, then finishes.
    QTest::mouseClick(view->skipButton(), Qt::LeftButton);
    QTest::mouseClick(view->aiOffRow(), Qt::LeftButton);
    EXPECT_EQ(state.config.aiMode, AIMode::off);
    QTest::mouseClick(view->startButton(), Qt::LeftButton);
    EXPECT_EQ(state.config.onboarded, true);
    // The flag reaches the stored configuration, not only the in-memory state.
    EXPECT_EQ(ConfigStore::load().onboarded, true) << "stored in config.json";
    // The dialog is gone only after pending events have run, so the check comes after they are
    // settled.
    settleEvents();
    EXPECT_FALSE(window.findChild<QDialog*>()) << "the sheet closes";
}

TEST_F(Onboarding, SheetLeavesAnInstalledModelAlone) {
    // An address on port 1, where nothing answers, so any download attempt here could not succeed.
    QSettings().setValue(ModelSource::urlKey, QStringLiteral("https://127.0.0.1:1/none"));
    auto config = LibraryFixture::configWith({});
    config.whisperModel = QStringLiteral("~/models/installed.bin");
    LibraryFixture::writeConfig(config);
    QFile file(TestHome::path() + QStringLiteral("/models/installed.bin"));
    // writeFile makes the folders and an empty file. Resizing it to one byte past plausibleSize is
    // enough for it to count as installed.
    TestHome::writeFile(QStringLiteral("models/installed.bin"), {});
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(ModelDownloader::plausibleSize + 1));

    AppState state;
    ModelDownloader downloader;
    QWidget window;
    window.show();
    OnboardingSheet::attach(&window, state, downloader);
    auto* view = window.findChild<OnboardingView*>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(downloader.running());
    // No destination shows that no download was ever started.
    EXPECT_EQ(downloader.destination(), std::nullopt);
    EXPECT_EQ(view->statusText()->text(), u"Transkrypcja gotowa");
}

TEST(OnboardingSheetWanted, FollowsTheFlagAndTheDeveloperVariables) {
    AppConfig config = AppConfig::defaultDocument();
    const struct {
        const char* name;
        std::optional<bool> onboarded;
        const char* snapshot;
        const char* onboard;
        bool wanted;
    } cases[] = {
        {"new", std::nullopt, nullptr, nullptr, true},
        {"not yet", false, nullptr, nullptr, true},
        {"done", true, nullptr, nullptr, false},
        {"snapshot run", std::nullopt, "1", nullptr, false},
        {"forced", true, nullptr, "1", true},
    };
    for (const auto& c : cases) {
        config.onboarded = c.onboarded;
        // Each case sets or removes both variables, so nothing carries over from the case before.
        c.snapshot ? qputenv("TWF_SNAPSHOT", c.snapshot) : qunsetenv("TWF_SNAPSHOT");
        c.onboard ? qputenv("TWF_ONBOARD", c.onboard) : qunsetenv("TWF_ONBOARD");
        EXPECT_EQ(OnboardingSheet::isWanted(config), c.wanted) << c.name;
    }
    // Removes both, so later tests see neither.
    qunsetenv("TWF_SNAPSHOT");
    qunsetenv("TWF_ONBOARD");
}

} // namespace
