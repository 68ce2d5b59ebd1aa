#pragma once

#include <QString>

// An exclusive lock on a file that the kernel drops when the process ends, however it ends: the
// mark of the one running instance. Held from a successful tryLock() until destruction.
class InstanceLock {
public:
    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds it or the file cannot be opened.
    bool tryLock();

private:
    QString m_path;
    int m_fd = -1;
};
