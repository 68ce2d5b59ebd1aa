#include "support/dialog_answer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "support/xdotool.h"

namespace {

// Ticks of the timer (20 ms each, far longer on a busy machine) a step waits before it is given
// up.
constexpr int kPatience = 1500;

} // namespace

DialogAnswer::DialogAnswer(Answer answer, const QWidget* over)
    : m_answer(answer)
    , m_over(over) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { act(); });
    m_timer.start(20);
}

bool DialogAnswer::answered() const {
    return m_step == Step::answered && m_failure.empty() && (!m_dialog || !m_dialog->isVisible());
}

void DialogAnswer::act() {
    if (!m_failure.empty() || answered())
        return;
    if (!m_dialog) {
        auto* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_over)
            return;
        m_dialog = modal;
    }
    if (++m_ticks == kPatience) {
        giveUp(*m_dialog,
            m_step == Step::waiting     ? "the dialog never took the keyboard"
                : m_step == Step::typed ? "no completion list opened for the name typed"
                                        : "the dialog stayed open once answered");
        return;
    }
    switch (m_step) {
    case Step::waiting:
        if (QApplication::activeWindow() != m_dialog)
            return;
        m_ticks = 0;
        if (m_answer.way == Answer::Way::typedName) {
            m_step = Step::typed;
            // Over the name a save panel proposes.
            Xdotool::key("ctrl+a");
            Xdotool::run({QStringLiteral("type"), QString::fromUtf8(m_answer.text)});
            return;
        }
        m_step = Step::answered;
        if (m_answer.way == Answer::Way::key) {
            Xdotool::key(m_answer.text);
            return;
        }
        if (auto* buttons = m_dialog->findChild<QDialogButtonBox*>();
            auto* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr) {
            Xdotool::click(cancel->mapToGlobal(cancel->rect().center()));
            return;
        }
        giveUp(*m_dialog, "the dialog has no Cancel button");
        return;
    case Step::typed:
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

void DialogAnswer::giveUp(QWidget& dialog, const char* what) {
    m_failure = what;
    m_timer.stop();
    dialog.close();
}
