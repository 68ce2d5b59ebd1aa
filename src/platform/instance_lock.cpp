/*
 * Holds an exclusive non-blocking flock through a descriptor that stays open until destruction.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>

InstanceLock::InstanceLock(const QString& path)
    : m_path(path) {
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InstanceLock::tryLock() {
    // A second call while the lock is held succeeds without reopening the file.
    if (m_fd >= 0)
        return true;
    // O_NOFOLLOW refuses a symbolic link at the path, and a newly created file is owner-only.
    const int fd = ::open(
        QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
