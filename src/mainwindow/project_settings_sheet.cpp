#include "mainwindow/project_settings_sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/language_changes.h"
#include "appstate/views/project_form.h"
#include "library/localization.h"
#include "look/settled_layout.h"
#include "look/sheet_frame.h"

namespace {

constexpr int kWidth = 560;
constexpr int kMinimumHeight = 200;
// Kept free above and below the sheet inside the window.
constexpr int kRoomMargin = 20;

} // namespace

ProjectSettingsSheet::ProjectSettingsSheet(
    AppState& state, const ProjectSheetRequest& request, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_projectId(request.projectId) {
    setWindowModality(Qt::WindowModal);
    SheetFrame::apply(*this);
    auto* layout = new QVBoxLayout(this);
    // The border stays clear of the scrolling editor.
    layout->setContentsMargins(
        SheetFrame::edge, SheetFrame::edge, SheetFrame::edge, SheetFrame::edge);
    layout->setSpacing(0);
    build(request.justAdded);

    connect(&m_state, &AppState::configChanged, this, &ProjectSettingsSheet::followConfig);
    // Every edit is stored already: the editor is built again in the new language.
    LanguageChanges::follow(m_state, this, [this] {
        build(false);
        fitHeight();
    });
    fitHeight();
}

void ProjectSettingsSheet::build(bool justAdded) {
    setWindowTitle(L(QStringLiteral("Ustawienia tematu")));
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (auto* built = column->takeAt(0)) {
        delete built->widget();
        delete built;
    }
    // The editor may be taller than the sheet.
    auto* scroll = new QScrollArea;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A click on a button of the editor leaves the keyboard in the field that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    if (m_state.project(m_projectId)) {
        m_form = new ProjectForm(m_state, m_projectId);
        m_form->setContentsMargins(20, 20, 20, 20);
        scroll->setWidget(m_form);
    }
    column->addWidget(scroll, 1);

    // In the sheet from the start: a default button finds its dialog when it is placed.
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(12, 12, 12, 12);
    row->addStretch();
    auto* doneButton = new QPushButton(L(QStringLiteral("Gotowe")));
    doneButton->setDefault(true);
    connect(doneButton, &QPushButton::clicked, this, &ProjectSettingsSheet::accept);
    row->addWidget(doneButton);
    column->addWidget(buttons);
    // A topic just added is named by typing over "Nowy temat". Any other opens on "Gotowe": left
    // to itself the keyboard would go to the name field, where a stray key renames the topic.
    if (m_form && justAdded)
        m_form->selectName();
    else
        doneButton->setFocus();
}

void ProjectSettingsSheet::fitHeight() {
    // A change just made in the shown editor (the AI mode's explanation taking another line)
    // has not reached its layouts yet: measured now, the editor would have its old height.
    if (m_form)
        settleLayouts(*m_form);
    auto* column = layout();
    const auto margins = column->contentsMargins();
    const int inner = kWidth - margins.left() - margins.right();
    int wanted = margins.top() + margins.bottom() + column->itemAt(1)->sizeHint().height();
    if (m_form)
        wanted += m_form->hasHeightForWidth() ? m_form->heightForWidth(inner)
                                              : m_form->sizeHint().height();
    // As tall as the editor where the window (else the screen) has room; beyond that it scrolls.
    int room = wanted;
    if (const auto* over = parentWidget() ? parentWidget()->window() : nullptr)
        room = over->height() - 2 * kRoomMargin;
    else if (const auto* shown = screen())
        room = shown->availableGeometry().height() - 2 * kRoomMargin;
    setFixedSize(kWidth, std::clamp(wanted, kMinimumHeight, std::max(room, kMinimumHeight)));
}

ProjectForm* ProjectSettingsSheet::form() const {
    return m_form;
}

void ProjectSettingsSheet::followConfig() {
    if (m_form && !m_state.project(m_projectId))
        delete m_form;
    // The AI mode's explanation may take another line.
    fitHeight();
}

void ProjectSettingsSheet::done(int result) {
    if (const auto& open = m_state.editing.project; open && open->projectId == m_projectId)
        m_state.stopEditingProject();
    QDialog::done(result);
}
