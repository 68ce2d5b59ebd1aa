#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include <QDir>
#include <QProcess>
#include <QTest>

#include "library/file_io.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "platform/x11_windows.h"
#include "support/app_process.h"
#include "support/library_fixture.h"
#include "support/test_desktop.h"
#include "support/test_home.h"
#include "support/xdotool.h"

using namespace LibraryFixture;

namespace {

// The windows of the application that the display shows.
QList<quint32> shownWindows(const RunningApp& app) {
    QList<quint32> shown;
    for (const auto& window : X11Windows::frontToBack()) {
        if (window.shown && window.pid == app.process.processId())
            shown.append(window.id);
    }
    return shown;
}

// The window of the application that typing reaches; absent when typing reaches no window of
// it.
std::optional<quint32> windowWithTheKeyboard(const RunningApp& app) {
    const auto focus = X11Windows::inputFocus();
    const auto holding = focus ? X11Windows::programWindowHolding(*focus) : std::nullopt;
    if (holding && shownWindows(app).contains(*holding))
        return holding;
    return std::nullopt;
}

bool type(const QString& text) {
    return Xdotool::run(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// The item made by the import, once it is processed: its folder.
std::optional<QString> processedItem() {
    const auto items = QDir(Paths::sessions()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (items.size() != 1)
        return std::nullopt;
    const auto dir = Paths::sessions() + u'/' + items.first();
    return FileIO::readBytes(dir + QStringLiteral("/status")) == "done" ? std::optional(dir)
                                                                        : std::nullopt;
}

// A description being typed when its item's folder is moved away: its save fails, the message
// says so and is dismissed, and the application is quit with the description still unsaved, as
// a logout does (SIGTERM) or as the user does (Ctrl+Q). It ends without waiting on anyone: no
// message shows, no click is needed, and the failed save goes to the log with its reason.
TEST(QuittingWithASaveFailing, EndsWithoutAMessageAndLogsTheSave) {
    const TestDesktop::WindowManager manager;
    ASSERT_TRUE(manager.running());
    auto alfa = project("alfa", "Alfa");
    alfa.aiMode = AIMode::off; // processing marks a file done at once
    auto config = configWith({alfa});
    config.onboarded = true;
    writeConfig(config);
    const auto material = TestHome::writeFile("in/oferta.md", "Oferta na okna.");
    const struct {
        const char* name;
        std::function<void(RunningApp&)> quit;
    } cases[] = {
        {"SIGTERM", [](RunningApp& app) { app.terminate(); }},
        {"Ctrl+Q", [](RunningApp&) { ASSERT_TRUE(Xdotool::key("ctrl+q")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Paths::sessions()).removeRecursively();
        QDir(TestHome::path() + "/moved").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(TestHome::path() + "/moved"));

        // The import opens the new item with its description field ready for typing.
        RunningApp app({{"TWF_IMPORT", material + "|alfa"}});
        std::optional<QString> item;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (item = processedItem()) && windowWithTheKeyboard(app); }, 60000));
        const auto window = *windowWithTheKeyboard(app);
        ASSERT_TRUE(type("Opis"));
        const auto described = [&] {
            const auto meta = SessionMeta::load(*item);
            return meta && meta->userNote == "Opis";
        };
        ASSERT_TRUE(QTest::qWaitFor(described, TestDesktop::patienceMs)) << "the field saves";

        const auto moved = TestHome::path() + "/moved/" + QDir(*item).dirName();
        ASSERT_TRUE(QDir().rename(*item, moved));
        ASSERT_TRUE(type(" dalej"));
        std::optional<quint32> message;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                message = windowWithTheKeyboard(app);
                return message && *message != window;
            },
            TestDesktop::patienceMs))
            << "the failed save is told";
        ASSERT_TRUE(Xdotool::key("Return"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return windowWithTheKeyboard(app) == window; }, TestDesktop::patienceMs))
            << "one message for the failed save, dismissed at once";

        const auto before = shownWindows(app);
        c.quit(app);
        QList<quint32> added;
        const bool over = QTest::qWaitFor(
            [&] {
                for (const auto shown : shownWindows(app)) {
                    if (!before.contains(shown))
                        added.append(shown);
                }
                return app.process.state() == QProcess::NotRunning || !added.isEmpty();
            },
            60000);
        if (!added.isEmpty()) {
            ADD_FAILURE() << "a window shows as it quits, waiting to be answered";
            app.process.kill();
            app.process.waitForFinished();
            continue;
        }
        ASSERT_TRUE(over) << "still running after a minute";
        ASSERT_TRUE(app.ended());
        const auto log = QString::fromUtf8(app.process.readAllStandardError());
        const auto record = *item + "/session.json";
        EXPECT_TRUE(log.contains(record + " (" + FileIO::WriteError{record, ENOENT}.description()))
            << "the failed save with its reason: " << log.toStdString();
    }
}

} // namespace
