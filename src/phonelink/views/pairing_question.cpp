#include "phonelink/views/pairing_question.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "library/localization.h"
#include "look/keyboard_loan.h"
#include "look/plain_text.h"
#include "look/sheet_frame.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"
#include "platform/x11_windows.h"

namespace {

// The keys that press a focused button, or the default one.
bool pressesButton(const QEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)
        return false;
    switch (static_cast<const QKeyEvent&>(event).key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        return true;
    default:
        return false;
    }
}

} // namespace

PairingQuestion::PairingQuestion(const QString& device, const QString& peerAddress, QWidget* parent)
    : QDialog(parent)
    , m_asking(device + QStringLiteral(" (") + peerAddress + u')') {
    setWindowTitle(QStringLiteral("Vessamoor"));
    SheetFrame::apply(*this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 20);
    row->setSpacing(16);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(new VessamoorMark(28), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    // The name comes from the phone: plain text, next to the address it came from.
    m_question = plainLabel({}, Theme::text(15, Theme::Weight::semibold), Theme::ink(), true);
    m_explanation = plainLabel({}, Theme::text(13), Theme::inkSoft(), true);
    for (auto* label : {m_question, m_explanation}) {
        label->setFixedWidth(380);
        column->addWidget(label);
    }
    column->addSpacing(12);

    // The question takes the keyboard from the program the user is typing in, so "Zezwól" takes
    // only a click: no underlined letter, and no focus for a key to press it through.
    m_allow = new QPushButton;
    m_allow->setFocusPolicy(Qt::NoFocus);
    m_allow->setEnabled(false);
    m_refuse = new QPushButton;
    showTexts();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    for (auto* button : {m_allow, m_refuse}) {
        button->setAutoDefault(false);
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    row->addLayout(column);
    connect(m_allow, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_refuse, &QPushButton::clicked, this, &QDialog::reject);

    m_onScreen.setSingleShot(true);
    m_onScreen.setTimerType(Qt::PreciseTimer);
    m_onScreen.setInterval(hold);
    connect(&m_onScreen, &QTimer::timeout, m_allow, [this] { m_allow->setEnabled(true); });
}

void PairingQuestion::showTexts() {
    m_question->setText(L(QStringLiteral("Połączyć „{}” z Vessamoor?"), {m_asking}));
    m_explanation->setText(L(QStringLiteral(
        "Nagrania z tego telefonu będą trafiać na ten komputer przez sieć Wi-Fi (bez chmury).")));
    m_allow->setText(L(QStringLiteral("Zezwól")));
    m_refuse->setText(L(QStringLiteral("Odrzuć")));
}

bool PairingQuestion::hasBeenSeen() const {
    return m_allow->isEnabled();
}

bool PairingQuestion::takesKeys() const {
    return m_keyboardSince && std::chrono::steady_clock::now() - *m_keyboardSince >= hold;
}

void PairingQuestion::setVisible(bool visible) {
    // Before the window goes: gone with the keyboard, it would leave it to no window.
    if (!visible && isVisible())
        KeyboardLoan::shared().giveBack(*this);
    QDialog::setVisible(visible);
}

bool PairingQuestion::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // On screen once the system exposes the window, which may be later, or not at all while
        // the window is minimised. Installing the filter again changes nothing.
        if (auto* window = windowHandle())
            window->installEventFilter(this);
        followExposure();
        break;
    case QEvent::Hide:
        followExposure();
        break;
    case QEvent::WindowActivate:
        if (!m_keyboardSince)
            m_keyboardSince = std::chrono::steady_clock::now();
        break;
    case QEvent::WindowDeactivate:
        // A keyboard grab (the manager's window menu, its key bindings) takes the keys for a while
        // and leaves the focus here: the question has had the keyboard all along.
        if (!stillHasInputFocus())
            m_keyboardSince.reset();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

bool PairingQuestion::stillHasInputFocus() const {
    const auto focus = X11Windows::inputFocus();
    return focus && *focus && windowHandle() && windowHandle()->handle()
        && *focus == windowHandle()->winId();
}

void PairingQuestion::closeEvent(QCloseEvent* event) {
    // The manager's close comes from a key as often as from a click, and says which of them
    // nowhere: it answers as Escape does. Closed by the application, the question just goes.
    if (event->spontaneous() && !takesKeys()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool PairingQuestion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        followExposure();
    // A focused button would be pressed by them: they answer nothing.
    return watched != windowHandle() && pressesButton(*event);
}

void PairingQuestion::followExposure() {
    const bool onScreen = isVisible() && windowHandle() && windowHandle()->isExposed();
    if (!onScreen) {
        m_onScreen.stop();
        m_allow->setEnabled(false);
    } else if (!m_allow->isEnabled() && !m_onScreen.isActive()) {
        m_onScreen.start();
    }
}

void PairingQuestion::keyPressEvent(QKeyEvent* event) {
    // Only Escape pressed anew while the question has the keyboard answers it, with a no; anything
    // else (Return, Enter, a shortcut or a word typed for another program) answers nothing.
    event->accept();
    if (isPressedAnew(*event) && takesKeys() && event->matches(QKeySequence::Cancel))
        reject();
}

void PairingQuestion::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    m_lastKeyUp = KeyUp{event->key(), event->timestamp()};
}

bool PairingQuestion::isPressedAnew(const QKeyEvent& event) const {
    // A held key repeats as a release and a press at the same moment, which the toolkit marks
    // as repeated only when both have arrived by the time it reads the release.
    const bool repeatsRelease
        = m_lastKeyUp && m_lastKeyUp->key == event.key() && m_lastKeyUp->time == event.timestamp();
    return !event.isAutoRepeat() && !repeatsRelease;
}
