#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QUrl>
#include <QWidget>

#include "integrations/views/connect_or_pick.h"

#include "look/dialog_sheet.h"

class AppState;
class GhostButton;
class GmailConnectStep;
class GmailConnection;
class GmailPicker;
class MenuButton;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
struct GmailMessage;

// The picker's face: a search of the mailbox, the hits to tick (those already in the library
// ticked and fixed), the target group and the button that pins the ticked ones. It shows the
// state of its `GmailPicker` and calls it. Down leads from the search field into the hits,
// Space ticks the one the keyboard is on and Return pins, as everywhere in the sheet.
class GmailPickerFace : public DialogSheet {
    Q_OBJECT
public:
    GmailPickerFace(AppState& state, std::shared_ptr<GmailPicker> picker,
        std::function<void()> close, QWidget* parent = nullptr);

    // For tests.
    QLineEdit* queryField() const { return m_query; }
    GhostButton* searchButton() const { return m_search; }
    QLabel* errorLabel() const { return m_error; }
    MenuButton* accountMenu() const { return m_account; }
    // The result rows, in order; a click on one (or Space on it) toggles its tick.
    const QList<QAbstractButton*>& rows() const { return m_rows; }
    QComboBox* targetPicker() const { return m_target; }
    GhostButton* closeButton() const { return m_close; }
    GhostButton* pinButton() const { return m_pin; }

private:
    void refresh();
    void fillRows();
    void fillTargets();
    QAbstractButton* row(const GmailMessage& message);

    AppState& m_state;
    std::shared_ptr<GmailPicker> m_picker;
    QLabel* m_title;
    MenuButton* m_account;
    QLineEdit* m_query;
    GhostButton* m_search;
    QLabel* m_error;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<QAbstractButton*> m_rows;
    QComboBox* m_target;
    GhostButton* m_close;
    GhostButton* m_pin;
};

// The sheet through which messages of the connected Gmail account are pinned to a topic. While
// no account is connected it shows the connect step, and turns into the picker once one is (and
// back after a disconnect); the picker's state survives the switch.
class GmailPickerSheet : public ConnectOrPick {
    Q_OBJECT
public:
    using BrowserOpener = std::function<bool(const QUrl&)>;

    GmailPickerSheet(AppState& state, const QString& projectId, std::function<void()> close,
        BrowserOpener openBrowser = {}, QWidget* parent = nullptr);

    GmailPicker& picker() const { return *m_picker; }
    // The face on screen: exactly one of the two is set.
    GmailConnectStep* connectStep() const;
    GmailPickerFace* face() const;

private:
    std::shared_ptr<GmailPicker> m_picker;
    std::shared_ptr<GmailConnection> m_connection; // of the connect step on screen
};
