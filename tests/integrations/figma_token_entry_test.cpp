/*
 * Widget tests for the two forms of Figma token entry, FigmaConnectSheet and FigmaTokenStep. Each
 * form is built with a Connect callback and a cancel callback. TokenCheck stands in for the
 * connection. Every check records its token and suspends until answer() supplies the result, so a
 * test can inspect the busy state in between. The fixture switches the interface to Polish and
 * sets the snapshot theme, and BrowserStandIn receives the browser launches.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <QCoro/QCoroSignal>

#include "integrations/figma_api.h"
#include "integrations/views/figma_token_entry.h"
#include "look/ghost_button.h"
#include "look/link_button.h"
#include "support/browser_stand_in.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

// A QObject only so that its signal can be awaited with qCoro. Q_OBJECT here is why the generated
// moc file is included at the end.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Stands in for the connection: records each token and answers once the gate opens.
class TokenCheck {
public:
    // The lambda captures this, so TokenCheck must outlive every check it starts. As a fixture
    // member it outlives the widgets of each test.
    FigmaTokenForm::Connect connect() {
        return [this](QString token) { return check(std::move(token)); };
    }
    void answer(std::optional<QString> error) {
        // The result is stored before the signal is emitted, so the resumed check returns this
        // answer.
        m_error = std::move(error);
        emit m_gate.opened();
        // The awaiting check resumes from the event loop.
        QCoreApplication::processEvents();
    }
    // Tokens are recorded in call order, exactly as the form passed them, which is after trimming.
    QStringList tokens;

private:
    QCoro::Task<std::optional<QString>> check(QString token) {
        // The token is recorded before suspending, so a test sees it right after the click.
        tokens.append(token);
        co_await qCoro(&m_gate, &Gate::opened);
        co_return m_error;
    }
    Gate m_gate;
    // nullopt means the token was accepted.
    std::optional<QString> m_error;
};

class FigmaTokenEntry : public ::testing::Test {
protected:
    void SetUp() override { Snapshot::useTheme(); }
    // Keys reach the sheet's shortcuts only in the active window.
    static void present(QWidget& sheet) {
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    }
    // Sets the text directly. setText still emits textChanged, which is what updates the connect
    // button.
    static void type(FigmaTokenForm& form, const QString& text) {
        form.tokenField()->setText(text);
    }
    // Constructed for each test, so the expected texts are Polish. The English snapshot switches
    // inside a nested scope.
    InterfaceLanguage polish{"pl"};
    TokenCheck check;
    // Counts calls of the cancel callback. The sheet also calls it to close itself after a
    // successful check.
    int cancels = 0;
};

// Emptiness alone disables connecting, so whitespace enables the button. The check then receives "
// figd_zly\n" trimmed to "figd_zly". While the check is busy, only the connect button is disabled.
TEST_F(FigmaTokenEntry, ChecksTheTrimmedTokenAndShowsWhyItFailed) {
    FigmaConnectSheet sheet(check.connect(), [this] { ++cancels; });
    present(sheet);
    EXPECT_FALSE(sheet.connectButton()->isEnabled());
    type(sheet, QStringLiteral("  "));
    EXPECT_TRUE(sheet.connectButton()->isEnabled()) << "only an empty field disables it";

    type(sheet, QStringLiteral(" figd_zly\n"));
    QTest::mouseClick(sheet.connectButton(), Qt::LeftButton);
    EXPECT_EQ(check.tokens, QStringList{QStringLiteral("figd_zly")});
    EXPECT_TRUE(sheet.busy());
    EXPECT_EQ(sheet.connectButton()->title(), QStringLiteral("Sprawdzam…"));
    EXPECT_FALSE(sheet.connectButton()->isEnabled());
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());
    EXPECT_TRUE(sheet.tokenField()->isEnabled());

    // On failure the error is shown, the field keeps the untrimmed text and the sheet stays open.
    check.answer(QStringLiteral("Figma API: 403 Invalid token"));
    EXPECT_FALSE(sheet.busy());
    EXPECT_EQ(sheet.connectButton()->title(), QStringLiteral("Połącz"));
    EXPECT_TRUE(sheet.errorLabel()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.errorLabel()->text(), QStringLiteral("Figma API: 403 Invalid token"));
    EXPECT_EQ(sheet.tokenField()->text(), QStringLiteral(" figd_zly\n")) << "kept for correction";
    EXPECT_EQ(cancels, 0) << "the sheet stays open after a failure";

    type(sheet, QStringLiteral("figd_dobry"));
    // Return in the field starts a check, and the old error is hidden at once.
    QTest::keyClick(sheet.tokenField(), Qt::Key_Return);
    EXPECT_EQ(check.tokens.size(), 2);
    EXPECT_FALSE(sheet.errorLabel()->isVisibleTo(&sheet)) << "a new check clears the error";
    check.answer(std::nullopt);
    EXPECT_EQ(cancels, 1) << "the sheet closes itself after a successful check";
}

// In the step, Enter starts the check. Opening Figma's settings page during the check leaves it
// busy. Success does not call cancel, and only Escape does.
TEST_F(FigmaTokenEntry, TheStepLeavesOnlyByCancelAndOpensFigmasSettings) {
    BrowserStandIn browser;
    FigmaTokenStep step(check.connect(), [this] { ++cancels; });
    present(step);
    type(step, QStringLiteral("figd_dobry"));
    QTest::keyClick(step.tokenField(), Qt::Key_Enter);
    QTest::mouseClick(step.settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitForOpened(1));
    EXPECT_EQ(browser.opened(), QList<QUrl>{FigmaAPI::settingsPage()});
    EXPECT_TRUE(step.busy()) << "opening the settings changes nothing";
    check.answer(std::nullopt);
    EXPECT_FALSE(step.busy());
    EXPECT_EQ(cancels, 0) << "on success the picker takes the step's place";

    QTest::keyClick(step.tokenField(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

// xdg-open waits while the browser it started runs; leaving the step then must neither close
// the browser nor let its end reach the step.
TEST_F(FigmaTokenEntry, LeavingWhileTheBrowserRunsLeavesItOpen) {
    // The step is never shown. It is deleted while the launched browser process is still waiting.
    // The process is then released and must end normally, and cancel is never called.
    BrowserStandIn browser(BrowserStandIn::Behaviour::waits);
    auto* step = new FigmaTokenStep(check.connect(), [this] { ++cancels; });
    QTest::mouseClick(step->settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitForOpened(1));
    delete step;
    browser.release();
    EXPECT_TRUE(browser.waitForEnds(1)) << "xdg-open was killed with the step";
    EXPECT_EQ(cancels, 0);
}

// A launch failure arrives asynchronously, so the test waits for the error. isVisibleTo works even
// though the sheet was never shown.
TEST_F(FigmaTokenEntry, ABrowserThatCannotOpenIsToldUnderTheField) {
    BrowserStandIn browser(BrowserStandIn::Behaviour::fails);
    FigmaConnectSheet sheet(check.connect(), [this] { ++cancels; });
    QTest::mouseClick(sheet.settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.error().has_value(); }));
    EXPECT_EQ(sheet.error(), QStringLiteral("Nie udało się otworzyć przeglądarki."));
    EXPECT_TRUE(sheet.errorLabel()->isVisibleTo(&sheet));
}

// The sheet is deleted while its check is suspended. The late answer must not reach the callback.
TEST_F(FigmaTokenEntry, ACheckOutlivesItsSheet) {
    auto* sheet = new FigmaConnectSheet(check.connect(), [this] { ++cancels; });
    type(*sheet, QStringLiteral("figd_dobry"));
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    delete sheet;
    check.answer(std::nullopt);
    EXPECT_EQ(cancels, 0);
}

// The step is 560 wide and the sheet 480 wide. The sheet is captured empty, checking and refused,
// and the step in English. The English language lasts only for its block.
TEST_F(FigmaTokenEntry, Snapshots) {
    Snapshot::Sheet pictures;
    {
        FigmaTokenStep step(check.connect(), [] {});
        EXPECT_EQ(Snapshot::grab(&step).width(), 560);
        pictures.add(QStringLiteral("step"), &step);
    }
    FigmaConnectSheet sheet(check.connect(), [] {});
    EXPECT_EQ(Snapshot::grab(&sheet).width(), 480);
    pictures.add(QStringLiteral("sheet"), &sheet);
    type(sheet, QStringLiteral("figd_123"));
    QTest::mouseClick(sheet.connectButton(), Qt::LeftButton);
    pictures.add(QStringLiteral("sheet, checking"), &sheet);
    check.answer(QStringLiteral("Figma API: 403 Invalid token"));
    pictures.add(QStringLiteral("sheet, refused"), &sheet);
    {
        InterfaceLanguage english("en");
        FigmaTokenStep step(check.connect(), [] {});
        pictures.add(QStringLiteral("step, English"), &step);
    }
    pictures.save(QStringLiteral("figma_token_entry"));
}

} // namespace

#include "figma_token_entry_test.moc"
