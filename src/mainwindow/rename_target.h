#pragma once

#include <QString>

// Which topic or group the sidebar asks a new name for.
struct RenameTarget {
    enum class Kind { project, group };

    Kind kind = Kind::project;
    QString id;

    static RenameTarget project(const QString& projectId) { return {Kind::project, projectId}; }
    static RenameTarget group(const QString& groupId) { return {Kind::group, groupId}; }

    bool operator==(const RenameTarget&) const = default;
};
