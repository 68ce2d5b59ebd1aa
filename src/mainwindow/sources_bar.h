#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "library/app_config.h"
#include "look/hover_button.h"

class AppState;
class QFrame;
class QHBoxLayout;
class QLabel;
class Spinner;

// One design file linked to a project: a chip that opens a popover to fetch the project's
// screens again, open the file in the browser or unlink it. Shows a spinner while the
// project's files are being fetched.
class FigmaSourceChip : public HoverButton {
    Q_OBJECT
public:
    FigmaSourceChip(AppState& state, const QString& projectId, const FigmaLink& file,
        QWidget* parent = nullptr);

    const FigmaLink& file() const { return m_file; }
    bool isSyncing() const;
    // The open popover, else null.
    QFrame* popover() const { return m_popover; }

protected:
    void paintEvent(QPaintEvent* event) override;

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

// The "SOURCES" row of a project page: the chips of the project's linked design files and a
// menu for connecting further sources, with the last fetch's message under it.
class SourcesBar : public QWidget {
    Q_OBJECT
public:
    SourcesBar(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    QList<FigmaSourceChip*> chips() const { return m_chips; }
    // The message line; hidden while the project has none.
    QLabel* messageLine() const { return m_message; }

private:
    void followFiles();
    void followMessage();

    AppState& m_state;
    QString m_projectId;
    QHBoxLayout* m_row;
    QList<FigmaLink> m_files;
    QList<FigmaSourceChip*> m_chips;
    QLabel* m_message;
};
