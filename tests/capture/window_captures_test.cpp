/*
 * Tests window screenshots and pins taken through the recording controller. pickWindow and the
 * cursor marker are checked directly. The rest runs a real AppState whose Fixture swaps in fake
 * recorders, a FakeCapturer whose captures stay queued until answerAll, a processing script that
 * only touches a processed file, and a sound player that logs into a list. Holding captures back
 * lets a test rename the item, or stop and restart a recording, between a capture's request and
 * its completion, and then check what SessionMeta kept.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/recording_controller.h"
#include "capture/screen_capturer.h"
#include "capture/sounds.h"
#include "fake_recorders.h"
#include "library/localization.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "support/test_home.h"

using X11Windows::Window;

namespace {

// The message expected when no X display is reachable, compared after passing through L.
const QString kNoDisplay = QStringLiteral("Zrzuty ekranu wymagają dostępu do ekranu w sesji X11. "
                                          "Zaloguj się do sesji X11, a potem uruchom aplikację "
                                          "ponownie.");

// A capturer that writes a small picture, or none, and answers when the test says so.
struct FakeCapturer {
    bool makesPicture = true;
    // Capture info returned with each picture: program and window names, then the cursor position
    // that the test reads back as cursorX.
    CaptureInfo info{QStringLiteral("Firefox"), QStringLiteral("Plan"), 0.25, 0.5};
    QList<std::function<void()>> pending;

    // The first function always answers true. The second only queues the picture write and its
    // completion, so nothing lands on disk before answerAll.
    WindowCapturer capturer() {
        return {[] { return true; },
            [this](const QString& path, ScreenCapturer::Completion completion) {
                // The queued answer captures this, so the FakeCapturer must outlive every pending
                // answer; Fixture keeps it as a member for that reason.
                pending.append([this, path, completion] {
                    if (makesPicture) {
                        QImage image(40, 30, QImage::Format_RGB32);
                        image.fill(Qt::white);
                        image.save(path, "PNG");
                    }
                    completion(makesPicture ? std::optional(info) : std::nullopt);
                });
            }};
    }
    void answerAll() {
        // std::exchange empties pending before the answers run. An answer that queues another
        // capture therefore waits for the next call instead of changing the list being walked.
        for (const auto& answer : std::exchange(pending, {}))
            answer();
    }
};

struct Fixture {
    std::shared_ptr<FakeRecorders::MicControl> mic = std::make_shared<FakeRecorders::MicControl>();
    FakeCapturer pictures;
    AppState state;
    QList<Sound> sounds;
    // Declared after state, so the spy connects to an AppState that already exists.
    QSignalSpy errors{&state, &AppState::errorShown};

    Fixture() {
        auto& controller = state.recordingController();
        controller.recorders = FakeRecorders::recorders(mic);
        controller.recorders.micAccess = [] { return true; };
        controller.windows = pictures.capturer();
        // The processing script only marks the folder.
        TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), "touch \"$1/processed\"\n");
        state.resources().setPath(TestHome::path() + QStringLiteral("/app"));
        Sounds::setPlayer([this](Sound sound) { sounds.append(sound); });
    }
    // Clears the global player, whose lambda captures this fixture, so no later sound is appended
    // to a destroyed list.
    ~Fixture() { Sounds::setPlayer({}); }
};

QStringList itemFolders() {
    return QDir(Paths::sessions()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

Window window(quint32 id, std::optional<qint64> pid, QRect bounds, bool shown = true) {
    return {id, bounds, pid, QStringLiteral("App %1").arg(id), std::nullopt, shown};
}

void copy(const QString& text, bool secret = false) {
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(text);
    // Going by the Pins cases, text carrying this hint must never end up in text.txt.
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

TEST(ScreenCapturer, PicksTheFrontProgramsWindowNeverOurOwn) {
    const qint64 own = 100;
    const QRect big(0, 0, 400, 300);
    const auto tool = window(1, 7, QRect(0, 0, 60, 60)); // too small
    const auto editor = window(2, 7, big);
    const auto ours = window(3, own, big);
    const auto browser = window(4, 8, big);
    const auto narrow = window(5, 9, QRect(0, 0, 80, 200));
    const auto hidden = window(6, 9, big, false);
    const auto unknown = window(7, std::nullopt, big);
    struct Case {
        const char* what;
        QList<Window> windows;
        std::optional<quint32> active;
        std::optional<quint32> picked;
    };
    // From the cases: windows of 60x60 or only 80 wide, and hidden ones, never qualify. With our
    // own window in front, the first qualifying window of another program is taken. With no active
    // window, the first qualifying one in the list is taken. A window without a pid counts as its
    // own program.
    const Case cases[] = {
        {"the front program's first window that qualifies", {tool, ours, browser, editor}, 1, 2},
        {"ours in front: the first of another program", {ours, tool, browser, editor}, 3, 4},
        {"no window has the focus", {narrow, hidden, browser}, std::nullopt, 4},
        {"too narrow or hidden never", {narrow, hidden}, std::nullopt, std::nullopt},
        {"a program that sets no pid stands for itself", {browser, unknown}, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picked = ScreenCapturer::pickWindow(c.windows, c.active, own);
        EXPECT_EQ(picked ? std::optional(picked->id) : std::nullopt, c.picked);
    }
}

TEST(ScreenCapturer, MarkerGrowsWithTheImage) {
    // The radius is 18 at 700 pixels wide and about 41.1 at 2880, so it grows with width but less
    // than in proportion.
    EXPECT_NEAR(ScreenCapturer::markerRadius(2880), 41.1, 0.1);
    EXPECT_DOUBLE_EQ(ScreenCapturer::markerRadius(700), 18.0);

    QImage image(700, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The fractions 0.5 and 0.25 on a 700x400 image give pixel (350, 100). 18 pixels to the right
    // lies on the outline, and 30 pixels lies outside the marker.
    ScreenCapturer::drawCursorMarker(image, 0.5, 0.25);
    const QColor centre = image.pixelColor(350, 100);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_NEAR(centre.green(), 209, 3) << "a light fill";
    const QColor outline = image.pixelColor(350 + 18, 100);
    EXPECT_GT(outline.red(), 240);
    EXPECT_LT(outline.green(), 60) << "a strong outline";
    EXPECT_EQ(image.pixelColor(350 + 30, 100), QColor(Qt::white));
}

TEST(WindowScreenshots, AreNumberedAndRecordedWithTheRecordingTime) {
    Fixture fixture;
    fixture.state.startNote(false);
    const auto item = fixture.state.recording.item->folder;
    fixture.state.setTitle(QStringLiteral("Renamed"), *fixture.state.item(item.id));
    // Each capture takes its time from the fake microphone's clock, and stored times are rounded
    // to tenths: 12.35 becomes 12.4 and 1.04 becomes 1.0.
    for (const double time : {1.04, 2.36, 12.35}) {
        fixture.mic->time = time;
        fixture.state.captureScreen();
    }
    // Paths enter liveScreens as soon as each capture is requested, before any picture exists.
    EXPECT_EQ(fixture.state.recording.liveScreens,
        (QStringList{item.dir + "/screens/001.png", item.dir + "/screens/002.png",
            item.dir + "/screens/003.png"}));
    fixture.pictures.answerAll();

    const auto meta = SessionMeta::load(item.dir);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->title, QStringLiteral("Renamed")) << "edits made meanwhile survive";
    ASSERT_EQ(meta->screens.size(), 3);
    const auto& third = meta->screens[2];
    EXPECT_EQ(third.file, QStringLiteral("screens/003.png"));
    EXPECT_EQ(third.t, 12.4);
    EXPECT_EQ(meta->screens[0].t, 1.0);
    EXPECT_EQ(third.app, QStringLiteral("Firefox"));
    EXPECT_EQ(third.window, QStringLiteral("Plan"));
    EXPECT_EQ(third.cursorX, 0.25);
    EXPECT_EQ(third.source, QStringLiteral("live"));
    EXPECT_EQ(fixture.state.item(item.id)->meta.screens.size(), 3) << "the list is refreshed";
    EXPECT_EQ(fixture.sounds.count(Sound::tink), 3);

    // The stop keeps them, and a new recording counts from 001 again.
    fixture.state.stopNote();
    EXPECT_EQ(SessionMeta::load(item.dir)->screens.size(), 3);
    fixture.state.startNote(false);
    fixture.state.captureScreen();
    EXPECT_TRUE(fixture.state.recording.liveScreens.last().endsWith("/screens/001.png"));
}

// The capture is answered only after the first recording has stopped and a second has started. Its
// entry must still go to the first item's metadata, while the second item stays empty.
TEST(WindowScreenshots, OneFinishedAfterTheStopStillJoinsItsItem) {
    Fixture fixture;
    fixture.state.startNote(false);
    const auto first = fixture.state.recording.item->folder;
    fixture.state.captureScreen();
    fixture.state.stopNote();
    fixture.state.startNote(false); // another recording runs by then
    fixture.pictures.answerAll();

    // The stop's duration arrives once its audio is finished; neither write loses the other.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto stored = SessionMeta::load(first.dir);
            return stored && stored->duration.has_value();
        },
        5000));
    const auto meta = SessionMeta::load(first.dir);
    ASSERT_TRUE(meta.has_value());
    ASSERT_EQ(meta->screens.size(), 1);
    EXPECT_EQ(meta->screens[0].file, QStringLiteral("screens/001.png"));
    EXPECT_TRUE(SessionMeta::load(fixture.state.recording.item->folder.dir)->screens.isEmpty());
}

TEST(WindowScreenshots, FailuresWriteNothing) {
    {
        // Without a recording the capture is refused with an alert sound, and no capture is
        // queued.
        SCOPED_TRACE("no recording: a beep only");
        Fixture fixture;
        fixture.state.captureScreen();
        EXPECT_EQ(fixture.sounds, QList<Sound>{Sound::alert});
        EXPECT_TRUE(fixture.pictures.pending.isEmpty());
    }
    {
        SCOPED_TRACE("no picture made");
        Fixture fixture;
        // A completion without info records no screenshot and shows no error.
        fixture.pictures.makesPicture = false;
        fixture.state.startNote(false);
        const auto dir = fixture.state.recording.item->folder.dir;
        fixture.state.captureScreen();
        fixture.pictures.answerAll();
        EXPECT_TRUE(fixture.state.recording.liveScreens.isEmpty());
        EXPECT_TRUE(SessionMeta::load(dir)->screens.isEmpty());
        EXPECT_TRUE(fixture.errors.isEmpty());
    }
    {
        SCOPED_TRACE("no X display (Wayland, offscreen): a clear message");
        Fixture fixture;
        // WindowCapturer::standard is the real capturer here. Both the screenshot and the pin must
        // report an error, the first one with kNoDisplay, and must leave no files.
        fixture.state.recordingController().windows = WindowCapturer::standard();
        fixture.state.startNote(false);
        const auto dir = fixture.state.recording.item->folder.dir;
        // Folders are listed before the calls so that any pin folder made by mistake shows as a
        // difference.
        const auto folders = itemFolders();
        fixture.state.captureScreen();
        fixture.state.pinFrontWindow();
        ASSERT_EQ(fixture.errors.size(), 2);
        EXPECT_EQ(fixture.errors[0][0].toString(), L(kNoDisplay));
        EXPECT_TRUE(fixture.state.recording.liveScreens.isEmpty());
        EXPECT_TRUE(QDir(dir + "/screens").isEmpty());
        EXPECT_EQ(itemFolders(), folders) << "no pin folder";
    }
}

TEST(Pins, TakeTheWindowAndTheTextCopiedSinceTheLastLook) {
    struct Case {
        const char* what;
        std::optional<QString> copied;
        bool secret;
        bool picture;
        bool item;
        std::optional<QByteArray> text; // text.txt
        int screens;
    };
    // A pin makes an _inbox item only when there is a picture or newly copied text not marked
    // secret. Otherwise it ends with an alert sound and no folder.
    const Case cases[] = {
        {"copied text and a picture", QStringLiteral("Zażółć gęślą jaźń"), false, true, true,
            QByteArray("Zażółć gęślą jaźń"), 1},
        {"nothing new and no picture", std::nullopt, false, false, false, std::nullopt, 0},
        {"copied text, no picture", QStringLiteral("note"), false, false, true, QByteArray("note"),
            0},
        {"a password is never kept", QStringLiteral("hunter2"), true, true, true, std::nullopt, 1},
        {"a password and no picture leave nothing", QStringLiteral("hunter2"), true, false, false,
            std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture;
        const auto before = itemFolders();
        fixture.pictures.makesPicture = c.picture;
        if (c.copied)
            copy(*c.copied, c.secret);
        fixture.state.pinFrontWindow();
        fixture.pictures.answerAll();
        // Every pin first plays purr, whatever follows.
        EXPECT_EQ(fixture.sounds.first(), Sound::purr);

        auto folders = itemFolders();
        // Folders present before the pin are removed from the list, so only what this pin made is
        // counted.
        for (const auto& old : before)
            folders.removeAll(old);
        if (!c.item) {
            EXPECT_TRUE(folders.isEmpty());
            EXPECT_EQ(fixture.sounds.last(), Sound::alert);
            continue;
        }
        ASSERT_EQ(folders.size(), 1);
        const auto dir = Paths::sessions() + u'/' + folders[0];
        EXPECT_TRUE(folders[0].contains(QStringLiteral("_inbox")));
        const auto meta = SessionMeta::load(dir);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->kind, QStringLiteral("pin"));
        EXPECT_EQ(meta->projectId, QStringLiteral("_inbox"));
        EXPECT_EQ(meta->projectName, L(QStringLiteral("Do przypisania")));
        EXPECT_EQ(meta->audioFile, QString());
        ASSERT_EQ(meta->screens.size(), c.screens);
        if (c.screens) {
            EXPECT_EQ(meta->screens[0].file, QStringLiteral("screens/001.png"));
            EXPECT_EQ(meta->screens[0].source, QStringLiteral("added"));
            // Pinned screenshots are marked added and carry no recording time, unlike live ones.
            EXPECT_FALSE(meta->screens[0].t.has_value());
        }
        EXPECT_EQ(QFile::exists(dir + "/text.txt"), c.text.has_value());
        if (c.text) {
            // readFile takes a path relative to the test home, so the item folder is made relative
            // first.
            EXPECT_EQ(TestHome::readFile(QDir(TestHome::path()).relativeFilePath(dir)
                          + QStringLiteral("/text.txt")),
                *c.text);
        }
        // Every pin item is handed to processing, and the script's processed file must appear
        // within ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir + "/processed"); }, 10000));
    }
}

TEST(Pins, TextIsTakenOnlyOnce) {
    Fixture fixture;
    copy(QStringLiteral("once"));
    // Two pins follow one copy. Both make an item because each gets a picture, but only one of
    // them may take the copied text.
    fixture.state.pinFrontWindow();
    fixture.state.pinFrontWindow();
    fixture.pictures.answerAll();
    int withText = 0;
    for (const auto& folder : itemFolders())
        withText += QFile::exists(Paths::sessions() + u'/' + folder + "/text.txt");
    EXPECT_EQ(itemFolders().size(), 2);
    EXPECT_EQ(withText, 1);
}
