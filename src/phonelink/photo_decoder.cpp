/*
 * Turns a JPEG, PNG or HEIF-family photo into a PNG, choosing the kind from the file's first 12
 * bytes rather than its name. JPEG and PNG go straight through QImageReader with orientation
 * applied and size capped. HEIF is first converted by the external heif-convert tool into an
 * intermediate PNG, which then takes the same path. Every failure returns false.
 */
#include "phonelink/photo_decoder.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Larger pictures are refused before anything is allocated for them.
constexpr qint64 kMostPixels = 100'000'000;
constexpr int kHeicTimeoutMs = 60'000;

// Compared against the four bytes that follow "ftyp" in the file header.
bool isHeifBrand(const QByteArray& brand) {
    static const QList<QByteArray> kBrands{
        "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
    return kBrands.contains(brand);
}

// Content sniffing is turned off so the given format is forced. The size comes from the header
// before any pixels are decoded: 12000×8000 (96 million pixels) passes, while 12000×9000 (108
// million) is refused. Larger sides are scaled to fit kLongestSide, keeping the aspect ratio.
bool decodeToPng(const QString& source, const QByteArray& format, const QString& target) {
    QImageReader reader(source, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const auto size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMostPixels)
        return false;
    if (std::max(size.width(), size.height()) > PhotoDecoder::kLongestSide) {
        reader.setScaledSize(size.scaled(
            PhotoDecoder::kLongestSide, PhotoDecoder::kLongestSide, Qt::KeepAspectRatio));
    }
    const auto image = reader.read();
    return !image.isNull() && image.save(target, "PNG");
}

// Converts with the libheif tool into a PNG beside the target, then decodes that like any PNG.
bool convertHeic(const QString& source, const QString& target) {
    const auto tool = QStandardPaths::findExecutable(QStringLiteral("heif-convert"));
    if (tool.isEmpty())
        return false;
    // The intermediate sits beside the target and is removed after every attempt, whether or not
    // decoding succeeded.
    const auto intermediate = target + QStringLiteral(".heif.png");
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, {source, intermediate});
    // Success needs the tool to finish within the timeout, exit normally and return 0; otherwise
    // the process is killed.
    const bool converted = process.waitForFinished(kHeicTimeoutMs)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!converted)
        process.kill();
    const bool decoded = converted && decodeToPng(intermediate, "png", target);
    QFile::remove(intermediate);
    return decoded;
}

} // namespace

namespace PhotoDecoder {

// Files shorter than 12 bytes can still match JPEG or PNG. HEIF needs all 12, with "ftyp" at
// offset 4 and a known brand at offset 8.
Kind kindOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::unknown;
    const auto head = file.read(12);
    if (head.startsWith("\xFF\xD8\xFF"))
        return Kind::jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return Kind::png;
    if (head.size() == 12 && head.mid(4, 4) == "ftyp" && isHeifBrand(head.mid(8, 4)))
        return Kind::heic;
    return Kind::unknown;
}

bool convert(const QString& source, const QString& target) {
    switch (kindOf(source)) {
    case Kind::jpeg:
        return decodeToPng(source, "jpeg", target);
    case Kind::png:
        return decodeToPng(source, "png", target);
    case Kind::heic:
        return convertHeic(source, target);
    case Kind::unknown:
        return false;
    }
    return false;
}

} // namespace PhotoDecoder
