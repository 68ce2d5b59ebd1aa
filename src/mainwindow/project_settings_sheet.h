#pragma once

#include <QDialog>
#include <QPointer>

class AppState;
class ProjectForm;
struct ProjectSheetRequest;

// The settings of one topic in front of the window it was asked from: the topic editor and
// "Gotowe". Every edit is stored at once, so closing (Done, Return, Escape) only ends the
// editing; nothing is reverted. A topic just added has its name selected, to be named by typing;
// an existing one opens with the keyboard on "Gotowe", so a stray key renames nothing. Once the
// topic is gone, only "Gotowe" remains. The sheet is as tall as the editor while the window has
// room; a lower window scrolls the editor. A change of the interface language builds it again.
class ProjectSettingsSheet : public QDialog {
    Q_OBJECT
public:
    ProjectSettingsSheet(
        AppState& state, const ProjectSheetRequest& request, QWidget* parent = nullptr);

    const QString& projectId() const { return m_projectId; }
    // The editor; null once the topic is gone.
    ProjectForm* form() const;

    void done(int result) override;

private:
    // The editor and "Gotowe", in the interface language.
    void build(bool justAdded);
    void followConfig();
    // The editor's height without scrolling, as far as the window has room.
    void fitHeight();

    AppState& m_state;
    QString m_projectId;
    QPointer<ProjectForm> m_form;
};
