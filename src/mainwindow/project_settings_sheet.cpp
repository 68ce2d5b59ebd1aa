#include "mainwindow/project_settings_sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/views/project_form.h"
#include "library/localization.h"
#include "look/sheet_frame.h"

ProjectSettingsSheet::ProjectSettingsSheet(
    AppState& state, const QString& projectId, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_projectId(projectId) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L(QStringLiteral("Ustawienia tematu")));
    setFixedSize(560, 420);
    SheetFrame::apply(*this);

    auto* layout = new QVBoxLayout(this);
    // The border stays clear of the scrolling editor.
    layout->setContentsMargins(
        SheetFrame::edge, SheetFrame::edge, SheetFrame::edge, SheetFrame::edge);
    layout->setSpacing(0);
    // The editor may be taller than the sheet.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (m_state.project(projectId)) {
        m_form = new ProjectForm(state, projectId);
        m_form->setContentsMargins(20, 20, 20, 20);
        scroll->setWidget(m_form);
    }
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->addStretch();
    auto* doneButton = new QPushButton(L(QStringLiteral("Gotowe")));
    doneButton->setDefault(true);
    connect(doneButton, &QPushButton::clicked, this, &ProjectSettingsSheet::accept);
    buttons->addWidget(doneButton);
    layout->addLayout(buttons);

    connect(&m_state, &AppState::configChanged, this, &ProjectSettingsSheet::followConfig);
}

ProjectForm* ProjectSettingsSheet::form() const {
    return m_form;
}

void ProjectSettingsSheet::followConfig() {
    if (m_form && !m_state.project(m_projectId))
        delete m_form;
}

void ProjectSettingsSheet::done(int result) {
    if (m_state.editing.projectId == m_projectId)
        m_state.stopEditingProject();
    QDialog::done(result);
}
