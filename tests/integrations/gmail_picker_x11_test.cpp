/*
 * Sends real key and mouse events through xdotool to a Gmail picker sheet presented over a main
 * window, for each combination of window manager present or absent and interface language Polish
 * or English. SetUp writes a config with one group, creates the state and a picker with one
 * message ticked, shows the window, presents the sheet and waits until it is active. The tests
 * open the sheet's target list with a click and check that Escape and Return act on the open list
 * alone, leaving the sheet open with the keyboard focus, before the same key acts on the sheet
 * itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "integrations/gmail_picker.h"
#include "integrations/views/gmail_picker_sheet.h"
#include "look/keyboard_hand_back.h"
#include "look/sheet_dialog.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

using namespace LibraryFixture;

namespace {

// The Gmail picker over the main window, a message ticked, with or without a window manager, in
// Polish or English. The keys go to it from the keyboard.
class GmailPickerKeys : public ::testing::TestWithParam<std::tuple<bool, const char*>> {
protected:
    void SetUp() override {
        // The first parameter chooses whether a window manager runs for this test.
        if (std::get<0>(GetParam())) {
            manager.emplace();
            ASSERT_TRUE(manager->running()) << "openbox is installed by scripts/setup";
        }
        auto config = configWith({project(QStringLiteral("p"), QStringLiteral("Sklep"),
            {group(QStringLiteral("g-1"), QStringLiteral("Oferty"))})});
        // The language goes into the config before the AppState is built, so the state starts in
        // it.
        config.uiLanguage = QString::fromLatin1(std::get<1>(GetParam()));
        writeConfig(config);
        state = std::make_unique<AppState>();
        picker = GmailPicker::create(*state, QStringLiteral("p"));
        // A message ticked without any search gives the sheet one selection for Return to pin.
        picker->setTicked(QStringLiteral("m1"), true);
        window.setGeometry(300, 180, 1000, 640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestDesktop::patienceMs));
        // The factory receives the dialog's close function; the face's close callback counts each
        // close and then forwards it, so tests can tell a closed sheet from a closed list.
        SheetDialog::present(sheet, &window, [this](std::function<void()> close) {
            face = new GmailPickerFace(*state, picker, [this, close] {
                ++closes;
                close();
            });
            return face;
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs));
    }

    // The QPointer is null once the sheet has closed itself, and deleting a null pointer does
    // nothing.
    void TearDown() override { delete sheet; }

    // Opens the target list with a click.
    void openTargets() {
        // The click goes through the X server as a real mouse event, and the popup view being
        // visible shows the list is open.
        auto* target = face->targetPicker();
        ASSERT_TRUE(Xdotool::click(*target));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return target->view()->isVisible(); }, TestDesktop::patienceMs));
    }

    void expectTheListClosedAndTheSheetOpenWithTheKeyboard() {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !face->targetPicker()->view()->isVisible(); }, TestDesktop::patienceMs));
        ASSERT_TRUE(sheet);
        // Both Qt's active window and the X server's focused window must be the sheet, or keys
        // sent by xdotool would go elsewhere.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return QApplication::activeWindow() == sheet
                    && Xdotool::focusedWindow() == sheet->winId();
            },
            TestDesktop::patienceMs));
        EXPECT_EQ(closes, 0);
    }

    // Back to following the system after the test.
    const InterfaceLanguage language{std::get<1>(GetParam())};
    std::optional<TestDesktop::WindowManager> manager;
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    std::unique_ptr<AppState> state;
    std::shared_ptr<GmailPicker> picker;
    QMainWindow window;
    // A QPointer, so closing the sheet is seen as it becoming null.
    QPointer<SheetDialog> sheet;
    GmailPickerFace* face = nullptr;
    int closes = 0;
};

// Escape closes the open target list alone; the next one closes the sheet.
TEST_P(GmailPickerKeys, EscapeInTheTargetListClosesTheListThenTheSheet) {
    openTargets();
    ASSERT_TRUE(Xdotool::key("Escape"));
    expectTheListClosedAndTheSheetOpenWithTheKeyboard();

    // With the list closed, the same key now closes the sheet through the face's callback.
    ASSERT_TRUE(Xdotool::key("Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet; }, TestDesktop::patienceMs));
    EXPECT_EQ(closes, 1);
}

// Return in the open target list chooses the target and pins nothing; out of the list it pins.
TEST_P(GmailPickerKeys, ReturnInTheTargetListChoosesTheTargetAndPinsNothing) {
    QSignalSpy pinned(picker.get(), &GmailPicker::pinned);
    openTargets();
    // Down moves from the topic to the first group, g-1, in the open list.
    ASSERT_TRUE(Xdotool::key("Down"));
    ASSERT_TRUE(Xdotool::key("Return"));
    expectTheListClosedAndTheSheetOpenWithTheKeyboard();
    EXPECT_EQ(picker->groupId(), QStringLiteral("g-1"));
    EXPECT_FALSE(picker->importing());
    EXPECT_EQ(pinned.count(), 0);

    // With the list closed, Return pins the ticked message.
    ASSERT_TRUE(Xdotool::key("Return"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pinned.count() == 1; }, TestDesktop::patienceMs));
}

// Four instances, each named after its window-manager case and language, e.g. NoWindowManager_en.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, GmailPickerKeys,
    ::testing::Combine(::testing::Bool(), ::testing::Values("pl", "en")), [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Openbox" : "NoWindowManager") + "_"
            + std::get<1>(info.param);
    });

} // namespace
