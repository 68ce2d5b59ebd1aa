#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "library/app_config.h"
#include "look/hover_button.h"
#include "look/sheet_dialog.h"

class AppState;
class FlowRow;
class QFrame;
class QHBoxLayout;
class MenuButton;
class QLabel;
class QMenu;
class Spinner;

// A source of the bar: a capsule on the card colour, lit under the pointer, holding a row.
class SourceCapsule : public HoverButton {
    Q_OBJECT
public:
    SourceCapsule(std::function<void()> action, QWidget* parent = nullptr);

    // The row the chip shows.
    QHBoxLayout* row() const { return m_row; }
    // Once the row is filled: its parts leave every click to the chip.
    void letClicksThrough();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

// One design file linked to a project: a chip that opens a popover to fetch the project's
// screens again, open the file in the browser or unlink it. Shows a spinner while the
// project's files are being fetched.
class FigmaSourceChip : public SourceCapsule {
    Q_OBJECT
public:
    FigmaSourceChip(AppState& state, const QString& projectId, const FigmaLink& file,
        QWidget* parent = nullptr);

    const FigmaLink& file() const { return m_file; }
    bool isSyncing() const;
    // The open popover, else null.
    QFrame* popover() const { return m_popover; }

private:
    void toggle();
    void open();
    QWidget* action(const QString& title, const QString& symbol, std::function<void()> operation);

    AppState& m_state;
    QString m_projectId;
    FigmaLink m_file;
    Spinner* m_spinner;
    QPointer<QFrame> m_popover;
};

// The "SOURCES" row of a project page: the chips of the project's linked design files, the
// Gmail chip while an account is connected and a menu for connecting further sources, with the
// last fetch's message under it. It presents the Figma and Gmail picker sheets.
class SourcesBar : public QWidget {
    Q_OBJECT
public:
    SourcesBar(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    QList<FigmaSourceChip*> chips() const { return m_chips; }
    // Shown while a Gmail account is connected.
    SourceCapsule* gmailChip() const { return m_gmailChip; }
    QMenu* connectMenu() const;
    void openFigmaPicker();
    void openGmailPicker();
    SheetDialog* figmaSheet() const { return m_figmaSheet; }
    SheetDialog* gmailSheet() const { return m_gmailSheet; }
    // The message line; hidden while the project has none.
    QLabel* messageLine() const { return m_message; }

private:
    void followFiles();
    void followMessage();
    void followGmail();

    AppState& m_state;
    QString m_projectId;
    FlowRow* m_row;
    QList<FigmaLink> m_files;
    QList<FigmaSourceChip*> m_chips;
    SourceCapsule* m_gmailChip;
    MenuButton* m_connectSource;
    QLabel* m_message;
    QPointer<SheetDialog> m_figmaSheet;
    QPointer<SheetDialog> m_gmailSheet;
};
