#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "library/app_config.h"

class AppState;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class PathLabel;
class QLineEdit;
class QPlainTextEdit;

// The editor of one topic: name, description, repository folder, AI mode, the topic's sources
// (a section its host gives) and notes folder.
// Every edit is written at once into the configuration; the form follows the configuration,
// so a change made elsewhere shows here too. It works wherever it is placed.
class ProjectForm : public QWidget {
    Q_OBJECT
public:
    ProjectForm(AppState& state, const QString& projectId, QWidget* sources = nullptr,
        QWidget* parent = nullptr);

    const QString& projectId() const { return m_projectId; }

    // The name field takes the keyboard with its text selected, so typing replaces the name.
    void selectName();
    // Stores a folder chosen in the folder panel as the repository, home folder as "~".
    void storeRepo(const QString& pickedFolder);
    // The explanation below the AI mode segments.
    static QString aiModeExplanation(const std::optional<AIMode>& mode);

    // For tests: the controls.
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descriptionEditor() const { return m_description; }
    PathLabel* repoText() const { return m_repo; }
    QAbstractButton* clearRepoButton() const { return m_clearRepo; }
    QAbstractButton* aiModeSegment(AIMode mode) const;
    QLabel* aiModeExplanationText() const { return m_aiExplanation; }
    QLineEdit* notesDirField() const { return m_notesDir; }

private:
    void refresh();
    void change(const std::function<void(Project&)>& edit);
    void pickRepo();
    QWidget* aiModeBlock();

    AppState& m_state;
    QString m_projectId;
    QLineEdit* m_name;
    QPlainTextEdit* m_description;
    PathLabel* m_repo;
    QAbstractButton* m_clearRepo;
    QButtonGroup* m_aiMode;
    QLabel* m_aiExplanation;
    QLineEdit* m_notesDir;
};
