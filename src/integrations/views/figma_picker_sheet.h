#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "integrations/views/connect_or_pick.h"

#include "look/dialog_sheet.h"

class AppState;
class FigmaPicker;
class FigmaTokenStep;
class GhostButton;
class LinkButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

// The picker's face: a pasted Figma link, the folders or files it names, the ticked files and
// the button that pins them to the topic and fetches their screens. It shows the state of its
// `FigmaPicker` and calls it.
class FigmaPickerFace : public DialogSheet {
    Q_OBJECT
public:
    FigmaPickerFace(AppState& state, std::shared_ptr<FigmaPicker> picker,
        std::function<void()> close, QWidget* parent = nullptr);

    // For tests.
    QLineEdit* linkField() const { return m_link; }
    GhostButton* lookupButton() const { return m_lookup; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* foldersCaption() const { return m_foldersCaption; }
    QListWidget* folderList() const { return m_folders; }
    QLabel* filesCaption() const { return m_filesCaption; }
    LinkButton* toggleAllButton() const { return m_toggleAll; }
    QListWidget* fileList() const { return m_files; }
    GhostButton* cancelButton() const { return m_cancel; }
    GhostButton* mainButton() const { return m_main; }

private:
    void refresh();
    void fillFolders();
    void fillFiles();
    void fileToggled(QListWidgetItem* row);

    AppState& m_state;
    std::shared_ptr<FigmaPicker> m_picker;
    std::function<void()> m_close;
    QLabel* m_title;
    QLabel* m_account;
    QLineEdit* m_link;
    GhostButton* m_lookup;
    QLabel* m_error;
    QWidget* m_foldersBlock;
    QLabel* m_foldersCaption;
    QListWidget* m_folders;
    QWidget* m_filesBlock;
    QLabel* m_filesCaption;
    LinkButton* m_toggleAll;
    QListWidget* m_files;
    GhostButton* m_cancel;
    GhostButton* m_main;
};

// The sheet through which files of Figma are pinned to a topic. While no Figma account is
// connected it shows the token step, and turns into the picker once one is; the picker's state
// survives the switch.
class FigmaPickerSheet : public ConnectOrPick {
    Q_OBJECT
public:
    FigmaPickerSheet(AppState& state, const QString& projectId, std::function<void()> close,
        QWidget* parent = nullptr);

    FigmaPicker& picker() const { return *m_picker; }
    // The face on screen: exactly one of the two is set.
    FigmaTokenStep* tokenStep() const;
    FigmaPickerFace* face() const;

private:
    std::shared_ptr<FigmaPicker> m_picker;
};
