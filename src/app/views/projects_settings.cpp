/*
 * Builds the topics page: on the left a list of topics with plus and minus buttons, then a
 * one-pixel divider, and on the right a stacked pane that shows either the selected topic's form
 * or a placeholder. The selection lives in m_selection. Every change to it, and every
 * configChanged from AppState, goes through refresh, which brings the list rows, the remove button
 * and the pane in line with the configuration. Clicks on the list feed select; add and remove call
 * into AppState and then select the resulting topic.
 */
#include "app/views/projects_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/views/project_form.h"
#include "integrations/views/figma_project_section.h"
#include "library/localization.h"
#include "look/hover_icon_button.h"
#include "look/one_line.h"
#include "look/plain_text.h"
#include "look/theme.h"

ProjectsSettings::ProjectsSettings(AppState& state, QWidget* parent)
    : SettingsPage(L("Tematy"), QStringLiteral("folder"), parent)
    , m_state(state) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* left = new QWidget;
    left->setMinimumWidth(170);
    left->setMaximumWidth(200);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_list = new QListWidget;
    m_list->setFont(Theme::text(14));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; color: %2; }"
                       " QListWidget::item { padding: 3px 6px; }"
                       " QListWidget::item:selected { background: %3; color: %2; }")
            .arg(Theme::sidebar().name(), Theme::ink().name(), Theme::selected().name()));
    // Only clicks drive the selection, and the id is read from the row's UserRole data set in
    // refresh, not from its text.
    connect(m_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { select(item->data(Qt::UserRole).toString()); });
    leftLayout->addWidget(m_list, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 6, 6, 6);
    bar->setSpacing(0);
    auto* add = new HoverIconButton(
        QStringLiteral("plus"), L("Dodaj"), false, 22, [this] { addProject(); });
    add->setFixedSize(24, 20);
    m_remove = new HoverIconButton(
        QStringLiteral("minus"), L("Usuń"), false, 22, [this] { removeSelected(); });
    m_remove->setFixedSize(24, 20);
    bar->addWidget(add);
    bar->addWidget(m_remove);
    bar->addStretch();
    leftLayout->addLayout(bar);
    layout->addWidget(left);

    auto* divider = new QFrame;
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::line().name()));
    layout->addWidget(divider);

    m_pane = new QStackedWidget;
    m_placeholder = plainLabel(L("Wybierz temat"), Theme::text(14), Theme::inkSoft());
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_pane->addWidget(m_placeholder);
    layout->addWidget(m_pane, 1);

    // Every configuration change, including each keystroke in the open form, reruns refresh; the
    // direct call fills the list for the first time.
    connect(&m_state, &AppState::configChanged, this, &ProjectsSettings::refresh);
    refresh();
}

void ProjectsSettings::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // A selection already made, even before the first show, survives later shows; only an empty
    // one is filled from the main window.
    if (m_selection)
        return;
    // The home page names no topic, although it files into the inbox.
    if (m_state.nav.kind == Nav::Kind::home)
        return;
    // When AppState resolves no place for the current navigation, the selection stays empty and
    // the placeholder stays.
    if (const auto place = m_state.target(m_state.nav))
        select(place->projectId);
}

void ProjectsSettings::select(const std::optional<QString>& projectId) {
    // Any id is stored as given, also one not in the configuration: refresh then shows the
    // placeholder while the remove button stays enabled.
    m_selection = projectId;
    refresh();
}

void ProjectsSettings::addProject() {
    // Its sheet, where it is named, opens over this window and gives the keyboard back to it.
    m_state.addProject(this);
    // Whatever topic is last in the configuration after the call is selected; with no topics at
    // all there is nothing to select.
    if (m_state.config.projects.isEmpty())
        return;
    select(m_state.config.projects.last().id);
}

void ProjectsSettings::removeSelected() {
    if (!m_selection)
        return;
    m_state.trashProject(*m_selection);
    const auto& projects = m_state.config.projects;
    // The selection moves to the first remaining topic, or to none, which disables the remove
    // button.
    select(projects.isEmpty() ? std::nullopt : std::optional(projects.first().id));
}

void ProjectsSettings::refresh() {
    const auto& projects = m_state.config.projects;
    {
        // Rebuilding rows and setting the current item emit no list signals while blocked.
        const QSignalBlocker quiet(m_list);
        // Rows are rebuilt only when topics come, go or are renamed: every keystroke in the
        // form changes the configuration.
        bool same = m_list->count() == projects.size();
        // With two topics and two rows, each row must match its topic by id and by flattened name
        // in order; renaming one topic makes same false and the whole list is rebuilt.
        for (int i = 0; same && i < projects.size(); ++i) {
            const auto* row = m_list->item(i);
            same = row->data(Qt::UserRole).toString() == projects[i].id
                && row->text() == OneLine::flattened(projects[i].name);
        }
        if (!same) {
            m_list->clear();
            for (const auto& project : projects) {
                auto* row = new QListWidgetItem(OneLine::flattened(project.name), m_list);
                row->setData(Qt::UserRole, project.id);
            }
        }
        // The first row of the selected topic, none when the selection names no topic.
        m_list->setCurrentItem(nullptr);
        for (int i = 0; i < m_list->count(); ++i) {
            if (m_selection == m_list->item(i)->data(Qt::UserRole).toString()) {
                m_list->setCurrentItem(m_list->item(i));
                break;
            }
        }
    }
    m_remove->setEnabled(m_selection.has_value());

    const bool shown = m_selection && m_state.project(*m_selection);
    // A form built for another topic, or any form when nothing is to be shown, leaves the pane and
    // is destroyed after the current event rather than at once.
    if (m_form && (!shown || m_form->projectId() != *m_selection)) {
        m_pane->removeWidget(m_form);
        m_form->deleteLater();
        m_form = nullptr;
    }
    // A form for the same topic persists across refreshes, so typing in it is not interrupted; a
    // new one gets its Figma section for the same id.
    if (shown && !m_form) {
        m_form = new ProjectForm(
            m_state, *m_selection, new FigmaProjectSection(m_state, *m_selection));
        m_form->setContentsMargins(20, 20, 20, 20);
        m_pane->addWidget(m_form);
    }
    // The cast gives both branches one type, since ProjectForm* and QLabel* have none in common.
    m_pane->setCurrentWidget(m_form ? static_cast<QWidget*>(m_form) : m_placeholder);
}
