#pragma once

#include <atomic>
#include <thread>

#include <QString>

// A file still being written, kept ahead of whatever copies it: it grows (by holes, at once)
// whenever the largest file under `copies` comes near its size, so no copy of it can end while
// it grows. The file, and the first temporary a copy fills under `copies`, are followed by open
// handles: once moved or unlinked they are still followed. It stops at `limit` bytes, when it is
// destroyed, or at stop().
class GrowingFile {
public:
    GrowingFile(const QString& path, const QString& copies, qint64 limit);
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // A temporary file a copy fills ("." + a name + "." + six characters) lies under `copies`.
    bool copying() const;
    // It grew to its limit: a copy following it could have ended.
    bool reachedLimit() const { return m_reachedLimit; }
    void stop();

private:
    void grow(const QString& path, const QString& copies, qint64 limit);

    QString m_copies;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_reachedLimit = false;
    std::thread m_writer;
};
