/*
 * Checks small look helpers at the window's edges. OneLine flattening and the eliding OneLineLabel
 * are covered, as are PopoverPlacement's choice of position and of usable height, the raised frame
 * of sheets, and the colour of menu entries marked by DestructiveAction. Pixel checks grab widgets
 * drawn under Snapshot::useTheme and scan them with hasColour. Its near() accepts a difference of
 * up to 8 on each of red, green and blue and ignores alpha. Several tests also save their pictures
 * through Snapshot so they can be looked at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/destructive_action.h"
#include "look/dialog_sheet.h"
#include "look/name_prompt.h"
#include "look/one_line.h"
#include "look/one_line_label.h"
#include "look/popover_placement.h"
#include "look/theme.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

// Whether a colour lies within a few steps of another on every channel.
bool near(QColor color, QColor wanted) {
    return std::abs(color.red() - wanted.red()) <= 8
        && std::abs(color.green() - wanted.green()) <= 8
        && std::abs(color.blue() - wanted.blue()) <= 8;
}

// Scans every pixel of the area with both edges included, since QRect's right() and bottom() are
// inclusive, and stops at the first one near the wanted colour; an empty area gives false.
bool hasColour(const QImage& image, const QRect& area, const QColor& wanted) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixelColor(x, y), wanted))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(OneLine, ControlCharactersShowAsSpaces) {
    struct Case {
        const char16_t* title;
        const char16_t* shown;
    };
    // Each control character, including CR, tab, ESC and the Unicode line and paragraph
    // separators, becomes one space, so CRLF gives two spaces and leading or trailing newlines
    // keep their width; letters with Polish diacritics and emoji pass unchanged.
    for (const auto& [title, shown] : {
             Case{u"Umowa.pdf", u"Umowa.pdf"},
             Case{u"Umowa\n2026.pdf", u"Umowa 2026.pdf"},
             Case{u"Umowa\r\n2026", u"Umowa  2026"},
             Case{u"a\tb\u001bc", u"a b c"},
             Case{u"\nSpotkanie\n", u" Spotkanie "},
             Case{u"linia\u2028akapit\u2029koniec", u"linia akapit koniec"},
             Case{u"Zażółć 🎙️ gęślą", u"Zażółć 🎙️ gęślą"},
         }) {
        EXPECT_EQ(OneLine::flattened(QString::fromUtf16(title)), QString::fromUtf16(shown))
            << QString::fromUtf16(title).toStdString();
    }
}

TEST(OneLine, ALabelKeepsOneLineAndElidesWithAnEllipsis) {
    Snapshot::useTheme();
    const auto font = Theme::text(16);
    OneLineLabel label(
        QStringLiteral("Notatka z\nrozmowy o budżecie na przyszły rok"), font, Theme::ink());
    const QFontMetricsF metrics(font);
    // The hint is one font line rounded up, whatever newlines the text held.
    EXPECT_EQ(label.sizeHint().height(), int(std::ceil(metrics.height()))) << "one line high";
    EXPECT_LT(label.minimumSizeHint().width(), 20) << "a row can make it narrow";

    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), QStringLiteral("Notatka z rozmowy o budżecie na przyszły rok"));
    // At 120 pixels the flattened text no longer fits, so it is cut after its start and ends with
    // an ellipsis, with the whole shown string's advance kept within the width; text() still
    // returns the original with its newline.
    label.resize(120, label.sizeHint().height());
    const auto shown = label.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Notatka z"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), 120);
    EXPECT_EQ(label.text(), QStringLiteral("Notatka z\nrozmowy o budżecie na przyszły rok"));
}

TEST(PopoverPlacement, StaysInsideTheWindowOrElseTheScreen) {
    using PopoverPlacement::Align;
    const QRect screen(0, 0, 1280, 720);
    const QRect window(100, 50, 1100, 650); // right edge 1199, bottom 699
    struct Case {
        const char* what;
        QRect anchor;
        QSize size;
        Align align;
        QRect bounds; // the window or the screen
        QPoint expected;
    };
    // Worked cases: the anchor's bottom is at 100 + 30 = 130 and the gap of 4 puts the top at 134;
    // centred, QRect's inclusive right edge 379 gives a centre of 339, less half of 200 is 239;
    // near the right edge x is pulled back so the popover ends on the window's 1199; near the
    // bottom it opens above at 600 - 4 - 300 = 296; with room on neither side it is pinned to the
    // window's bottom at 700 - 400.
    for (const auto& c : {
             Case{"room below", {300, 100, 80, 30}, {200, 100}, Align::left, window, {300, 134}},
             Case{"centred under the anchor", {300, 100, 80, 30}, {200, 100}, Align::center, window,
                 {239, 134}},
             Case{"near the right edge", {1150, 60, 40, 26}, {340, 200}, Align::center, window,
                 {1200 - 340, 90}},
             Case{"near the bottom: above", {300, 600, 200, 40}, {200, 300}, Align::left, window,
                 {300, 296}},
             Case{"no room either side", {300, 300, 200, 40}, {200, 400}, Align::left, window,
                 {300, 700 - 400}},
             Case{"wider than the window", {150, 60, 40, 26}, {1200, 100}, Align::left, screen,
                 {80, 90}},
             Case{"no room in the window, room below it on the screen", {300, 100, 200, 40},
                 {200, 570}, Align::left, screen, {300, 144}},
         }) {
        // The containment check holds for every case: most stay in the window, while the too-wide
        // popover and the one that fits only below the window are held to the screen.
        const auto at = PopoverPlacement::within(c.anchor, c.size, 4, c.align, window, screen);
        EXPECT_EQ(at, c.expected) << c.what;
        EXPECT_TRUE(c.bounds.contains(QRect(at, c.size))) << c.what;
    }
}

// A popover as tall as the room beside its anchor opens without covering the anchor, wherever the
// anchor stands: inside the window where the window has room for its smallest form, else inside
// the screen.
TEST(PopoverPlacement, APopoverAsTallAsTheRoomKeepsClearOfItsAnchor) {
    using PopoverPlacement::roomWithin;
    const QRect screen(0, 0, 1024, 600);
    const QRect window(0, 0, 1024, 570);
    // Anchors step down the window 30 pixels at a time; each popover takes the room roomWithin
    // reports for a smallest form of 120, capped at 460.
    for (int top = 0; top + 40 <= 570; top += 30) {
        const QRect anchor(200, top, 300, 40);
        const QSize size(400, std::min(roomWithin(anchor, 4, window, screen, 120), 460));
        const QRect placed(PopoverPlacement::within(
                               anchor, size, 4, PopoverPlacement::Align::left, window, screen),
            size);
        EXPECT_TRUE(window.contains(placed)) << top;
        EXPECT_FALSE(placed.intersects(anchor)) << top;
    }
    // Room is taken on the larger side: below an anchor spanning 100 to 139 the window's bottom
    // 569 leaves 569 - 139 - 4 = 426 against 96 above; near the bottom the side above wins with
    // 500 - 4 = 496.
    EXPECT_EQ(roomWithin({200, 100, 300, 40}, 4, window, screen, 120), 569 - 139 - 4);
    EXPECT_EQ(roomWithin({200, 500, 300, 40}, 4, window, screen, 120), 500 - 4);
    // A low window without room for the smallest form: the screen's room.
    const QRect low(0, 300, 600, 200);
    // The low window spans 300 to 499, so above the anchor it offers 420 - 4 - 300 = 116; that is
    // less than a smallest form of 120, so the screen's 416 counts, while with 100 the window's
    // 116 is enough.
    EXPECT_EQ(roomWithin({20, 420, 200, 30}, 4, low, screen, 120), 420 - 4);
    EXPECT_EQ(roomWithin({20, 420, 200, 30}, 4, low, screen, 100), 420 - 4 - 300);
}

TEST(SheetFrame, SheetsDrawARaisedBackgroundInsideABorder) {
    Snapshot::useTheme();
    Snapshot::Sheet sheet;
    // The prompt is built once per interface language so the frame is checked for both label
    // lengths; save's result is opened as an image file, and a null image means no readable sheet
    // was written.
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        NamePrompt prompt({L(QStringLiteral("Nazwa tematu")), {}, L(QStringLiteral("Nazwa")),
                              L(QStringLiteral("Zapisz"))},
            QStringLiteral("Alfa"), {});
        const auto image = Snapshot::grab(&prompt);
        EXPECT_TRUE(Snapshot::showsSheetFrame(image)) << language;
        sheet.add(QStringLiteral("name prompt (%1)").arg(language), image);
    }
    EXPECT_FALSE(QImage(sheet.save(QStringLiteral("sheet_frames"))).isNull());
}

TEST(DestructiveAction, AMarkedMenuEntryIsDrawnInTheDestructiveColour) {
    Snapshot::useTheme();
    QMenu menu;
    auto* plain = menu.addAction(QStringLiteral("Zmień nazwę…"));
    auto* trash = menu.addAction(QStringLiteral("Przenieś do Kosza"));
    // Two entries share a title and differ only in their mark and enabled state, so the colour
    // checks separate the effect of mark() from that of disabling.
    DestructiveAction::mark(*trash);
    auto* disabled = menu.addAction(QStringLiteral("Przenieś do Kosza"));
    DestructiveAction::mark(*disabled);
    disabled->setEnabled(false);
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const auto image = menu.grab().toImage();
    // actionGeometry gives each entry's rectangle in the menu's own coordinates, which match the
    // grabbed image.
    EXPECT_TRUE(hasColour(image, menu.actionGeometry(trash), Theme::coral()));
    EXPECT_FALSE(hasColour(image, menu.actionGeometry(plain), Theme::coral()));
    EXPECT_FALSE(hasColour(image, menu.actionGeometry(disabled), Theme::coral()))
        << "a disabled entry stays faint";
    Snapshot::save(image, QStringLiteral("destructive_menu_entry"));
}
