#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/recording_controller.h"
#include "capture/screen_capturer.h"
#include "fake_recorders.h"
#include "library/paths.h"
#include "platform/x11_windows.h"
#include "processing/pipeline_runner.h"
#include "support/test_desktop.h"
#include "support/test_home.h"
#include "support/xdotool.h"

namespace {

// A window manager on the test display for the test's length, and another program's window
// in front of it.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_manager.running()) << "openbox is installed by scripts/setup";
        // Managed by the window manager, then given the focus. The manager names itself before
        // it takes over new windows, so a window that slipped past it is shown again.
        const auto managed = [&] {
            for (const auto& window : X11Windows::frontToBack()) {
                if (window.app == QStringLiteral("Xmessage")) {
                    front = window;
                    return true;
                }
            }
            return false;
        };
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            if (m_window.state() != QProcess::NotRunning) {
                m_window.kill();
                m_window.waitForFinished(3000);
            }
            m_window.setStandardErrorFile(QProcess::nullDevice());
            m_window.start(QStringLiteral("xmessage"),
                {QStringLiteral("-geometry"), QStringLiteral("500x300+200+150"),
                    QStringLiteral("The other program's window")});
            ASSERT_TRUE(m_window.waitForStarted(5000));
            shown = QTest::qWaitFor(managed, 10000);
        }
        ASSERT_TRUE(shown) << "xmessage is shown";
        // Asked again until it holds: a manager still starting up may not answer yet.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Xdotool::run({QStringLiteral("windowactivate"), QString::number(front.id)});
                return QTest::qWaitFor([&] { return X11Windows::activeWindow() == front.id; }, 300);
            },
            30000))
            << "xmessage has the focus";
        // Read again now that the manager has handled it: it may place a window after it is
        // shown, and the mouse is put in the middle of where the window is.
        ASSERT_TRUE(managed());
    }

    void TearDown() override {
        m_window.terminate();
        if (!m_window.waitForFinished(3000))
            m_window.kill();
    }

    // The item's only picture, checked against the window and the mouse in its middle.
    void expectMarkedPictureOfTheWindow(const QString& file, const Screenshot& shot) const {
        const QImage image(file);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), front.bounds.size());
        EXPECT_EQ(shot.app, QStringLiteral("Xmessage"));
        EXPECT_EQ(shot.window, QStringLiteral("xmessage"));
        const auto pointer = X11Windows::pointer().value_or(QPoint(-1, -1));
        ASSERT_TRUE(shot.cursorX && shot.cursorY)
            << "the mouse now at " << pointer.x() << "," << pointer.y() << ", the window at "
            << TestDesktop::text(front.bounds);
        EXPECT_NEAR(*shot.cursorX, 0.5, 0.01);
        EXPECT_NEAR(*shot.cursorY, 0.5, 0.01);
        // The mark's outline crosses the line from the mouse to the right at its radius.
        const QPoint mouse(int(*shot.cursorX * image.width()), int(*shot.cursorY * image.height()));
        const auto radius = int(ScreenCapturer::markerRadius(image.width()));
        int strongestRed = 0;
        for (int x = mouse.x() + radius - 2; x <= mouse.x() + radius + 2; ++x) {
            const auto colour = image.pixelColor(x, mouse.y());
            strongestRed = std::max(strongestRed, colour.red() - colour.green());
        }
        EXPECT_GT(strongestRed, 180) << "the cursor mark";
        if (HasFailure())
            image.save(QDir::tempPath() + QStringLiteral("/window-capture-failed.png"));
    }

    void pointAtTheWindowsMiddle() const { ASSERT_TRUE(Xdotool::moveTo(front.bounds.center())); }

    X11Windows::Window front;

private:
    TestDesktop::WindowManager m_manager;
    QProcess m_window;
};

std::unique_ptr<AppState> recordingState() {
    auto state = std::make_unique<AppState>();
    auto& controller = state->recordingController();
    controller.recorders = FakeRecorders::recorders(std::make_shared<FakeRecorders::MicControl>());
    controller.recorders.micAccess = [] { return true; };
    TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), "touch \"$1/processed\"\n");
    state->resources().setPath(TestHome::path() + QStringLiteral("/app"));
    return state;
}

} // namespace

TEST_F(Desktop, ControlAltSAddsAMarkedScreenshotToTheRecording) {
    auto state = recordingState();
    state->startNote(false);
    const auto dir = state->recording.item->folder.dir;
    pointAtTheWindowsMiddle();

    ASSERT_TRUE(Xdotool::key("ctrl+alt+s"));
    std::optional<SessionMeta> meta;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            meta = SessionMeta::load(dir);
            return meta && meta->screens.size() == 1;
        },
        10000));
    EXPECT_EQ(meta->screens[0].file, QStringLiteral("screens/001.png"));
    EXPECT_EQ(meta->screens[0].source, QStringLiteral("live"));
    EXPECT_TRUE(meta->screens[0].t.has_value());
    EXPECT_EQ(state->recording.liveScreens, QStringList{dir + "/screens/001.png"});
    expectMarkedPictureOfTheWindow(dir + "/screens/001.png", meta->screens[0]);
    state->stopNote();
}

TEST_F(Desktop, ControlAltDPinsTheWindowInFrontWithTheCopiedText) {
    auto state = recordingState();
    pointAtTheWindowsMiddle();
    QGuiApplication::clipboard()->setText(QStringLiteral("Budget: 12 000 zł"));
    QTest::qWait(100);

    ASSERT_TRUE(Xdotool::key("ctrl+alt+d"));
    QString dir;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto folders
                = QDir(Paths::sessions()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (folders.size() == 1)
                dir = Paths::sessions() + u'/' + folders[0];
            return !dir.isEmpty() && QFile::exists(dir + "/processed");
        },
        10000));
    const auto meta = SessionMeta::load(dir);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->kind, QStringLiteral("pin"));
    EXPECT_EQ(meta->projectId, QStringLiteral("_inbox"));
    ASSERT_EQ(meta->screens.size(), 1);
    EXPECT_EQ(meta->screens[0].source, QStringLiteral("added"));
    expectMarkedPictureOfTheWindow(dir + "/screens/001.png", meta->screens[0]);
    QFile text(dir + "/text.txt");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text.readAll()), QStringLiteral("Budget: 12 000 zł"));
}
