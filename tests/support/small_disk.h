#pragma once

#include <QByteArray>
#include <QString>

// A small tmpfs mounted over a folder while the object lives: a disk that really fills up.
// Mounting needs root (CI runs as root); a test skips when mounted() is false.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const QByteArray& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Fills it with one file until a write fails, then gives `room` bytes back; the file's path.
    QString fill(qint64 room = 0) const;

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
