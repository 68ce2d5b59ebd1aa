#pragma once

#include <QList>

#include "library/app_config.h"
#include "library/kept_part.h"
#include "mainwindow/page_scroll.h"

class AppState;
class LazyRows;

// The application's own trash: deleted topics, groups and items, most recently deleted first,
// each to restore or delete for good, and the whole trash to empty. Follows the configuration
// and the items: an entry leaves the list when AppState removes it (one whose folders could not
// be moved to the system trash stays).
class TrashPage : public PageScroll {
    Q_OBJECT
public:
    explicit TrashPage(AppState& state, QWidget* parent = nullptr);

private:
    // The name a row shows, with the part kept in view where it is cut short: the name of the
    // entry's folder where it was named with it (a copy) or where another row would read alike.
    struct Name {
        QString text;
        KeptPart kept;
        bool operator==(const Name&) const = default;
    };

    void showEntries();
    QList<Name> namesOf(const QList<TrashEntry>& entries) const;
    QWidget* entryRow(const TrashEntry& entry, const Name& shown);
    // Runs `action` on the entry of this id as the page shows it now, if it is still there.
    void actOn(const QString& id, void (AppState::*action)(const TrashEntry&));

    AppState& m_state;
    QWidget* m_head;
    LazyRows* m_rows;
    QList<TrashEntry> m_entries; // as the rows show them
    QList<Name> m_names; // their names, in the same order
};
