#pragma once

#include <QSet>
#include <QWidget>

#include "library/session_item.h"

class QLabel;

// The item's change requests under "Do zrobienia", ticked ones included: each with its done
// box, its title (struck through once done), the "pilne" badge on urgent ones, and details
// that fold out on a click, ending in a link to the request's screenshot. The column changes
// nothing itself: the page ticks through AppState and keeps which rows are folded out.
class ChangesColumn : public QWidget {
    Q_OBJECT
public:
    ChangesColumn(
        const SessionItem& item, const QSet<QString>& expanded, QWidget* parent = nullptr);

    const QSet<QString>& expanded() const { return m_expanded; }
    // Folds the request's details out, or back in.
    void toggleExpanded(const QString& requestId);

signals:
    void doneToggled(const QString& requestId);
    void expandedChanged(const QSet<QString>& expanded);
    // The request's link asks the screenshots column for this screenshot.
    void screenRequested(int index);

private:
    QSet<QString> m_expanded;
    QHash<QString, QWidget*> m_details;
};

// The details of one change request as label and value pairs, in the order they show.
QList<std::pair<QString, QString>> changeRequestFields(const NoteResult::ChangeRequest& request);
