#pragma once

#include "look/hover_row.h"

class AppState;
class QMimeData;
struct ItemGroup;

// A child group on a project or group page: its folder symbol, name and the number of items
// in it and below it (`count`). A click opens the group; material dropped on it is filed into it.
class GroupRow : public HoverRow {
    Q_OBJECT
public:
    GroupRow(AppState& state, const ItemGroup& group, qsizetype count, QWidget* parent = nullptr);

    const QString& groupId() const { return m_groupId; }
    // Files the dropped data into the group; false, taking nothing, when the group is gone.
    bool takeDrop(const QMimeData& data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    AppState& m_state;
    QString m_groupId;
};
