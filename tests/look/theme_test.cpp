/*
 * Checks Theme's fonts, colour tokens and palette. The shipped families must register and resolve
 * at the requested weights and pixel sizes, and registerFontsIn must take only loadable font
 * files. Aliases must return equal colours, and the hover shade and the palette must come from the
 * tokens.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>

#include "look/theme.h"
#include "support/snapshot.h"

namespace {

TEST(Theme, ShippedFamiliesResolveInTheirWeights) {
    // The fonts are registered before QFontInfo runs, so it resolves to the shipped families.
    Theme::registerFonts();
    const struct {
        QFont font;
        QString family;
        int weight;
    } cases[] = {
        {Theme::display(26, Theme::Weight::bold), "Manrope", 700},
        {Theme::display(15, Theme::Weight::semibold), "Manrope", 600},
        {Theme::text(14), "Source Sans 3", 400},
        {Theme::text(14, Theme::Weight::medium), "Source Sans 3", 500},
        {Theme::text(16, Theme::Weight::semibold), "Source Sans 3", 600},
        {Theme::text(10, Theme::Weight::bold), "Source Sans 3", 700},
    };
    for (const auto& c : cases) {
        const QFontInfo info(c.font);
        EXPECT_EQ(info.family(), c.family);
        EXPECT_EQ(info.weight(), c.weight) << c.family.toStdString();
        EXPECT_EQ(info.pixelSize(), c.font.pixelSize());
    }
}

TEST(Theme, RegistersFontFilesOfAnyCaseAndSkipsTheRest) {
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(":/Fonts/Manrope-Bold.ttf", folder.filePath("MANROPE.TTF")));
    QFile text(folder.filePath("readme.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a font");
    text.close();
    QDir(folder.path()).mkdir("nested");
    ASSERT_TRUE(QFile::copy(":/Fonts/SourceSans3-Bold.ttf", folder.filePath("nested/s.ttf")));
    QFile broken(folder.filePath("broken.otf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("garbage");
    broken.close();

    // Only MANROPE.TTF registers: an upper-case extension is accepted, the copy inside "nested" is
    // not picked up, readme.txt is skipped and broken.otf does not load. A missing folder gives an
    // empty list.
    EXPECT_EQ(Theme::registerFontsIn(folder.path()), QStringList{"Manrope"});
    EXPECT_TRUE(Theme::registerFontsIn(folder.filePath("missing")).isEmpty());
}

TEST(Theme, AliasesAndHoverShade) {
    EXPECT_EQ(Theme::box(), Theme::card());
    EXPECT_EQ(Theme::accent(), Theme::coral());
    // page() returns the same object on every call.
    EXPECT_EQ(&Theme::page(), &Theme::page());

    // White at 5 % over the page is a barely lighter grey, not white.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Theme::page());
    QPainter(&image).fillRect(0, 0, 1, 1, Theme::hover());
    const QColor shown = image.pixelColor(0, 0);
    // With page red at 25, white at 5 % gives 25 + 230 × 0.05 = 36.5, so 36 or 37; equal red and
    // green keep the shade grey.
    EXPECT_NEAR(shown.red(), 25 + (255 - 25) * 0.05, 1);
    EXPECT_EQ(shown.red(), shown.green());

    EXPECT_NEAR(Theme::withOpacity(Theme::coral(), 0.12).alphaF(), 0.12, 0.001);
    // withOpacity scales the colour's existing alpha: hover's 0.05 halved is 0.025.
    EXPECT_NEAR(Theme::withOpacity(Theme::hover(), 0.5).alphaF(), 0.025, 0.001);
}

TEST(Theme, PaletteIsDarkFromTheTokens) {
    const auto palette = Theme::palette();
    EXPECT_EQ(palette.color(QPalette::Window), Theme::page());
    EXPECT_EQ(palette.color(QPalette::WindowText), Theme::ink());
    EXPECT_EQ(palette.color(QPalette::Base), Theme::card());
    EXPECT_EQ(palette.color(QPalette::Highlight), Theme::coral());
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), Theme::inkFaint());
}

} // namespace
