/*
 * Checks Icons. Every listed symbol must have a resource file and render at 16 px as a visible
 * image whose fully opaque pixels are exactly the requested colour. Each symbol is also painted
 * with its name on a sheet saved as the "icons" snapshot. An unknown symbol gives nothing at all.
 * Images are sized for the device ratio and reused for equal requests.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include "look/icons.h"
#include "look/theme.h"
#include "support/snapshot.h"

namespace {

// Counts the pixels with any opacity at all.
int coveredPixels(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0;
    return covered;
}

TEST(Icons, EveryMappedSymbolRendersInTheWantedColour) {
    Snapshot::useTheme();
    const auto symbols = Icons::symbols();
    ASSERT_FALSE(symbols.isEmpty());

    constexpr int cell = 230;
    // Four columns of 230 px and rows 40 px high. (n + 3) / 4 rounds up, so 9 symbols give 3 rows
    // and a sheet 120 px tall.
    QImage sheet(cell * 4, 40 * int((symbols.size() + 3) / 4), QImage::Format_ARGB32);
    sheet.fill(Theme::page());
    QPainter painter(&sheet);
    painter.setFont(Theme::text(11));
    painter.setPen(Theme::inkSoft());

    for (int i = 0; i < symbols.size(); ++i) {
        const auto& symbol = symbols[i];
        EXPECT_TRUE(QFile::exists(Icons::resourcePath(symbol))) << symbol.toStdString();
        const auto image = Icons::image(symbol, 16, Theme::coral(), 1);
        ASSERT_FALSE(image.isNull()) << symbol.toStdString();
        // More than 10 covered pixels rules out an icon that draws nothing or only a speck.
        EXPECT_GT(coveredPixels(image), 10) << symbol.toStdString();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only fully opaque pixels are compared; partly transparent edge pixels are left
                // out of the colour check.
                if (qAlpha(image.pixel(x, y)) == 255) {
                    ASSERT_EQ(QColor(image.pixel(x, y)).rgb(), Theme::coral().rgb());
                }
            }
        }

        // Symbol i goes to column i % 4 and row i / 4, so i = 5 is drawn at (238, 48), with its
        // name 26 px to the right.
        const QPoint at((i % 4) * cell + 8, (i / 4) * 40 + 8);
        Icons::paint(painter, QRectF(at, QSizeF(20, 20)), symbol, 20, Theme::ink());
        painter.drawText(at + QPoint(26, 15), symbol);
    }
    painter.end();
    Snapshot::save(sheet, "icons");
}

// An unknown symbol gives an empty path, a null image and a null icon, and paint() leaves the
// canvas untouched.
TEST(Icons, UnknownSymbolDrawsNothing) {
    EXPECT_TRUE(Icons::resourcePath("no.such.symbol").isEmpty());
    EXPECT_TRUE(Icons::image("no.such.symbol", 14, Qt::white, 1).isNull());
    EXPECT_TRUE(Icons::icon("no.such.symbol", Qt::white).isNull());

    QImage canvas(20, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    Icons::paint(painter, canvas.rect(), "no.such.symbol", 14, Qt::white);
    painter.end();
    EXPECT_EQ(coveredPixels(canvas), 0);
}

// At ratio 2 the image is 28 × 28 pixels but reports 14 × 14 device-independent size. A second
// identical request returns an image with the same cacheKey, that is, the same stored image.
TEST(Icons, RendersSharpForTheDeviceRatio) {
    const auto image = Icons::image("sparkles", 14, Qt::white, 2);
    EXPECT_EQ(image.size(), QSize(28, 28));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(14, 14));
    EXPECT_EQ(Icons::image("sparkles", 14, Qt::white, 2).cacheKey(), image.cacheKey());
}

} // namespace
