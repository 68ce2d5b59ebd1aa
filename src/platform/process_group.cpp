/*
 * Probes a process group with signal 0, then confirms by scanning /proc for a member that is
 * neither zombie nor dead.
 */
#include "platform/process_group.h"

#include <cerrno>
#include <csignal>
#include <optional>

#include <QDir>
#include <QFile>

namespace ProcessGroup {

namespace {

// A process's state and group from /proc/<pid>/stat: "pid (name) state ppid pgrp …", where the
// name may hold spaces and parentheses of its own.
struct Stat {
    char state = 0;
    pid_t group = 0;
};

std::optional<Stat> statOf(const QString& pid) {
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto line = file.readAll();
    // Fields are split after the last ')', so spaces or parentheses in the name cannot shift them:
    // state, ppid and pgrp land at indices 0, 1 and 2.
    const auto fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 3 || fields[0].isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const auto group = fields[2].toInt(&isNumber);
    return isNumber ? std::optional(Stat{fields[0][0], pid_t(group)}) : std::nullopt;
}

} // namespace

bool isRunning(pid_t group) {
    if (group <= 0)
        return false;
    // ESRCH means the group is empty; success or EPERM proves nothing, since kill still reaches a
    // zombie, so /proc is scanned.
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    const auto pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const auto& pid : pids) {
        // Only numeric entries are processes.
        if (pid.isEmpty() || !pid[0].isDigit())
            continue;
        const auto stat = statOf(pid);
        if (stat && stat->group == group && stat->state != 'Z' && stat->state != 'X')
            return true;
    }
    return false;
}

} // namespace ProcessGroup
