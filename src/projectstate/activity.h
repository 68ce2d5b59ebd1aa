#pragma once

#include <optional>

#include <QString>

#include "appstate/nav.h"
#include "library/kept_part.h"

// One background job in progress, as the activity indicator lists it. Built afresh from
// AppState's published state on every read; never stored.
struct Activity {
    QString id; // a one-letter kind, then the id or key of the job's subject
    QString icon; // symbol name
    QString title; // localised
    QString detail;
    std::optional<Nav> nav; // the page to open for the job
    KeptPart detailKept = {}; // what tells a copied item apart in the detail
    bool operator==(const Activity&) const = default;
};
