#include "support/growing_file.h"

#include <algorithm>
#include <chrono>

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

qint64 largestFileUnder(const QString& folder) {
    qint64 largest = 0;
    for (auto walk = filesUnder(folder); walk.hasNext();) {
        walk.next();
        largest = std::max(largest, walk.fileInfo().size());
    }
    return largest;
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
    static const QRegularExpression temporary(QStringLiteral(R"(^\..+\.[A-Za-z0-9]{6}$)"));
    for (auto walk = filesUnder(m_copies); walk.hasNext();) {
        if (temporary.match(QFileInfo(walk.next()).fileName()).hasMatch())
            return true;
    }
    return false;
}

void GrowingFile::grow(const QString& path, const QString& copies, qint64 limit) {
    QFile file(path);
    while (!m_stopping) {
        const auto size = file.size();
        if (size >= limit) {
            m_reachedLimit = true;
            return;
        }
        // Holes added at the end: at once, however fast the copy reads.
        if (size - largestFileUnder(copies) < kLead) {
            file.resize(size + kChunk);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
