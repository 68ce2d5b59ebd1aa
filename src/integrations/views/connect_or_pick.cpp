/*
 * Keeps one face in a fixed-size layout and swaps it between the connect step and the picker
 * according to the `connected` test. After start stores the faces, a change of accounts rebuilds
 * only when that test changes its answer, while a change of language rebuilds the current face in
 * place. Text the user had changed is carried into the new face by field position.
 */
#include "integrations/views/connect_or_pick.h"

#include <algorithm>

#include <QLineEdit>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/language_changes.h"

ConnectOrPick::ConnectOrPick(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The widget takes exactly the size of the face it shows, so it resizes at each swap.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(&state, &AppState::accountsChanged, this, [this] {
        // Before start has run the faces are empty, so signals that come earlier are ignored.
        if (m_faces.connected)
            showFace();
    });
    LanguageChanges::follow(state, this, [this] {
        if (m_faces.connected)
            showFace(true);
    });
}

void ConnectOrPick::start(Faces faces) {
    m_faces = std::move(faces);
    showFace();
}

void ConnectOrPick::showFace(bool again) {
    const bool connected = m_faces.connected();
    // `again` holds only when the same kind of face is already on screen; for a swap between kinds
    // it is cleared, so typed text is not carried across.
    again = again && m_shown && connected == m_showsPicker;
    // Nothing to do when the right kind of face is shown and no rebuild was asked for.
    if (m_shown && connected == m_showsPicker && !again)
        return;
    QList<QLineEdit*> typed;
    if (auto* gone = std::exchange(m_shown, nullptr)) {
        if (again)
            typed = gone->findChildren<QLineEdit*>();
        m_layout->removeWidget(gone);
        gone->hide();
        // Deleted later, since the change may come from inside one of the old face's own handlers.
        gone->deleteLater();
    }
    m_showsPicker = connected;
    m_shown = connected ? m_faces.makePicker(again) : m_faces.makeConnectStep(again);
    // The same face has the same fields, in the same order.
    const auto fields = m_shown->findChildren<QLineEdit*>();
    // Fields are paired by index; for example, with three old fields and two new ones only the
    // first two are copied, and only those the user edited.
    for (qsizetype i = 0; i < std::min(typed.size(), fields.size()); ++i) {
        if (typed[i]->isModified()) {
            fields[i]->setText(typed[i]->text());
            fields[i]->setModified(true);
        }
    }
    m_layout->addWidget(m_shown);
    // Focus given to this widget goes to the current face.
    setFocusProxy(m_shown);
    if (isVisible())
        m_shown->setFocus();
}
