#include "library/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "library/graphemes.h"
#include "library/paths.h"

namespace FileIO {

namespace {

// Qt's UTF-16/32 decoders turn a truncated last unit into U+FFFD without reporting an error.
int codeUnitSize(QStringConverter::Encoding encoding) {
    switch (encoding) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) { }
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting the error a delayed write may only show here.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads up to `limit` bytes; `whole`: a longer file is refused instead of cut.
std::optional<QByteArray> readRegular(const QString& path, qint64 limit, bool whole) {
    // Non-blocking, so that opening a FIFO cannot hang; it is refused right after.
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (whole && info.st_size > limit)
        return std::nullopt;
    const auto wanted = std::min<qint64>(info.st_size, limit);
    QByteArray bytes;
    bytes.resize(wanted);
    qint64 done = 0;
    while (done < wanted) {
        const auto n = ::read(fd.get(), bytes.data() + done, static_cast<size_t>(wanted - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break; // shrank while reading
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const auto n
            = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The process's file-creation mask, read once: umask() can only be read by setting it.
mode_t creationMask() {
    static const mode_t mask = [] {
        const auto current = ::umask(022);
        ::umask(current);
        return current;
    }();
    return mask;
}

} // namespace

QString WriteError::description() const {
    return QString::fromLocal8Bit(::strerror(code));
}

std::optional<QString> decodeText(const QByteArray& bytes) {
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    if (bytes.size() % codeUnitSize(encoding) != 0)
        return std::nullopt;
    // Stateless: a sequence cut off at the end is an error, not a pending state.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> readBytes(const QString& path, qint64 limit) {
    return readRegular(path, limit, true);
}

std::optional<QString> readText(const QString& path, qint64 limit) {
    const auto bytes = readBytes(path, limit);
    return bytes ? decodeText(*bytes) : std::nullopt;
}

std::optional<QByteArray> readHead(const QString& path, qint64 limit) {
    return readRegular(path, limit, false);
}

std::optional<QByteArray> readInItem(const QString& itemDir, const QString& name, qint64 limit) {
    const auto path = Paths::resolveInItem(itemDir, name);
    return path ? readBytes(*path, limit) : std::nullopt;
}

std::optional<QString> readTextInItem(const QString& itemDir, const QString& name, qint64 limit) {
    const auto bytes = readInItem(itemDir, name, limit);
    return bytes ? decodeText(*bytes) : std::nullopt;
}

namespace {

// "." + the file's name + ".XXXXXX" beside it, the name cut to whole characters where the
// temporary would not fit a file name.
QByteArray temporaryBeside(const QString& path) {
    constexpr qsizetype kNameBytes = 255;
    const QFileInfo info(path);
    const auto name = Graphemes::fitUtf8(info.fileName(), kNameBytes - 8);
    return QFile::encodeName(info.path() + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
}

// Sends each chunk of a long write to the disk as soon as it is written and waits for the one
// before it, so that no more than two chunks wait in memory: the flush that ends the write is
// short, and so is the wait of a stop requested meanwhile. The flush reports what fails here.
class WriteBehind {
public:
    explicit WriteBehind(int fd)
        : m_fd(fd) { }
    void written(qint64 bytes) {
        ::sync_file_range(m_fd, m_sent, bytes, SYNC_FILE_RANGE_WRITE);
        if (m_sent > m_settled) {
            ::sync_file_range(m_fd, m_settled, m_sent - m_settled,
                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        }
        m_settled = m_sent;
        m_sent += bytes;
    }

private:
    int m_fd;
    qint64 m_settled = 0; // written to the disk
    qint64 m_sent = 0; // on its way there
};

// Copies what is left to read of `input` to `output`, chunk by chunk; 0, or the errno of the
// failure (ECANCELED once a stop is requested).
int copyChunks(int input, int output, std::stop_token stop) {
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    WriteBehind flushing(output);
    while (true) {
        if (stop.stop_requested())
            return ECANCELED;
        const auto n = ::read(input, chunk.data(), static_cast<size_t>(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (!writeAll(output, QByteArray::fromRawData(chunk.constData(), n)))
            return errno;
        flushing.written(n);
    }
}

// Fills a temporary file of `temporaryFor` (by default `path`) through `fill`, flushes it to
// disk and renames it over `path`; `fill` returns 0 or the errno of its failure.
WriteResult replaceThroughTemporary(const QString& path, int mode,
    const std::function<int(int fd)>& fill, const QString& temporaryFor = {}) {
    const auto fail = [&path](int code) { return std::unexpected(WriteError{path, code}); };
    const auto target = QFile::encodeName(path);
    struct stat existing { };
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode))
        return fail(ELOOP);
    if (exists && !S_ISREG(existing.st_mode))
        return fail(EISDIR);

    auto temporary = temporaryBeside(temporaryFor.isEmpty() ? path : temporaryFor);
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return fail(errno);
    const auto discard = [&](int code) {
        ::unlink(temporary.constData());
        return fail(code);
    };
    const auto permissions
        = exists ? (existing.st_mode & 07777) : (static_cast<mode_t>(mode) & ~creationMask());
    if (::fchmod(fd.get(), permissions) != 0)
        return discard(errno);
    if (const int error = fill(fd.get()))
        return discard(error);
    if (::fsync(fd.get()) != 0)
        return discard(errno);
    if (!fd.close())
        return discard(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return discard(errno);
    return {};
}

} // namespace

WriteResult writeAtomically(const QString& path, const QByteArray& bytes, int mode) {
    return replaceThroughTemporary(
        path, mode, [&bytes](int fd) { return writeAll(fd, bytes) ? 0 : errno; });
}

WriteResult copyAtomically(const QString& source, const QString& destination, std::stop_token stop,
    int mode, const QString& temporaryNamedAfter) {
    const Descriptor input(::open(
        QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info { };
    if (input.get() < 0)
        return std::unexpected(WriteError{source, errno});
    if (::fstat(input.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::unexpected(WriteError{source, EINVAL});
    return replaceThroughTemporary(
        destination, mode, [&](int fd) { return copyChunks(input.get(), fd, stop); },
        temporaryNamedAfter);
}

std::optional<Version> versionOf(const QString& path) {
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Version{
        qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace FileIO
