#pragma once

#include <QHashFunctions>
#include <QString>

// The page shown in the main window. `id` names the project, group or item of those pages and
// is empty for the others.
struct Nav {
    enum class Kind { home, inbox, project, group, item, trash };

    Kind kind = Kind::home;
    QString id;

    static Nav home() { return {Kind::home, {}}; }
    static Nav inbox() { return {Kind::inbox, {}}; }
    static Nav project(const QString& projectId) { return {Kind::project, projectId}; }
    static Nav group(const QString& groupId) { return {Kind::group, groupId}; }
    static Nav item(const QString& itemId) { return {Kind::item, itemId}; }
    static Nav trash() { return {Kind::trash, {}}; }

    bool operator==(const Nav&) const = default;
};

inline size_t qHash(const Nav& nav, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(nav.kind), nav.id);
}

// The reserved project id of material not yet filed into a project.
inline const QString kInboxId = QStringLiteral("_inbox");
