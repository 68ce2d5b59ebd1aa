/*
 * Tests PageScroll, the scrolling frame that holds a page's content, and PageTitle, the page's
 * heading. The PageScroll tests cover the column's position and margins, how stacked content sets
 * the scroll range, and drag and drop, which dragOnto drives by sending an enter event and then a
 * drop straight to the viewport. The PageTitle tests cover font size and tracking by title length,
 * when an editable title commits, and rendered snapshots. Each test builds its own widgets, and
 * the fixture only applies the snapshot theme.
 */
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "mainwindow/page_scroll.h"
#include "mainwindow/page_title.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

class PageFrame : public ::testing::Test {
protected:
    void SetUp() override { Snapshot::useTheme(); }
};

// A fixed-height label used as page content, coloured so its extent shows in snapshots. The caller
// owns it until it is added to a page.
QLabel* block(const QString& text, int height) {
    auto* label = new QLabel(text);
    label->setFixedHeight(height);
    label->setStyleSheet("background: #262625; color: #FAFAF8;");
    return label;
}

// Sends a drag of `data` over the page and then drops it; returns whether the drop was taken.
struct DragResult {
    bool entered = false;
    // isTargeted is read while the drag is over the page, before any drop or leave.
    bool targetedWhileOver = false;
    bool dropped = false;
};

DragResult dragOnto(PageScroll& page, QMimeData& data) {
    DragResult result;
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.viewport(), &enter);
    result.entered = enter.isAccepted();
    result.targetedWhileOver = page.isTargeted();
    // When the enter is refused, no drop is sent and dropped stays false.
    if (!result.entered)
        return result;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.viewport(), &drop);
    result.dropped = drop.isAccepted();
    return result;
}

TEST_F(PageFrame, TheColumnKeepsToTheLeftWithTheMarginsAtAnyWidth) {
    // The column grows with the window up to 1168 and stops there. It stays at x 0 instead of
    // moving to the centre.
    const struct {
        int windowWidth;
        int columnWidth;
    } cases[] = {{900, 900}, {1168, 1168}, {1600, 1168}};
    for (const auto& c : cases) {
        PageScroll page;
        auto* content = block("treść", 200);
        page.addContent(content);
        page.resize(c.windowWidth, 600);
        page.show();
        settleEvents();
        EXPECT_EQ(page.column()->x(), 0) << c.windowWidth;
        EXPECT_EQ(page.column()->width(), c.columnWidth) << c.windowWidth;
        const auto topLeft = content->mapTo(page.widget(), QPoint(0, 0));
        // A left margin of 64 and a top margin of 44. The 128 is both side margins, so a 900-wide
        // window gives content 772 wide.
        EXPECT_EQ(topLeft, QPoint(64, 44)) << c.windowWidth;
        EXPECT_EQ(content->width(), c.columnWidth - 128) << c.windowWidth;
    }
}

TEST_F(PageFrame, ContentStacksTopDownAndScrollsWithTheBottomMargin) {
    PageScroll page;
    page.addContent(block("pierwszy", 400));
    auto* second = block("drugi", 400);
    page.addContent(second);
    page.resize(800, 500);
    // The expected range is the 44 top margin, plus the 800 of the two blocks, plus the 90 bottom
    // margin, minus the viewport's height.
    page.show();
    // Laid out by the event loop, which a busy machine may take a while to get to.
    EXPECT_EVENTUALLY_EQ(
        page.verticalScrollBar()->maximum(), 44 + 800 + 90 - page.viewport()->height(), 5000);
    // The second block starts right under the top margin and the first 400-high block.
    EXPECT_EQ(second->mapTo(page.widget(), QPoint(0, 0)).y(), 44 + 400);

    second->setFixedHeight(600); // content that grows later
    // With the second block now 600 high, the content is 1000 high, and the range must follow it
    // without another call.
    EXPECT_EVENTUALLY_EQ(
        page.verticalScrollBar()->maximum(), 44 + 1000 + 90 - page.viewport()->height(), 5000);
}

TEST_F(PageFrame, APageWithoutADropTargetRefusesDropsAndShowsNothing) {
    int calls = 0;
    // No place is given, so the handler must never run.
    PageScroll page(std::nullopt, [&](const QMimeData&, const Place&) {
        ++calls;
        return true;
    });
    page.resize(800, 500);
    page.show();
    QMimeData text;
    text.setText("notatka");
    const auto result = dragOnto(page, text);
    EXPECT_FALSE(result.entered);
    EXPECT_FALSE(result.targetedWhileOver);
    EXPECT_EQ(calls, 0);
}

TEST_F(PageFrame, APageWithADropTargetHandsTheDropToItsPlace) {
    QList<Place> places;
    bool take = true;
    QString received;
    // The handler records each place and text and returns take, which lets the test decide whether
    // the drop is taken.
    PageScroll page(Place{"dom", QString("g-okna")}, [&](const QMimeData& data, const Place& to) {
        places.append(to);
        received = data.text();
        return take;
    });
    page.addContent(block("treść", 300));
    page.resize(900, 560);
    page.show();

    QMimeData text;
    text.setText("twf-item:2024-03-02_090500_dom");
    QMimeData onlyData;
    onlyData.setData("application/octet-stream", "x");

    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(page.isTargeted());
    // The snapshot shows the overlay while the drag is over the page.
    Snapshot::save(page.grab().toImage(), "page_scroll_drop_overlay");
    // Leaving removes the overlay without any drop.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(page.viewport(), &leave);
    EXPECT_FALSE(page.isTargeted());

    auto result = dragOnto(page, text);
    EXPECT_TRUE(result.dropped);
    EXPECT_FALSE(page.isTargeted()) << "the overlay goes with the drop";
    EXPECT_EQ(received, "twf-item:2024-03-02_090500_dom");
    EXPECT_EQ(places, QList<Place>{(Place{"dom", QString("g-okna")})});

    take = false;
    // This data has no text, yet it is still accepted on enter. The handler then returns false,
    // and the drop is refused.
    result = dragOnto(page, onlyData);
    EXPECT_TRUE(result.entered) << "any data is offered to the place";
    EXPECT_FALSE(result.dropped) << "a drop the place does not take is refused";
}

TEST_F(PageFrame, TitleSizeFollowsTheLengthOfTheTitleInCharacters) {
    const QString accented = QString("e") + QChar(0x0301); // one character, two code units
    const struct {
        QString text;
        int size;
        qreal tracking;
    } cases[] = {
        {QString(28, 'a'), 60, -2},
        {QString(29, 'a'), 50, -1.2},
        {accented.repeated(28), 60, -2},
        {QString(48, 'a'), 50, -1.2},
        {QString(49, 'a'), 40, -1.2},
        {"", 60, -2},
    };
    // Up to 28 characters gives 60 with tracking -2, 29 to 48 gives 50 at -1.2, and 49 or more
    // gives 40 at -1.2. The accented case has 56 code units but 28 characters, and the empty title
    // also gets 60.
    for (const auto& c : cases) {
        // The message reports code units, so the accented case shows 56.
        EXPECT_EQ(PageTitle::fontSize(c.text), c.size) << c.text.size();
        EXPECT_EQ(PageTitle::tracking(c.text), c.tracking) << c.text.size();
    }
}

TEST_F(PageFrame, AnEditableTitleCommitsOnReturnAndWhenLeftWithAChange) {
    InterfaceLanguage polish("pl");
    QStringList commits;
    const auto record = [&](const QString& value) { commits.append(value); };
    // The edit field is found as the title's QTextEdit child.
    auto field = [](PageTitle& title) { return title.findChild<QTextEdit*>(); };

    {
        PageTitle title("Temat", "Remont", true, record);
        title.resize(700, 300);
        title.show();
        QTest::keyClick(field(title), Qt::Key_Return);
        EXPECT_EQ(commits, QStringList{"Remont"}) << "Return commits also an unchanged title";
        EXPECT_EQ(field(title)->toPlainText(), "Remont") << "Return breaks no line";
        title.hide();
        EXPECT_EQ(commits.size(), 1) << "nothing changed, nothing more to commit";
    }
    commits.clear();
    {
        PageTitle title("Temat", "Remont", true, record);
        title.show();
        field(title)->moveCursor(QTextCursor::End);
        QTest::keyClicks(field(title), " domu");
        EXPECT_TRUE(commits.isEmpty()) << "typing commits nothing";
        title.hide(); // the page is left
        EXPECT_EQ(commits, QStringList{"Remont domu"});
    }
    commits.clear();
    {
        PageTitle title("Temat", "Remont", true, record);
        title.show();
        field(title)->moveCursor(QTextCursor::End);
        QTest::keyClicks(field(title), "x");
        // Backspace removes the typed x, leaving the field equal to the original title.
        QTest::keyClick(field(title), Qt::Key_Backspace);
        title.hide();
        EXPECT_TRUE(commits.isEmpty()) << "an edit undone by hand commits nothing";
    }
    {
        PageTitle title("Temat", "Remont", true, record);
        title.setText("Budowa");
        EXPECT_EQ(title.value(), "Budowa") << "a rename elsewhere shows in the field";
        // An empty title shows the placeholder in Polish, the interface language set at the top of
        // the test.
        PageTitle empty("Temat", "", true, record);
        EXPECT_EQ(field(empty)->placeholderText(), "Bez tytułu");
    }
}

// Renders one title of each size class and an empty editable title onto one sheet. The middle
// title has 36 characters, which falls in the 50 class, and the long one has more than 48, which
// falls in the 40 class.
TEST_F(PageFrame, RenderTitlesAndThePage) {
    Snapshot::Sheet sheet;
    PageTitle shortTitle("Temat", "Remont domu", false);
    // The height needed at 1040, plus 200 of room below the title.
    shortTitle.resize(1040, shortTitle.heightForWidth(1040) + 200);
    sheet.add("60 pt", Snapshot::grab(&shortTitle));
    PageTitle middle("Grupa", "Instalacja elektryczna i oświetlenie", true);
    middle.resize(1040, 200);
    sheet.add("50 pt, editable", &middle);
    PageTitle longTitle("Temat",
        "Przebudowa poddasza z nowymi oknami dachowymi oraz wymianą całego pokrycia", true);
    longTitle.resize(700, 260);
    sheet.add("40 pt, wrapping", &longTitle);
    PageTitle empty("Temat", "", true);
    empty.resize(700, 140);
    sheet.add("empty, editable", &empty);
    sheet.save("page_titles");
}

} // namespace
