/*
 * Mounts a size-limited tmpfs over a folder when running as root, detach-unmounts it on
 * destruction, and can fill it so that only a chosen number of bytes stays free.
 */
#include "support/small_disk.h"

#include <algorithm>

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

SmallDisk::SmallDisk(const QString& folder, const QByteArray& size)
    : m_folder(QFile::encodeName(folder)) {
    QDir().mkpath(folder);
    // Without root, or when the mount fails, the folder is left as an ordinary directory and
    // m_mounted is false.
    m_mounted = ::geteuid() == 0
        && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, ("size=" + size).constData()) == 0;
}

SmallDisk::~SmallDisk() {
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

QString SmallDisk::fill(qint64 room) const {
    QFile filler(QFile::decodeName(m_folder) + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) { }
    // Truncating after the failed write hands back `room` bytes; it never truncates below zero.
    filler.resize(std::max<qint64>(filler.size() - room, 0));
    return filler.fileName();
}
