#include "support/growing_file.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr qint64 kLead = 256 << 20;
constexpr qint64 kChunk = 64 << 20;

QDirIterator filesUnder(const QString& folder) {
    return QDirIterator(
        folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
}

bool isTemporary(const QString& path) {
    static const QRegularExpression temporary(QStringLiteral(R"(^\..+\.[A-Za-z0-9]{6}$)"));
    return temporary.match(QFileInfo(path).fileName()).hasMatch();
}

qint64 largestFileUnder(const QString& folder) {
    qint64 largest = 0;
    for (auto walk = filesUnder(folder); walk.hasNext();) {
        walk.next();
        largest = std::max(largest, walk.fileInfo().size());
    }
    return largest;
}

// The size of an open file, wherever it has gone meanwhile.
qint64 sizeOf(const QFile& file) {
    struct stat info { };
    return ::fstat(file.handle(), &info) == 0 ? qint64(info.st_size) : 0;
}

} // namespace

GrowingFile::GrowingFile(const QString& path, const QString& copies, qint64 limit)
    : m_copies(copies) {
    // Ahead before anything copies it.
    QFile(path).resize(QFileInfo(path).size() + kLead);
    m_writer = std::thread([this, path, copies, limit] { grow(path, copies, limit); });
}

GrowingFile::~GrowingFile() {
    stop();
}

void GrowingFile::stop() {
    m_stopping = true;
    if (m_writer.joinable())
        m_writer.join();
}

bool GrowingFile::copying() const {
    for (auto walk = filesUnder(m_copies); walk.hasNext();) {
        if (isTemporary(walk.next()))
            return true;
    }
    return false;
}

void GrowingFile::grow(const QString& path, const QString& copies, qint64 limit) {
    // Held open, so that the file grows wherever it is moved (to the trash), and so is the
    // first temporary a copy fills, so that a copy still writing into it once it is unlinked is
    // still followed.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    std::unique_ptr<QFile> copy;
    while (!m_stopping) {
        const auto size = sizeOf(file);
        if (size >= limit) {
            m_reachedLimit = true;
            return;
        }
        if (!copy) {
            for (auto walk = filesUnder(copies); walk.hasNext();) {
                if (const auto found = walk.next(); isTemporary(found)) {
                    copy = std::make_unique<QFile>(found);
                    if (!copy->open(QIODevice::ReadOnly))
                        copy.reset();
                    break;
                }
            }
        }
        const auto copied = std::max(largestFileUnder(copies), copy ? sizeOf(*copy) : 0);
        // Holes added at the end: at once, however fast the copy reads.
        if (size - copied < kLead) {
            file.resize(size + kChunk);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
