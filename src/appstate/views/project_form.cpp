/*
 * ProjectForm builds a column of controls for one project, found by its id in AppState's
 * configuration. User edits go through change(), which locates the project in the configuration
 * and applies the edit there. refresh() reads the stored project back into the controls; it runs
 * once at construction and again on each configChanged. Controls write on user actions only
 * (textEdited, idClicked, button callbacks), and refresh guards its writes so it does not disturb
 * typing or feed its own values back as edits.
 */
#include "appstate/views/project_form.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/views/import_panels.h"
#include "library/localization.h"
#include "library/paths.h"
#include "look/form_group.h"
#include "look/ghost_button.h"
#include "look/hover_icon_button.h"
#include "look/one_line.h"
#include "look/path_label.h"
#include "look/plain_text.h"
#include "look/text_field.h"
#include "look/theme.h"

namespace {

// A checkable segment button whose checked state is shown with a translucent coral background and
// a coral border, and whose disabled state uses the faint ink colour.
QPushButton* segment(const QString& title) {
    auto* button = new QPushButton(title);
    button->setCheckable(true);
    button->setFont(Theme::text(13));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 4px 12px; }"
                       " QPushButton:checked { background: %4; border-color: %5; }"
                       " QPushButton:disabled { color: %6; }")
            .arg(Theme::card().name(), Theme::ink().name(), Theme::border().name(),
                Theme::withOpacity(Theme::coral(), 0.22).name(QColor::HexArgb),
                Theme::coral().name(), Theme::inkFaint().name()));
    return button;
}

} // namespace

ProjectForm::ProjectForm(
    AppState& state, const QString& projectId, QWidget* sources, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_projectId(projectId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new FormGroup;

    // textEdited fires only on user typing, not on the setText in refresh, so refreshing never
    // renames.
    m_name = roundedTextField(QString());
    // Stored trimmed, as a rename in the sidebar stores it; an empty name is not stored.
    connect(m_name, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_state.renameProject(m_projectId, text); });
    form->addRow(FormGroup::controlRow(L("Nazwa"), m_name));

    auto* description = new QWidget;
    auto* descriptionLayout = new QVBoxLayout(description);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    descriptionLayout->setSpacing(4);
    descriptionLayout->addWidget(
        plainLabel(L("Opis (pomaga Claude zrozumieć temat)"), Theme::text(14), Theme::ink()));
    m_description = new QPlainTextEdit;
    m_description->setFont(Theme::text(13));
    m_description->setFixedHeight(70);
    m_description->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 4px; }")
            .arg(Theme::card().name(), Theme::ink().name(), Theme::line().name()));
    // textChanged also fires on programmatic changes, which is why refresh blocks this editor's
    // signals while it sets stored text.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        const auto text = m_description->toPlainText();
        change([&](Project& p) { p.description = text; });
    });
    descriptionLayout->addWidget(m_description);
    form->addRow(description);

    auto* repo = new QWidget;
    auto* repoLayout = new QHBoxLayout(repo);
    repoLayout->setContentsMargins(0, 0, 0, 0);
    m_repo = new PathLabel;
    repoLayout->addWidget(m_repo, 1);
    repoLayout->addWidget(new GhostButton(L("Wybierz…"), QString(), false, [this] { pickRepo(); }));
    // Resetting the optional repo makes refresh show the placeholder text and hide this button.
    m_clearRepo = new HoverIconButton(QStringLiteral("xmark.circle.fill"), L("Wyczyść"), false, 20,
        [this] { change([](Project& p) { p.repo.reset(); }); });
    repoLayout->addWidget(m_clearRepo);
    form->addRow(FormGroup::controlRow(L("Repozytorium"), repo));

    form->addRow(aiModeBlock());
    if (sources)
        form->addRow(sources);

    m_notesDir = roundedTextField(QStringLiteral("docs/notes"));
    connect(m_notesDir, &QLineEdit::textEdited, this, [this](const QString& text) {
        change([&](Project& p) {
            // An emptied field stores no value, so the project falls back to having no notes
            // folder set.
            p.notesDir = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        });
    });
    form->addRow(FormGroup::controlRow(L("Folder notatek w repo"), m_notesDir));

    layout->addWidget(form);
    layout->addStretch();

    // Follows the configuration, so edits made here and elsewhere both come back through refresh.
    connect(&m_state, &AppState::configChanged, this, &ProjectForm::refresh);
    refresh();
}

QWidget* ProjectForm::aiModeBlock() {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(4);
    m_aiMode = new QButtonGroup(this);
    // Button ids are the AIMode values cast to int, so the id from idClicked casts straight back
    // to the mode; the local mode is shown but disabled.
    const std::pair<AIMode, QString> choices[] = {
        {AIMode::off, L("🔒 Wyłączona")},
        {AIMode::local, L("Lokalna (wkrótce)")},
        {AIMode::claude, QStringLiteral("✦ Claude")},
    };
    for (const auto& [mode, title] : choices) {
        auto* button = segment(title);
        button->setEnabled(mode != AIMode::local);
        m_aiMode->addButton(button, static_cast<int>(mode));
        segments->addWidget(button);
    }
    segments->addStretch();
    connect(m_aiMode, &QButtonGroup::idClicked, this,
        [this](int id) { change([id](Project& p) { p.aiMode = static_cast<AIMode>(id); }); });
    auto* picker = new QWidget;
    picker->setLayout(segments);
    segments->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FormGroup::controlRow(L("Analiza AI"), picker));
    m_aiExplanation = plainLabel(QString(), Theme::text(12), Theme::inkSoft(), true);
    layout->addWidget(m_aiExplanation);
    return block;
}

QAbstractButton* ProjectForm::aiModeSegment(AIMode mode) const {
    return m_aiMode->button(static_cast<int>(mode));
}

void ProjectForm::selectName() {
    m_name->setFocus();
    m_name->selectAll();
}

// An unset mode counts as claude, matching the segment refresh checks for an unset mode.
QString ProjectForm::aiModeExplanation(const std::optional<AIMode>& mode) {
    if (mode.value_or(AIMode::claude) == AIMode::claude)
        return L("Transkrypcja lokalnie, tekst i zrzuty trafiają do Claude: podsumowania, zadania, "
                 "stan tematu, „Zapytaj”.");
    return L("Tylko lokalna transkrypcja. Nic z tego tematu nie trafia do chmury ani do AI.");
}

void ProjectForm::refresh() {
    const auto project = m_state.project(m_projectId);
    if (!project)
        return; // removed elsewhere: the owner replaces the form
    // The field keeps what is being typed around the stored name (a space before the next word).
    if (m_name->text().trimmed() != project->name)
        m_name->setText(project->name);
    if (m_description->toPlainText() != project->description) {
        // Without the blocker, setPlainText would trigger textChanged and write the same
        // description back through change().
        const QSignalBlocker quiet(m_description);
        m_description->setPlainText(project->description);
    }
    // A stored but empty repo string is treated like no repo at all.
    const bool hasRepo = project->repo && !project->repo->isEmpty();
    if (hasRepo)
        m_repo->setText(*project->repo, Theme::ink());
    else
        m_repo->setText(L("nie ustawione — notatki w ~/Vessamoor/notes"), Theme::inkSoft());
    m_clearRepo->setVisible(hasRepo);
    aiModeSegment(project->aiMode.value_or(AIMode::claude))->setChecked(true);
    m_aiExplanation->setText(aiModeExplanation(project->aiMode));
    showStoredText(m_notesDir, project->notesDir.value_or(QString()));
}

// If no project has this id, the edit is never called and the configuration is left as it was.
void ProjectForm::change(const std::function<void(Project&)>& edit) {
    m_state.updateConfig([&](AppConfig& config) {
        for (auto& project : config.projects) {
            if (project.id == m_projectId) {
                edit(project);
                return;
            }
        }
    });
}

void ProjectForm::storeRepo(const QString& pickedFolder) {
    const auto repo = Paths::withTildeHome(pickedFolder);
    change([&](Project& p) { p.repo = repo; });
}

void ProjectForm::pickRepo() {
    // A project no longer in the configuration gives an empty name in the caption rather than
    // failing.
    const auto name = m_state.project(m_projectId).value_or(Project{}).name;
    const auto folder = ImportPanels::chooseFolder(
        this, L("Wybierz folder repozytorium tematu {}", {OneLine::flattened(name)}));
    if (!folder.isEmpty())
        storeRepo(folder);
}
