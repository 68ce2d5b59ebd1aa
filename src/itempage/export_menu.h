#pragma once

#include "library/session_item.h"
#include "look/hover_button.h"

class AppState;
class PageMemory;
class QMenu;

// The actions row's export menu: copy the summary (Markdown and HTML at once, Ctrl+Shift+C),
// save as PDF, save as Markdown. After a copy its label turns into a confirmation for 1.6 s;
// the page keeps that state, so it survives the menu being rebuilt.
class ExportMenu : public HoverButton {
    Q_OBJECT
public:
    ExportMenu(AppState& state, const SessionItem& item, QWidget* page, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    // Puts the summary on the clipboard and shows the confirmation.
    void copySummary();
    QString labelText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_state;
    SessionItem m_item;
    PageMemory& m_memory;
    QMenu* m_menu;
};
