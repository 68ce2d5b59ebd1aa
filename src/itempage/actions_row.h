#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "library/session_item.h"

class AppState;

// Where an item stands in processing, as the actions row's status line shows it.
struct StatusLine {
    enum class Mark { none, dot, spinner, warning };
    struct Action {
        QString title; // Polish key
        QString icon;
        bool prominent = false;
        bool analyze = false; // what the processing run is asked to do
        bool operator==(const Action&) const = default;
    };
    Mark mark = Mark::none;
    QString text; // Polish key; empty for none
    std::optional<Action> action;
    bool operator==(const StatusLine&) const = default;

    // `aiOn`: the item's AI mode, inherited or its own, is Claude.
    static StatusLine of(const SessionItem& item, bool aiOn);
};

// The row under the header (or in the player block of a recording): the status line with its
// processing button, the export menu, and for recordings the download and share buttons.
class ActionsRow : public QWidget {
    Q_OBJECT
public:
    // `page` keeps the export menu's copy confirmation across rebuilds.
    ActionsRow(AppState& state, const SessionItem& item, QWidget* page, QWidget* parent = nullptr);
};
