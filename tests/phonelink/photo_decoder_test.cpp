/*
 * Checks that photos are turned into PNG files, with the type taken from the bytes rather than the
 * file name and with the longer side limited to 2000 pixels, keeping the aspect ratio. Small
 * images keep their size, while BMP files, text and a cut-short JPEG are refused. HEIC photos go
 * through libheif's command-line tools; that test builds its input with heif-enc and is skipped
 * when the tools are missing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include "phonelink/photo_decoder.h"
#include "support/test_home.h"

namespace {

QString picture(const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    const auto path = TestHome::path() + u'/' + name;
    EXPECT_TRUE(image.save(path, format));
    return path;
}

TEST(PhotoDecoder, TypeComesFromTheBytesAndSizeIsCapped) {
    struct Case {
        QString source;
        bool converted;
        QSize size;
    };
    const QList<Case> cases{
        {picture("big.jpg", {4000, 3000}, "JPG"), true, {2000, 1500}},
        {picture("tall.png", {300, 2400}, "PNG"), true, {250, 2000}},
        // A PNG named as a JPEG, and a BMP named as a PNG: only the bytes count.
        {picture("really-png.jpg", {40, 30}, "PNG"), true, {40, 30}},
        {picture("bitmap.png", {40, 30}, "BMP"), false, {}},
        {TestHome::writeFile("text.jpg", "not a picture at all"), false, {}},
        {TestHome::writeFile("cut.jpg", "\xFF\xD8\xFF\xE0 truncated"), false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.source.toStdString());
        const auto target = test.source + QStringLiteral(".out.png");
        EXPECT_EQ(PhotoDecoder::convert(test.source, target), test.converted);
        if (test.converted) {
            // The output is read with the PNG format forced, so the check also shows that the
            // written file is a PNG.
            EXPECT_EQ(QImageReader(target, "png").size(), test.size);
        }
    }
}

TEST(PhotoDecoder, HeicGoesThroughTheConverter) {
    const auto encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (encoder.isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("heif-convert")).isEmpty())
        GTEST_SKIP() << "libheif's tools are not installed";
    const auto png = picture("source.png", {2400, 1200}, "PNG");
    const auto heic = TestHome::path() + QStringLiteral("/photo.heic");
    // QProcess::execute returns the tool's exit code, so 0 means the HEIC file was written.
    ASSERT_EQ(QProcess::execute(encoder, {QStringLiteral("-o"), heic, png}), 0);
    EXPECT_EQ(PhotoDecoder::kindOf(heic), PhotoDecoder::Kind::heic);
    const auto target = heic + QStringLiteral(".png");
    ASSERT_TRUE(PhotoDecoder::convert(heic, target));
    // The 2400 by 1200 source comes back capped at 2000 by 1000.
    EXPECT_EQ(QImageReader(target, "png").size(), QSize(2000, 1000));
}

} // namespace
