#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include "appstate/app_state.h"
#include "appstate/sidebar_model.h"
#include "appstate/views/project_form.h"
#include "capture/fake_recorders.h"
#include "capture/recording_controller.h"
#include "capture/views/recording_bar.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "look/bar_button.h"
#include "look/hover_icon_button.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/project_settings_sheet.h"
#include "mainwindow/sidebar_divider.h"
#include "mainwindow/sidebar_view.h"
#include "processing/account.h"
#include "sidebar_library.h"
#include "support/interface_language.h"
#include "support/product_server.h"
#include "support/snapshot.h"

namespace {

class MainWindowSignIn : public ProductServerTest { };

TEST_F(MainWindowSignIn, SignInScreenOnlyWithoutTokenAfterOnboarding) {
    ASSERT_FALSE(MainWindow::testMode()) << "no TWF_ variable in the test environment";
    AppState state;
    Account account;
    MainWindow window(state, account);
    EXPECT_FALSE(window.showsSignIn()) << "the first-run walk-through comes first";

    state.updateConfig([](AppConfig& config) { config.onboarded = true; });
    EXPECT_TRUE(window.showsSignIn());

    storeToken(QStringLiteral("token"));
    Account signedIn;
    MainWindow content(state, signedIn);
    EXPECT_FALSE(content.showsSignIn());

    signedIn.signOut();
    EXPECT_TRUE(content.showsSignIn());
}

TEST_F(MainWindowSignIn, ARecordingStartedWhileSignedOutIsShownAndCanBeStopped) {
    Snapshot::useTheme();
    AppState state;
    state.recordingController().recorders
        = FakeRecorders::recorders(std::make_shared<FakeRecorders::MicControl>());
    state.recordingController().recorders.micAccess = [] { return true; };
    state.updateConfig([](AppConfig& config) { config.onboarded = true; });
    Account account;
    MainWindow window(state, account);
    window.show();
    ASSERT_TRUE(window.showsSignIn());
    const auto shownBars = [&window] {
        QList<RecordingBar*> shown;
        for (auto* bar : window.findChildren<RecordingBar*>()) {
            if (bar->isVisible())
                shown.append(bar);
        }
        return shown;
    };
    EXPECT_TRUE(shownBars().isEmpty());

    state.startNote(false); // the global hot key
    ASSERT_TRUE(state.recording.isRecording);
    ASSERT_EQ(shownBars().size(), 1);
    Snapshot::save(window.grab().toImage(), QStringLiteral("sign_in_while_recording"));
    QTest::mouseClick(shownBars().front()->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(state.recording.isRecording);
    EXPECT_TRUE(shownBars().isEmpty());
}

TEST(MainWindowGeometry, TheWholeFrameFitsTheScreen) {
    using Size = std::optional<QSize>;
    const QMargins none;
    const QMargins titled(1, 20, 1, 5); // a title bar above, thin edges
    struct Case {
        const char* what;
        QRect available;
        Size saved;
        QMargins frame;
        QSize expected; // without the frame
    };
    for (const auto& c :
        {
            Case{"large screen", {0, 0, 1920, 1080}, {}, titled, {1360, 860}},
            Case{"1280 x 720, no window manager", {0, 0, 1280, 720}, {}, none, {1280, 720}},
            Case{"1280 x 720 with a frame", {0, 0, 1280, 720}, {}, titled, {1278, 695}},
            Case{"1280 x 720 with a panel", {0, 27, 1280, 693}, {}, titled, {1278, 668}},
            Case{"saved size that fits", {0, 0, 1920, 1080}, QSize(1500, 900), titled, {1500, 900}},
            Case{"saved size that fits with its frame", {0, 0, 1280, 720}, QSize(1200, 690), titled,
                {1200, 690}},
            Case{"saved size that fits only without its frame", {0, 0, 1280, 720}, QSize(1280, 700),
                titled, {1278, 695}},
            Case{"saved size too tall", {0, 27, 1280, 693}, QSize(1200, 900), none, {1280, 693}},
            Case{"saved size below the minimum", {0, 0, 1920, 1080}, QSize(800, 500), titled,
                {1100, 680}},
            Case{"screen below the minimum", {0, 0, 1024, 600}, {}, titled, {1022, 575}},
        }) {
        const auto inside = MainWindow::firstGeometry(c.available, c.saved, c.frame);
        EXPECT_EQ(inside.size(), c.expected) << c.what;
        const auto framed = inside.marginsAdded(c.frame);
        EXPECT_TRUE(c.available.contains(framed)) << c.what;
        EXPECT_LE((framed.center() - c.available.center()).manhattanLength(), 2)
            << c.what << ": the frame is centred";
    }
}

class MainWindowLayout : public SidebarLibrary {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        QSettings().clear();
        SidebarLibrary::SetUp();
        window = std::make_unique<MainWindow>(*state, account);
        // As on a screen with room for the default size (the offscreen one is smaller).
        window->resize(MainWindow::defaultWindowSize);
        window->setTopBar([this](AppState&) {
            ++topBarsBuilt;
            auto* bar = new QLabel(QStringLiteral("top bar"));
            bar->setFixedHeight(52);
            return bar;
        });
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QPoint dividerCenter() const { return window->divider()->geometry().center(); }

    Account account;
    std::unique_ptr<MainWindow> window;
    int topBarsBuilt = 0;
};

TEST_F(MainWindowLayout, FreshInstallShowsSidebarAtDefaultWidthLeftOfThePage) {
    EXPECT_FALSE(window->showsSignIn());
    EXPECT_EQ(window->sidebar()->width(), 290);
    EXPECT_TRUE(window->sidebar()->isVisible());
    EXPECT_FALSE(window->showSidebarButton()->isVisible());
    // The divider's line is the pixel right of the sidebar; its hit area reaches over both.
    EXPECT_EQ(window->divider()->geometry(), QRect(290 - 4, 0, 9, window->height()));
    EXPECT_EQ(window->pageStack()->x(), 291);
    EXPECT_EQ(window->topBar()->x(), 291);
    EXPECT_EQ(window->pageStack()->y(), window->topBar()->height() + 1);
}

TEST_F(MainWindowLayout, CtrlBackslashTogglesTheSidebarAndTheStateIsRemembered) {
    QTest::keyClick(window.get(), Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_TRUE(window->sidebarHidden());
    EXPECT_FALSE(window->sidebar()->isVisible());
    EXPECT_FALSE(window->divider()->isVisible());
    EXPECT_TRUE(window->showSidebarButton()->isVisible());
    EXPECT_EQ(window->pageStack()->x(), 0) << "neither sidebar nor divider takes space";
    EXPECT_LT(window->showSidebarButton()->x(), window->topBar()->x());
    EXPECT_TRUE(QSettings().value("sidebarHidden").toBool());

    MainWindow restarted(*state, account);
    EXPECT_TRUE(restarted.sidebarHidden());

    QTest::keyClick(window.get(), Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_FALSE(window->sidebarHidden());
    EXPECT_TRUE(window->sidebar()->isVisible());
    EXPECT_EQ(window->sidebar()->width(), 290) << "the width stays while hidden";

    window->setSidebarHidden(true);
    QTest::mouseClick(window->showSidebarButton(), Qt::LeftButton);
    EXPECT_FALSE(window->sidebarHidden());
}

TEST(SidebarDividerWidth, ClampsStartPlusTranslation) {
    struct Case {
        double start, translation, expected;
    };
    for (const auto& [start, translation, expected] :
        {Case{290, 30, 320}, Case{290, -1000, 200}, Case{290, 1000, 480}, Case{200, 0, 200},
            Case{480, 0, 480}, Case{100, 5, 200}, Case{900, -10, 480}})
        EXPECT_EQ(SidebarDivider::clampedWidth(start, translation), expected)
            << start << " + " << translation;
}

TEST_F(MainWindowLayout, DraggingTheDividerResizesWithinLimitsAndAClickCollapses) {
    // The divider moves under the pointer, so events carry fixed screen positions.
    auto* divider = window->divider();
    const auto press = divider->mapToGlobal(divider->rect().center());
    const auto send = [&](QEvent::Type type, QPoint global) {
        QMouseEvent event(type, divider->mapFromGlobal(global), global, Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &event);
    };
    send(QEvent::MouseButtonPress, press);
    send(QEvent::MouseMove, press + QPoint(1, 0));
    EXPECT_FALSE(divider->isDragging()) << "under 2 pixels is no drag";
    send(QEvent::MouseMove, press - QPoint(1000, 0));
    EXPECT_TRUE(divider->isDragging());
    EXPECT_EQ(window->sidebarWidth(), 200);
    send(QEvent::MouseMove, press + QPoint(1000, 0));
    EXPECT_EQ(window->sidebarWidth(), 480);
    // Back inside the range the width follows the pointer from where it is.
    send(QEvent::MouseMove, press + QPoint(40, 0));
    EXPECT_EQ(window->sidebarWidth(), 330);
    send(QEvent::MouseButtonRelease, press + QPoint(40, 0));
    EXPECT_FALSE(divider->isDragging());
    EXPECT_FALSE(window->sidebarHidden()) << "a drag is no click";
    EXPECT_EQ(window->sidebar()->width(), 330);
    EXPECT_EQ(divider->geometry().center().x(), 330);
    EXPECT_EQ(QSettings().value("sidebarWidth").toDouble(), 330);

    QTest::mouseClick(window->divider(), Qt::LeftButton, {}, window->divider()->rect().center());
    EXPECT_TRUE(window->sidebarHidden());
}

TEST_F(MainWindowLayout, ChangingTheInterfaceLanguageRebuildsTheContent) {
    const QPointer<SidebarView> before = window->sidebar();
    EXPECT_EQ(topBarsBuilt, 1);
    state->updateConfig([](AppConfig& config) { config.trash.reset(); });
    EXPECT_EQ(window->sidebar(), before.data()) << "other changes keep every view";

    InterfaceLanguage english("en");
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(window->sidebar(), nullptr);
    EXPECT_EQ(topBarsBuilt, 2);
    EXPECT_TRUE(window->topBar()->isVisible());
}

TEST_F(MainWindowLayout, ProjectSettingsSheetStoresEachEditAndClosesWithReturn) {
    EXPECT_FALSE(window->projectSheet());
    state->editProject(QStringLiteral("alfa"));
    const QPointer<ProjectSettingsSheet> sheet = window->projectSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
    EXPECT_EQ(sheet->width(), 560);
    ASSERT_TRUE(sheet->form());
    Snapshot::save(sheet->grab().toImage(), QStringLiteral("project_settings_sheet"));

    // Each edit is in the sidebar and in config.json while the sheet is still open.
    auto* name = sheet->form()->nameField();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Alfa 2 "));
    EXPECT_EQ(window->sidebar()->model().indexOf(QStringLiteral("p:alfa")).data().toString(),
        QStringLiteral("Alfa 2"));
    EXPECT_TRUE(FileIO::readBytes(Paths::config())->contains("\"Alfa 2\""))
        << "stored without the trailing space";

    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_FALSE(state->editing.project);
    EXPECT_EQ(state->project(QStringLiteral("alfa"))->name, QStringLiteral("Alfa 2"));
}

// A topic just added ("+" beside "Tematy") opens its sheet with the name "Nowy temat" selected in
// the field that has the keyboard: typing names it.
TEST_F(MainWindowLayout, ANewTopicIsNamedByTypingOverItsName) {
    state->addProject();
    const QPointer<ProjectSettingsSheet> sheet = window->projectSheet();
    ASSERT_TRUE(sheet && sheet->form());
    const auto topic = sheet->projectId();
    auto* name = sheet->form()->nameField();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }, 20000));
    EXPECT_EQ(name->selectedText(), QStringLiteral("Nowy temat"));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Remont kuchni"));
    EXPECT_EQ(state->project(topic)->name, QStringLiteral("Remont kuchni"));
    sheet->accept();
}

// The editor is shown whole, without a scroll bar, while the window has room for it.
TEST_F(MainWindowLayout, ProjectSettingsSheetFitsItsEditorWhereTheWindowHasRoom) {
    const auto scrolls = [](ProjectSettingsSheet& sheet) {
        const auto* scroll = sheet.findChild<QScrollArea*>();
        return scroll->verticalScrollBar()->maximum() > 0;
    };
    Snapshot::Sheet pictures;
    for (const char* language : {"pl", "en"}) {
        state->updateConfig(
            [&](AppConfig& config) { config.uiLanguage = QString::fromLatin1(language); });
        for (const auto size : {MainWindow::defaultWindowSize, MainWindow::minimumWindowSize}) {
            window->resize(size);
            for (const auto mode : {AIMode::claude, AIMode::off}) {
                state->setAIMode(mode, QStringLiteral("alfa"));
                ProjectSettingsSheet sheet(
                    *state, {.projectId = QStringLiteral("alfa")}, window.get());
                sheet.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
                EXPECT_FALSE(scrolls(sheet)) << language << " " << size.height();
                EXPECT_LE(sheet.height(), window->height()) << language;
                if (mode == AIMode::claude && size == MainWindow::minimumWindowSize)
                    pictures.add(QStringLiteral("topic settings (%1)").arg(language), &sheet);
            }
        }
    }
    state->updateConfig([](AppConfig& config) { config.uiLanguage.reset(); });
    // A window too low for it keeps the sheet inside and scrolls the editor.
    QWidget low;
    low.resize(600, 300);
    ProjectSettingsSheet sheet(*state, {.projectId = QStringLiteral("alfa")}, &low);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_LE(sheet.height(), low.height());
    EXPECT_TRUE(scrolls(sheet));
    pictures.save(QStringLiteral("project_settings_sheet_fit"));
}

// A mode chosen in the open sheet sizes it as it opens in that mode: the longer explanation
// of Claude's mode is shown whole, without a scroll bar, where the window has room.
TEST_F(MainWindowLayout, ProjectSettingsSheetFollowsTheAIModeChosenInIt) {
    const auto openSheet = [&](const QString& topic) {
        state->editProject(topic);
        auto* sheet = window->projectSheet();
        EXPECT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
        return sheet;
    };
    const auto scrolls = [](const ProjectSettingsSheet& sheet) {
        return sheet.findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0;
    };
    const auto newTopic = state->createProject(QString());
    for (const auto size : {QSize(1280, 720), QSize(1600, 1000)}) {
        window->resize(size);
        for (const auto& topic : {QStringLiteral("alfa"), newTopic}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(topic).arg(size.height()).toStdString());
            std::map<AIMode, int> heightWhenOpened;
            for (const auto mode : {AIMode::claude, AIMode::off}) {
                state->setAIMode(mode, topic);
                auto* opened = openSheet(topic);
                heightWhenOpened[mode] = opened->height();
                EXPECT_FALSE(scrolls(*opened));
                opened->reject();
            }
            auto* sheet = openSheet(topic);
            for (const auto mode : {AIMode::claude, AIMode::off, AIMode::claude}) {
                QTest::mouseClick(sheet->form()->aiModeSegment(mode), Qt::LeftButton);
                ASSERT_EQ(state->project(topic)->aiMode, mode);
                EXPECT_FALSE(scrolls(*sheet)) << int(mode);
                EXPECT_EQ(sheet->height(), heightWhenOpened[mode]) << int(mode);
            }
            sheet->reject();
        }
    }
}

TEST_F(MainWindowLayout, ProjectSettingsSheetOfAMissingTopicOnlyCloses) {
    state->editProject(QStringLiteral("gamma"));
    ASSERT_TRUE(window->projectSheet());
    state->trashProject(QStringLiteral("gamma"));
    ASSERT_TRUE(window->projectSheet());
    EXPECT_FALSE(window->projectSheet()->form()) << "the editor goes with its topic";
    window->projectSheet()->accept();
    EXPECT_FALSE(state->editing.project);

    state->editProject(QStringLiteral("no-such-topic"));
    ASSERT_TRUE(window->projectSheet());
    EXPECT_FALSE(window->projectSheet()->form());
    // Asking for another topic replaces the sheet.
    state->editProject(QStringLiteral("beta"));
    EXPECT_EQ(window->projectSheet()->projectId(), QStringLiteral("beta"));
    EXPECT_TRUE(window->projectSheet()->form());
    window->projectSheet()->reject();
    EXPECT_FALSE(state->editing.project);
}

TEST_F(MainWindowLayout, Snapshots) {
    state->setNav(Nav::project(QStringLiteral("alfa")));
    Snapshot::save(window->grab().toImage(), QStringLiteral("main_window"));
    window->setSidebarHidden(true);
    Snapshot::save(window->grab().toImage(), QStringLiteral("main_window_sidebar_hidden"));
    window->setSidebarHidden(false);

    InterfaceLanguage english("en");
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    Snapshot::save(window->grab().toImage(), QStringLiteral("main_window_english"));
}

} // namespace
