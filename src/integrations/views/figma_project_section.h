#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "library/app_config.h"
#include "look/sheet_dialog.h"

class AppState;
class GhostButton;
class QLabel;
class QVBoxLayout;

// The "Figma" row of a topic's settings: the files pinned to the topic, each unpinned with
// one click, and the picker sheet to pin more. Without a Figma account it only says where to
// connect one. It follows the configuration, so pins made or removed elsewhere show at once.
class FigmaProjectSection : public QWidget {
    Q_OBJECT
public:
    FigmaProjectSection(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    // For tests.
    QLabel* notice() const { return m_notice; }
    // The names of the rows of pinned files, in order.
    QStringList fileNames() const;
    // Unpins the file of that row.
    void unpin(int row);
    GhostButton* addButton() const { return m_add; }
    // The picker sheet while it is shown.
    SheetDialog* pickerSheet() const { return m_picker; }

private:
    void refresh();

    AppState& m_state;
    QString m_projectId;
    QLabel* m_notice;
    QVBoxLayout* m_rows;
    QList<QWidget*> m_fileRows;
    GhostButton* m_add;
    QPointer<SheetDialog> m_picker;
    // What the rows show: whether an account is connected, and the pinned files.
    std::optional<std::pair<bool, QList<FigmaLink>>> m_shown;
};
