#pragma once

#include <QString>

// Which topic or group the sidebar asks a new name for. A topic and a group with the same id
// are different targets ("p" or "g" before the id).
struct RenameTarget {
    enum class Kind { project, group };

    Kind kind = Kind::project;
    QString id;

    static RenameTarget project(const QString& projectId) { return {Kind::project, projectId}; }
    static RenameTarget group(const QString& groupId) { return {Kind::group, groupId}; }

    QString identity() const {
        return (kind == Kind::project ? QStringLiteral("p") : QStringLiteral("g")) + id;
    }
    bool operator==(const RenameTarget&) const = default;
};
