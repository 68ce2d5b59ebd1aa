#pragma once

#include <optional>

#include <QString>

#include "look/settings_page.h"

class AppState;
class QAbstractButton;
class QListWidget;
class QStackedWidget;
class ProjectForm;
class QLabel;

// The topics tab: the list of topics with add and remove, and the form of the selected one.
// The selection is the page's own and starts at the topic the main window shows.
class ProjectsSettings : public SettingsPage {
    Q_OBJECT
public:
    explicit ProjectsSettings(AppState& state, QWidget* parent = nullptr);

    const std::optional<QString>& selection() const { return m_selection; }
    void select(const std::optional<QString>& projectId);

    void addProject();
    void removeSelected();

    // For tests.
    QListWidget* list() const { return m_list; }
    QAbstractButton* removeButton() const { return m_remove; }
    // The form of the selected topic, or null while the pane says "Wybierz temat".
    ProjectForm* form() const { return m_form; }
    QLabel* placeholder() const { return m_placeholder; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppState& m_state;
    std::optional<QString> m_selection;
    QListWidget* m_list;
    QAbstractButton* m_remove;
    QStackedWidget* m_pane;
    QLabel* m_placeholder;
    ProjectForm* m_form = nullptr;
};
