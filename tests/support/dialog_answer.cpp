/*
 * Answers a modal dialog as a user would, with xdotool keys and clicks, driven by a timer that
 * calls act every kTickMs. act first waits for a modal widget other than m_over. Once that dialog
 * is the active window, it performs the answer; a typed name that expects completion moves to
 * Step::typed and presses Return once a popup opens. Each step gets kPatience ticks, restarted on
 * progress, before giveUp records the failure, stops the timer and closes the dialog. answered and
 * waitForAnswer report the outcome.
 */
#include "support/dialog_answer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include "support/test_desktop.h"
#include "support/xdotool.h"

namespace {

constexpr int kTickMs = 20;
// Ticks of the timer (far longer than kTickMs on a busy machine) a step waits before it is
// given up.
constexpr int kPatience = TestDesktop::patienceMs / kTickMs;

} // namespace

DialogAnswer::DialogAnswer(Answer answer, const QWidget* over)
    : m_answer(answer)
    , m_over(over) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { act(); });
    m_timer.start(kTickMs);
}

bool DialogAnswer::answered() const {
    // Answered only without a failure and once the dialog found, if any, is no longer visible.
    return m_step == Step::answered && m_failure.empty() && (!m_dialog || !m_dialog->isVisible());
}

bool DialogAnswer::waitForAnswer() const {
    // No bound of its own: every step ends within its patience.
    while (!answered() && m_failure.empty())
        QTest::qWait(kTickMs);
    return answered();
}

void DialogAnswer::act() {
    if (!m_failure.empty() || answered())
        return;
    // Ticks count from the last progress, so kPatience bounds each step separately.
    if (++m_ticks == kPatience) {
        giveUp(!m_dialog                  ? "no dialog opened"
                : m_step == Step::waiting ? "the dialog never took the keyboard or showed the entry"
                : m_step == Step::typed   ? "no completion list opened for the name typed"
                                          : "the dialog stayed open once answered");
        return;
    }
    if (!m_dialog) {
        auto* modal = QApplication::activeModalWidget();
        // The window the dialog opens over is not the dialog.
        if (!modal || modal == m_over)
            return;
        m_dialog = modal;
        m_ticks = 0;
    }
    switch (m_step) {
    case Step::waiting:
        // answer() returns false only while a double-click target is not yet listed, so the same
        // step is tried again on the next tick.
        if (QApplication::activeWindow() == m_dialog && answer())
            m_ticks = 0;
        return;
    case Step::typed:
        // Return is pressed only once the completion popup is showing.
        if (!QApplication::activePopupWidget())
            return;
        m_ticks = 0;
        m_step = Step::answered;
        Xdotool::key("Return");
        return;
    case Step::answered:
        return;
    }
}

bool DialogAnswer::answer() {
    const auto text = QString::fromUtf8(m_answer.text);
    switch (m_answer.way) {
    case Answer::Way::key:
        m_step = Step::answered;
        Xdotool::key(m_answer.text);
        return true;
    case Answer::Way::cancel: {
        auto* buttons = m_dialog->findChild<QDialogButtonBox*>();
        auto* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        if (!cancel) {
            // Returning true ends the attempts; the failure is already recorded and the timer
            // stopped.
            giveUp("the dialog has no Cancel button");
            return true;
        }
        m_step = Step::answered;
        Xdotool::click(*cancel);
        return true;
    }
    case Answer::Way::typedName:
    case Answer::Way::typedNewName:
        // typedName waits for a completion list before Return; typedNewName presses Return at
        // once.
        m_step = m_answer.way == Answer::Way::typedName ? Step::typed : Step::answered;
        // Over the name a save panel proposes.
        Xdotool::key("ctrl+a");
        Xdotool::run({QStringLiteral("type"), text});
        if (m_step == Step::answered)
            Xdotool::key("Return");
        return true;
    case Answer::Way::doubleClicked:
        // Once the panel has read its folder.
        for (auto* view : m_dialog->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || !view->model())
                continue;
            const auto* model = view->model();
            // Rows under the view's root index are matched by the exact display text of column 0.
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const auto entry = model->index(row, 0, view->rootIndex());
                if (entry.data().toString() != text)
                    continue;
                m_step = Step::answered;
                Xdotool::doubleClick(*view->viewport(), view->visualRect(entry).center());
                return true;
            }
        }
        // No matching entry yet; the step stays at waiting and the search runs again on the next
        // tick.
        return false;
    }
    return false;
}

void DialogAnswer::giveUp(const char* what) {
    m_failure = what;
    m_timer.stop();
    // Closing the dialog keeps the test from being left blocked under a modal.
    if (m_dialog)
        m_dialog->close();
}
