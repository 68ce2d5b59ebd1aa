/*
 * Exercises the shared look controls. It renders each one into a snapshot sheet in its pointer and
 * enabled states, then checks sizes, sampled pixel colours, click routing and hover tracking. The
 * fixture calls Snapshot::useTheme before every test, so colours compared with Theme::page, coral,
 * card and the rest match what the widgets paint with. Pixels come from Snapshot::grab images.
 * Points inside a fill are compared exactly, and antialiased edges go through the isCoral
 * tolerance.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "library/localization.h"
#include "look/ai_icon.h"
#include "look/bar_button.h"
#include "look/check_box.h"
#include "look/ghost_button.h"
#include "look/hover_icon_button.h"
#include "look/hover_row.h"
#include "look/kicker.h"
#include "look/paragraph.h"
#include "look/section_title.h"
#include "look/selectable_label.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"
#include "look/window_drag_area.h"
#include "support/snapshot.h"

namespace {

class SharedControls : public ::testing::Test {
protected:
    void SetUp() override { Snapshot::useTheme(); }
};

QColor pixel(const QImage& image, QPoint at) {
    return image.pixelColor(at);
}

// Coral or nearly so (antialiased edges).
bool isCoral(const QColor& color) {
    // The thresholds accept blended edge pixels that remain strongly red, so a ring check passes
    // without knowing the edge's exact alpha.
    return color.red() > 220 && color.green() < 100 && color.blue() < 100;
}

// The three looks of a button that the pointer and the mouse give it.
void addStates(Snapshot::Sheet& sheet, const QString& name, QAbstractButton* button) {
    sheet.add(name + " normal", button);
    Snapshot::setHovered(button, true);
    // The wait gives any hover animation time to run before the grab.
    QTest::qWait(200);
    sheet.add(name + " hover", button);
    // Pressed is grabbed while still hovered, as a real press would look. Down and hover are both
    // cleared, with another wait, so the disabled look shows no hover.
    button->setDown(true);
    sheet.add(name + " pressed", button);
    button->setDown(false);
    Snapshot::setHovered(button, false);
    QTest::qWait(200);
    button->setEnabled(false);
    sheet.add(name + " disabled", button);
    button->setEnabled(true);
}

// Every control goes into one sheet saved as an image for inspection; the only assertion is that
// the saved image loads.
TEST_F(SharedControls, RenderEveryControlInItsStates) {
    Snapshot::Sheet sheet;
    VessamoorMark mark12(12), mark24(24);
    sheet.add("VessamoorMark 12", &mark12);
    sheet.add("VessamoorMark 24", &mark24);
    Kicker kicker("Zażółć temat");
    sheet.add("Kicker", &kicker);

    auto* label = new QLabel("Wiersz listy (HoverRow)");
    HoverRow row(label, [] {});
    row.resize(320, row.sizeHint().height());
    addStates(sheet, "HoverRow", &row);

    GhostButton ghost("Opróżnij kosz", "trash", false, [] {});
    addStates(sheet, "GhostButton", &ghost);
    GhostButton prominent("Nagraj tutaj", "mic", true, [] {});
    addStates(sheet, "GhostButton prominent", &prominent);

    BarButton bar("Zrzut ekranu", "camera.viewfinder", QStringLiteral("Ctrl+Alt+S"), false, [] {});
    addStates(sheet, "BarButton", &bar);
    BarButton barProminent("Zakończ", "stop.fill", std::nullopt, true, [] {});
    addStates(sheet, "BarButton prominent", &barProminent);

    SectionTitle title("Materiały", 12);
    title.resize(420, title.sizeHint().height());
    sheet.add("SectionTitle 12", &title);
    SectionTitle bare("Bez licznika");
    bare.resize(420, bare.sizeHint().height());
    sheet.add("SectionTitle", &bare);

    CheckBox unchecked(false), checked(true);
    sheet.add("CheckBox", &unchecked);
    sheet.add("CheckBox checked", &checked);
    // sheet.add captures the widget as it is at that moment, so the same box can be added again
    // after it is disabled.
    checked.setEnabled(false);
    sheet.add("CheckBox checked disabled", &checked);

    HoverIconButton icon("pencil", "Popraw tekst", false, 26, [] {});
    addStates(sheet, "HoverIconButton", &icon);
    HoverIconButton destructive("trash", "Usuń", true, 26, [] {});
    addStates(sheet, "HoverIconButton destructive", &destructive);

    // The icons are destroyed at the end of each pass, which again relies on add capturing them at
    // once.
    for (const qreal size : {10.0, 13.0, 18.0, 30.0}) {
        AIIcon on(true, size, Theme::withOpacity(Theme::coral(), 0.85));
        AIIcon off(false, size, std::nullopt, Theme::inkSoft());
        sheet.add(QStringLiteral("AIIcon on %1").arg(size), &on);
        sheet.add(QStringLiteral("AIIcon off %1").arg(size), &off);
    }
    const auto path = sheet.save("shared_controls");
    EXPECT_FALSE(QImage(path).isNull());
}

TEST_F(SharedControls, MarkMeasures) {
    // The ring doubles from 12 to 24 px only in size, not in width: 1.5 becomes 2, not 3, so it
    // does not scale linearly.
    EXPECT_DOUBLE_EQ(VessamoorMark::ringWidth(12), 1.5);
    EXPECT_NEAR(VessamoorMark::dotDiameter(12), 3.36, 1e-9);
    EXPECT_DOUBLE_EQ(VessamoorMark::ringWidth(24), 2);
    VessamoorMark mark(16);
    EXPECT_EQ(mark.sizeHint(), QSize(16, 16));

    // On the 16 px mark, the centre (8, 8) must be exactly coral (the dot). The top edge (8, 0)
    // only needs to be near coral, since it is antialiased. The point (8, 4) lies in the gap
    // between ring and dot.
    const auto image = Snapshot::grab(&mark);
    EXPECT_EQ(pixel(image, {8, 8}), Theme::coral()); // the dot
    EXPECT_TRUE(isCoral(pixel(image, {8, 0}))); // the ring's top
    EXPECT_NE(pixel(image, {8, 4}), Theme::coral()); // between ring and dot
}

TEST_F(SharedControls, KickerUpperCasesPolishLetters) {
    // The Polish letters show that upper-casing is not limited to ASCII.
    EXPECT_EQ(Kicker("Temat").shownText(), "TEMAT");
    EXPECT_EQ(Kicker("Zażółć").shownText(), "ZAŻÓŁĆ");
}

TEST_F(SharedControls, SectionTitleCount) {
    // A count of zero still shows "0" and takes width, unlike a title made without a count.
    SectionTitle zero("Tematy", 0);
    EXPECT_EQ(zero.countText(), "0");
    SectionTitle none("Tematy");
    EXPECT_EQ(none.countText(), "");
    EXPECT_GT(zero.sizeHint().width(), none.sizeHint().width());

    const QFontMetricsF metrics(Theme::display(26, Theme::Weight::bold, -0.8));
    // The height is the display font's ascent plus descent, with 40 and 14 px added around it; the
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(none.sizeHint().height(), 40 + metrics.ascent() + metrics.descent() + 14, 1);
    EXPECT_EQ(none.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(SharedControls, CheckBoxIsAnEighteenPixelLookWithoutClicks) {
    // The box is a fixed 18×18 look that lets mouse events pass through to whatever lies beneath
    // it.
    CheckBox box(false);
    EXPECT_EQ(box.size(), QSize(18, 18));
    EXPECT_TRUE(box.testAttribute(Qt::WA_TransparentForMouseEvents));
    const auto off = Snapshot::grab(&box);
    // Unchecked, the centre shows the page colour. Checked, (3, 9) lies in the fill and must be
    // exact coral, while (0, 9) is the antialiased outline.
    EXPECT_EQ(pixel(off, {9, 9}), Theme::page()); // clear inside
    box.setChecked(true);
    const auto on = Snapshot::grab(&box);
    EXPECT_EQ(pixel(on, {3, 9}), Theme::coral()); // filled
    EXPECT_TRUE(isCoral(pixel(on, {0, 9}))); // coral outline
}

TEST_F(SharedControls, HoverRowClicksAndHoverFill) {
    int clicks = 0;
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel("Notatka");
    auto* inner = new QPushButton("Inny");
    int innerClicks = 0;
    QObject::connect(inner, &QPushButton::clicked, [&] { ++innerClicks; });
    layout->addWidget(label);
    layout->addWidget(inner);
    HoverRow row(content, [&] { ++clicks; });
    row.resize(300, row.sizeHint().height());
    row.show();
    // The content sits 10 px from the row's left and 7 px from its top.
    EXPECT_EQ(label->geometry().topLeft() + content->pos(), QPoint(10, 7) + QPoint(0, 0));

    // A click on the plain label and one in the empty padding at (290, 3) both count as row
    // clicks. A click on the inner push button is handled only by that button, so clicks stays at
    // 2.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(290, 3)); // empty padding
    EXPECT_EQ(clicks, 2);
    QTest::mouseClick(inner, Qt::LeftButton);
    EXPECT_EQ(innerClicks, 1);
    EXPECT_EQ(clicks, 2);

    // This row has no action: a click on it must do nothing harmful, and hovering still paints a
    // fill that differs from the page at (100, 2).
    HoverRow quiet(new QLabel("Bez akcji"));
    quiet.resize(200, quiet.sizeHint().height());
    quiet.show();
    QTest::mouseClick(&quiet, Qt::LeftButton);
    Snapshot::setHovered(&quiet, true);
    EXPECT_TRUE(quiet.isHovering());
    const auto hovered = Snapshot::grab(&quiet);
    EXPECT_NE(pixel(hovered, {100, 2}), Theme::page());
}

TEST_F(SharedControls, AHoverFollowsThePointerOnceASheetLetsGoOfTheWindow) {
    QWidget window;
    window.resize(300, 200);
    HoverRow row(new QLabel(QStringLiteral("Notatka")), {}, &window);
    row.setGeometry(0, 0, 300, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The pointer moves while the window-modal sheet blocks the window, so after hide() the row's
    // hover must come from where the pointer now is.
    const auto sheetClosesWithThePointerAt = [&](const QPoint& inWindow) {
        QDialog sheet(&window);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        QCursor::setPos(window.mapToGlobal(inWindow));
        sheet.hide();
    };

    // The row starts hovered, so the first case checks that hover is dropped (y 150 is below the
    // 40 px row) and the second that it comes back (y 20).
    Snapshot::setHovered(&row, true);
    sheetClosesWithThePointerAt({150, 150});
    EXPECT_FALSE(row.isHovering()) << "the pointer is below the row";
    sheetClosesWithThePointerAt({150, 20});
    EXPECT_TRUE(row.isHovering()) << "the pointer is over the row";
}

TEST_F(SharedControls, GhostButtonFillsAndActs) {
    int clicks = 0;
    GhostButton quiet("Przywróć", "arrow.uturn.backward", false, [&] { ++clicks; });
    GhostButton prominent("Nagraj tutaj", "mic", true, [] {});
    // At rest the quiet button shows the page colour at its corner and the prominent one shows
    // coral; hovering the quiet one changes its corner.
    EXPECT_EQ(Snapshot::grab(&quiet).pixelColor(2, 2), Theme::page());
    EXPECT_EQ(Snapshot::grab(&prominent).pixelColor(4, 4), Theme::coral());
    Snapshot::setHovered(&quiet, true);
    EXPECT_NE(Snapshot::grab(&quiet).pixelColor(2, 2), Theme::page());

    QTest::mouseClick(&quiet, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // A disabled button ignores the click and no longer reports hovering, even though it was set
    // hovered earlier.
    quiet.setEnabled(false);
    QTest::mouseClick(&quiet, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(quiet.isHovering());

    // Ideal size: a longer title makes a wider button, never a cut one.
    GhostButton longer("Przywróć wszystkie materiały", "arrow.uturn.backward", false, [] {});
    EXPECT_GT(longer.sizeHint().width(), quiet.sizeHint().width());
    EXPECT_EQ(longer.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST_F(SharedControls, BarButtonCardOrCoralWithItsHint) {
    int clicks = 0;
    BarButton plain("Zrzut ekranu", "camera.viewfinder", QStringLiteral("Ctrl+Alt+S"), false,
        [&] { ++clicks; });
    BarButton prominent("Zakończ", "stop.fill", std::nullopt, true, [] {});
    const auto normal = Snapshot::grab(&plain);
    // The point 3 px in from the left, at mid-height, is inside the card fill, and column 0 is the
    // outline. Hovering turns the fill to Theme::selected.
    const QPoint inside(3, normal.height() / 2);
    EXPECT_EQ(normal.pixelColor(inside), Theme::card());
    EXPECT_NE(normal.pixelColor(0, normal.height() / 2), Theme::card()) << "outlined";
    Snapshot::setHovered(&plain, true);
    EXPECT_EQ(Snapshot::grab(&plain).pixelColor(inside), Theme::selected());
    // Coral reaches column 1 whether hovered or not, so the coral fill has no contrasting border.
    for (const bool hovered : {false, true}) {
        Snapshot::setHovered(&prominent, hovered);
        const auto image = Snapshot::grab(&prominent);
        EXPECT_TRUE(isCoral(image.pixelColor(1, image.height() / 2)))
            << "no border on the coral fill, hovered " << hovered;
    }
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    BarButton withoutHint("Zrzut ekranu", "camera.viewfinder", std::nullopt, false, [] {});
    // The shortcut hint adds width, and with a Fixed policy the button keeps that hinted width.
    EXPECT_GT(plain.sizeHint().width(), withoutHint.sizeHint().width()) << "room for the hint";
    EXPECT_EQ(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// On a coral fill a coral ring at the edge would not show: the fill draws in, leaving a gap.
TEST_F(SharedControls, CoralButtonsShowTheirFocusRingApartFromTheFill) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* bar = new BarButton("Przypisz", "arrow.right", std::nullopt, true, [] {});
    auto* ghost = new GhostButton("Nagraj tutaj", "mic", true, [] {});
    row->addWidget(new QPushButton("Przed"));
    row->addWidget(bar);
    row->addWidget(ghost);
    window.show();
    // Keyboard focus only takes effect in the active window, so the test waits for activation
    // before focusing the buttons.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Snapshot::Sheet sheet;
    for (auto* button : std::initializer_list<QAbstractButton*>{bar, ghost}) {
        const auto unfocused = Snapshot::grab(button);
        const int y = unfocused.height() / 2;
        // Unfocused, the coral fill reaches column 2.
        EXPECT_TRUE(isCoral(unfocused.pixelColor(2, y)));

        // With tab focus, the first 6 px read ring, gap, fill: column 0 is reddish, column 2 is
        // not coral, and column 6 is coral again.
        button->setFocus(Qt::TabFocusReason);
        const auto focused = Snapshot::grab(button);
        const auto ring = focused.pixelColor(0, y);
        EXPECT_GT(ring.red(), ring.green() + 40) << "the coral ring at the edge";
        EXPECT_FALSE(isCoral(focused.pixelColor(2, y))) << "the gap inside the ring";
        EXPECT_TRUE(isCoral(focused.pixelColor(6, y))) << "the fill within";
        sheet.add(button->accessibleName() + " focused", focused);

        // Focus from a click shows no ring.
        button->clearFocus();
        // Focus gained by a mouse click must grab identically to the unfocused image.
        button->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(Snapshot::grab(button), unfocused);
    }
    sheet.save("coral_focus_ring");
}

TEST_F(SharedControls, DestructiveIconButtonShowsCoralOnlyUnderThePointer) {
    HoverIconButton plain("trash", "Usuń", false, 24, [] {});
    HoverIconButton destructive("trash", "Usuń", true, 24, [] {});
    EXPECT_EQ(destructive.size(), QSize(24, 24));
    // At rest the destructive button is pixel-identical to the plain one; only hovering tells them
    // apart.
    EXPECT_EQ(Snapshot::grab(&plain), Snapshot::grab(&destructive));

    Snapshot::setHovered(&destructive, true);
    // The test waits up to 20 s for the hover animation to reach 1.0, so the grab shows the full
    // hover state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return destructive.hoverProgress() == 1.0; }, 20000));
    const auto lit = Snapshot::grab(&destructive);
    // (4, 12) lies inside the fill but left of the glyph; red exceeding green by more than 5 shows
    // the faint coral tint.
    const QColor corner = pixel(lit, {4, 12});
    EXPECT_GT(corner.red(), corner.green() + 5); // faint coral fill
    bool coralInk = false;
    // Every pixel of the 24×24 image is scanned, since any coral in the glyph passes the check.
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 24; ++y)
            coralInk |= isCoral(lit.pixelColor(x, y));
    EXPECT_TRUE(coralInk);

    EXPECT_EQ(destructive.toolTip(), "Usuń");
    // The tooltip escapes markup, so tags in the label show as text.
    HoverIconButton tagged("pencil", "<b>Ala</b>", false, 24, [] {});
    EXPECT_TRUE(tagged.toolTip().contains("&lt;b&gt;Ala&lt;/b&gt;"));
}

TEST_F(SharedControls, AIIconOffImageMeasuresAndCache) {
    // At 10 and 30 px the cut is 0.28 and the slash 0.11 of the size. At 5 px the cut is 2.6
    // rather than 1.4, so small sizes do not follow that proportion.
    EXPECT_NEAR(AIIcon::cutWidth(10), 2.8, 1e-9);
    EXPECT_NEAR(AIIcon::cutWidth(30), 8.4, 1e-9);
    EXPECT_NEAR(AIIcon::slashWidth(10), 1.1, 1e-9);
    EXPECT_NEAR(AIIcon::slashWidth(30), 3.3, 1e-9);
    EXPECT_DOUBLE_EQ(AIIcon::cutWidth(5), 2.6);
    // The off image is larger than the icon's size: 12 for a size of 10.
    EXPECT_EQ(AIIcon::offSide(10), 12);
    // Equal cache keys show the same size reuses one cached image, while a different size gets its
    // own.
    EXPECT_EQ(AIIcon::offImage(10).cacheKey(), AIIcon::offImage(10).cacheKey());
    EXPECT_NE(AIIcon::offImage(10).cacheKey(), AIIcon::offImage(30).cacheKey());

    // Along the diagonal the slash is solid; just beside it the cut left a gap.
    const auto image = AIIcon::offImage(30);
    // Points are given in logical units and scaled by the device pixel ratio to reach image
    // pixels.
    const qreal ratio = image.devicePixelRatio();
    const auto at
        = [&](qreal x, qreal y) { return qAlpha(image.pixel(int(x * ratio), int(y * ratio))); };
    EXPECT_EQ(at(16, 16), 255);
    // Moving 2.6 in x and −2.6 in y puts the point about 3.68 (2.6·√2) from the diagonal. That is
    // beyond half the slash width (1.65) and within half the cut width (4.2), so it must be fully
    // transparent.
    EXPECT_EQ(at(16 + 2.6, 16 - 2.6), 0);

    AIIcon on(true, 13);
    AIIcon off(false, 13);
    // Accessible names are compared through L(), so the check follows the localized text.
    EXPECT_EQ(on.accessibleName(), L("Analiza AI włączona"));
    EXPECT_EQ(off.accessibleName(), L("AI wyłączone — tylko lokalnie"));
}

TEST_F(SharedControls, WindowDragAreaTakesPressesItsChildrenLeave) {
    WindowDragArea area;
    auto* button = new QPushButton("x", &area);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    area.resize(200, 40);
    area.show();
    // The press at (150, 20) hits the area itself, not its child. The child button still receives
    // its own click.
    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(150, 20)); // no crash offscreen
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SharedControls, SelectableLabelMeasuresItsTextAsItNowIs) {
    SelectableLabel label(QStringLiteral("Krótko."), Theme::text(15), Theme::ink());
    // A second call at the same width must return the same height.
    const int oneLine = label.heightForWidth(200);
    EXPECT_EQ(label.heightForWidth(200), oneLine);

    // Each change the height depends on is measured afresh, as a plain QLabel measures it.
    const auto longer = QStringLiteral("Dużo dłuższy tekst, który na dwustu punktach szerokości "
                                       "zawija się w kilka linijek.");
    // Text, font and margins each change the height. After all three, the label must measure
    // exactly as a word-wrapped, mouse-selectable QLabel with the same settings.
    label.setText(longer);
    EXPECT_GT(label.heightForWidth(200), oneLine);
    const int wrapped = label.heightForWidth(200);
    label.setFont(Theme::text(22));
    EXPECT_GT(label.heightForWidth(200), wrapped);
    label.setContentsMargins(0, 10, 0, 10);
    QLabel plain(longer);
    plain.setWordWrap(true);
    plain.setFont(Theme::text(22));
    plain.setContentsMargins(0, 10, 0, 10);
    plain.setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (const int width : {120, 200, 640})
        EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << width;
}

// The label draws its text as a selectable QLabel does: measured the same, nothing is cut.
TEST_F(SharedControls, SelectableLabelIsAsTallAsTheLabelItDrawsAs) {
    // The texts cover one short line, paragraphs split by a blank line and by a single newline, a
    // long unbreakable URL, and mixed scripts with a ligature.
    const QString texts[] = {
        QStringLiteral("Krótko."),
        QStringLiteral("Pierwszy akapit o oknach.\n\nDrugi akapit, po pustej linijce, dłuższy "
                       "niż szerokość kolumny, więc się zawija.\nTrzeci."),
        QStringLiteral("https://example.com/bardzo/dluga/sciezka/bez/spacji/ktora/sie/nie/miesci"),
        QStringLiteral("Zażółć gęślą jaźń — 東京で会議 — ﬁnał"),
    };
    for (const auto& text : texts) {
        for (const int size : {13, 15, 18}) {
            SelectableLabel label(text, Theme::text(size), Theme::ink());
            QLabel plain(text);
            plain.setWordWrap(true);
            plain.setFont(Theme::text(size));
            plain.setTextInteractionFlags(Qt::TextSelectableByMouse);
            for (const int width : {40, 120, 333, 640, 2000})
                EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width))
                    << qPrintable(text) << " at " << size << " px, " << width << " wide";
            // Its sizes fit the text at their own widths.
            const auto hint = label.sizeHint();
            // The size hint must be tall enough for a plain QLabel at the hint's own width, and
            // the minimum width must match QLabel's.
            EXPECT_GE(hint.height(), plain.heightForWidth(hint.width())) << qPrintable(text);
            const auto least = label.minimumSizeHint();
            EXPECT_EQ(least.width(), plain.minimumSizeHint().width()) << qPrintable(text);
        }
    }
}

TEST_F(SharedControls, ParagraphMeasuresAndDrawsItsTextAsItNowIs) {
    const auto text = QStringLiteral("Marek — przyśle wycenę okien i drzwi balkonowych do piątku, "
                                     "razem z terminem montażu.");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Black);
    const std::pair<const char*, std::function<void(Paragraph&)>> changes[] = {
        {"nothing", [](Paragraph&) {}},
        {"font", [](Paragraph& p) { p.setFont(Theme::text(22)); }},
        {"line spacing", [](Paragraph& p) { p.setLineSpacing(6); }},
        {"formats",
            [&bold](Paragraph& p) {
                p.setFormats({{0, 40, bold}});
            }},
    };
    // A paragraph measured at other widths, then changed, measures and draws as one made with
    // every change so far.
    Paragraph kept(text, Theme::text(15), Theme::ink());
    // Before each change the kept paragraph is measured at several widths and for its size hint,
    // so any stored measurement would be stale after apply. fresh is built with changes 0 through
    // step and serves as the reference.
    for (qsizetype step = 0; step < std::size(changes); ++step) {
        const auto& [change, apply] = changes[step];
        for (const int width : {90, 200, 640})
            (void)kept.heightForWidth(width);
        (void)kept.sizeHint();
        apply(kept);
        Paragraph fresh(text, Theme::text(15), Theme::ink());
        for (qsizetype made = 0; made <= step; ++made)
            changes[made].second(fresh);
        EXPECT_EQ(kept.sizeHint(), fresh.sizeHint()) << change;
        // 200 comes twice, so a height measured again after other widths must still match.
        for (const int width : {120, 200, 640, 200}) {
            EXPECT_EQ(kept.heightForWidth(width), fresh.heightForWidth(width))
                << change << " at " << width;
        }
        for (const int width : {150, 400}) {
            kept.resize(width, kept.heightForWidth(width));
            fresh.resize(width, fresh.heightForWidth(width));
            // Both paragraphs are resized to their measured heights and must draw pixel-identical
            // images.
            EXPECT_EQ(kept.grab().toImage(), fresh.grab().toImage()) << change << " at " << width;
        }
    }
}

} // namespace
