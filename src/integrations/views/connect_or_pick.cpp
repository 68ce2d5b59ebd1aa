#include "integrations/views/connect_or_pick.h"

#include <QVBoxLayout>

#include "appstate/app_state.h"

ConnectOrPick::ConnectOrPick(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(&state, &AppState::accountsChanged, this, [this] {
        if (m_faces.connected)
            showFace();
    });
}

void ConnectOrPick::start(Faces faces) {
    m_faces = std::move(faces);
    showFace();
}

void ConnectOrPick::showFace() {
    const bool connected = m_faces.connected();
    if (m_shown && connected == m_showsPicker)
        return;
    if (auto* gone = std::exchange(m_shown, nullptr)) {
        m_layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_showsPicker = connected;
    m_shown = connected ? m_faces.makePicker() : m_faces.makeConnectStep();
    m_layout->addWidget(m_shown);
    setFocusProxy(m_shown);
    if (isVisible())
        m_shown->setFocus();
}
