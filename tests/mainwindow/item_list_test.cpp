/*
 * Tests the item list parts: ItemRowDelegate's row layout and texts, StatusText's table,
 * ItemListModel's drag data, and ItemListView's height, clicks, loading row, refresh behaviour and
 * rendering. The fixture writes a topic with a nested group to disk, with one item per status,
 * each an hour older than the one before. A fresh AppState therefore loads them as seven rows in
 * kStatuses order, and applyStatuses then sets each status in memory.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include "appstate/app_state.h"
#include "appstate/item_drag.h"
#include "appstate/item_list_model.h"
#include "look/spinner.h"
#include "look/theme.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/item_row_delegate.h"
#include "mainwindow/page_scroll.h"
#include "mainwindow/source_chip.h"
#include "mainwindow/status_text.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

using namespace LibraryFixture;

namespace {

// A fixed UTC moment; every written item is placed relative to it, so list order is known in
// advance.
const QDateTime kStart(QDate(2024, 3, 2), QTime(9, 0), Qt::UTC);

// One item per status, newest first, in a nested group of "dom"; the second has a note and
// open change requests.
const QList<std::pair<QString, SessionStatus>> kStatuses = {
    {"nagranie", SessionStatus::recording},
    {"transkrypcja", SessionStatus::transcribing},
    {"analiza", SessionStatus::analyzing},
    {"gotowe-do-analizy", SessionStatus::ready},
    {"gotowe", SessionStatus::done},
    {"blad", SessionStatus::error},
    {"surowe", SessionStatus::notProcessed},
};

class ItemListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        // "dom" holds g-1 and g-2, with g-2 nested in g-1; all seven status items go into g-2.
        writeConfig(configWith({project("dom", "Dom nad jeziorem",
            {group("g-1", "Parter"), group("g-2", "Kuchnia", QString("g-1"))})}));
        const QStringList kinds = {"note", "import", "email", "text", "file", "image", "pin"};
        for (qsizetype i = 0; i < kStatuses.size(); ++i) {
            const auto& id = kStatuses[i].first;
            // Item i is 3600·i seconds older than kStart, so index 0 (nagranie) is the newest and
            // row order matches kStatuses.
            writeItem(id, "dom", QString("g-2"), kStart.addSecs(-3600 * i), [&](SessionMeta& m) {
                m.kind = kinds[i];
                m.title = QString("Rozmowa o %1").arg(id);
                if (i == 1)
                    m.userNote = QString("oddzwonić do elektryka");
            });
        }
        // Three entries in transkrypcja's result; the badge test reads them back as "3 zmiany".
        writeResult("transkrypcja", {"a", "b", "c"});
    }

    // Gives each loaded item its status, as a reload during processing would.
    static void applyStatuses(AppState& state) {
        // Each loaded item whose id is in kStatuses gets that status; other items keep theirs.
        for (auto& item : state.sessions) {
            for (const auto& [id, status] : kStatuses) {
                if (item.id == id)
                    item.status = status;
            }
        }
        // Emitting itemsChanged lets models and views that listen refresh, as after a status
        // change during processing.
        emit state.itemsChanged();
    }
};

TEST_F(ItemListTest, RowLayoutKeepsTheRightHandPartsAndCutsTheTitleAndNoteFirst) {
    ItemRowDelegate::Texts texts;
    texts.icon = "mic";
    texts.title = "Rozmowa z wykonawcą o terminie wymiany okien na parterze i piętrze";
    texts.note = "oddzwonić w poniedziałek rano";
    texts.badge = "3 zmiany";
    texts.path = "Dom nad jeziorem / Parter / Kuchnia";
    texts.status = SessionStatus::ready;
    texts.date = "2 mar 2024, 10:00";

    const struct {
        int width;
        bool noteShown;
        bool titleCut;
    } cases[] = {{1400, true, false}, {560, false, true}};
    for (const auto& c : cases) {
        // A 20-pixel high row inset 10 pixels on each side, so the content width is 1380 or 540.
        const QRectF content(10, 7, c.width - 20, 20);
        const auto g = ItemRowDelegate::layout(texts, content);
        // Left to right, never overlapping, inside the row.
        QList<QRectF> order = {g.icon, g.title};
        if (c.noteShown)
            order.append(g.note);
        order += {g.badge, g.path, g.status, g.date};
        for (qsizetype i = 1; i < order.size(); ++i)
            EXPECT_GE(order[i].left(), order[i - 1].right() + 8 - 0.01) << c.width << " " << i;
        EXPECT_NEAR(g.date.right(), content.right(), 0.01) << c.width;
        EXPECT_GE(g.path.left() - g.badge.right(), 24 - 0.01) << "the flexible space";
        EXPECT_EQ(g.note.isEmpty(), !c.noteShown) << c.width;
        // The path is capped at a third of the content width, 180 pixels at 540.
        EXPECT_LE(g.path.width(), content.width() / 3 + 0.01);
        EXPECT_EQ(g.status.width(), StatusText::width(SessionStatus::ready))
            << "status and date are never cut";
        // The title counts as cut when its rect is narrower than the full text measured in
        // Theme::text(15), less one pixel of slack.
        EXPECT_EQ(
            g.title.width() < QFontMetricsF(Theme::text(15)).horizontalAdvance(texts.title) - 1,
            c.titleCut)
            << c.width;
    }

    // A finished item without note, badge or place: only the date on the right.
    ItemRowDelegate::Texts bare{"doc", "Plik", {}, {}, {}, SessionStatus::done, "dzisiaj, 9:00"};
    // StatusText gives done an empty text, so the status rect is empty too, as are the rects of
    // the missing note, badge and path.
    const auto g = ItemRowDelegate::layout(bare, QRectF(0, 0, 600, 20));
    EXPECT_TRUE(g.note.isEmpty());
    EXPECT_TRUE(g.badge.isEmpty());
    EXPECT_TRUE(g.path.isEmpty());
    EXPECT_TRUE(g.status.isEmpty());
}

TEST_F(ItemListTest, TheChangeBadgeCountsInTheInterfaceLanguage) {
    AppState state;
    // texts() reads the interface language on each call, so one delegate gives the badge in both
    // languages.
    const ItemRowDelegate delegate(state, false);
    const auto item = *state.item("transkrypcja");
    for (const auto& [language, badge] :
        {std::pair{"pl", "3 zmiany"}, std::pair{"en", "3 changes"}}) {
        const InterfaceLanguage shown(language);
        EXPECT_EQ(delegate.texts(item).badge, badge) << language;
    }
}

TEST_F(ItemListTest, StatusTextsFollowTheTable) {
    InterfaceLanguage polish("pl");
    const struct {
        SessionStatus status;
        QString text;
        QString symbol;
    } cases[] = {
        {SessionStatus::recording, "nagrywa", "record.circle"},
        {SessionStatus::transcribing, "Transkrypcja…", StatusText::progressSymbol},
        {SessionStatus::analyzing, "Claude analizuje…", StatusText::progressSymbol},
        {SessionStatus::ready, "czeka na analizę", "sparkles"},
        {SessionStatus::done, "", ""},
        {SessionStatus::error, "błąd", "exclamationmark.triangle"},
        {SessionStatus::notProcessed, "nieprzetworzone", ""},
    };
    // No space is reserved for an empty text: the width is zero exactly when the text is empty.
    for (const auto& c : cases) {
        EXPECT_EQ(StatusText::text(c.status), c.text);
        EXPECT_EQ(StatusText::symbol(c.status), c.symbol) << c.text.toStdString();
        EXPECT_EQ(StatusText::width(c.status) == 0, c.text.isEmpty()) << c.text.toStdString();
    }
}

TEST_F(ItemListTest, RowsOfTheLibraryDragAsAnItemReferenceAndTrashedOnesDoNot) {
    AppState state;
    ItemListModel items(state);
    // Row 0 is nagranie, the newest item.
    const auto index = items.index(0, 0);
    EXPECT_TRUE(items.flags(index) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> data(items.mimeData({index}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "twf-item:nagranie");
    // The payload carries the item id both as plain text and in the item-id format that
    // ItemDrag::decode reads.
    EXPECT_EQ(ItemDrag::decode(data.get()), QStringList{"nagranie"});
    EXPECT_TRUE(data->hasFormat("application/x-vessamoor-item-id"));

    // Through a page's proxy the same payload comes out.
    QSortFilterProxyModel proxy;
    // An unsorted proxy keeps the source order, so its row 2 is analiza, and QSortFilterProxyModel
    // maps the index to the source model's mimeData.
    proxy.setSourceModel(&items);
    std::unique_ptr<QMimeData> viaProxy(proxy.mimeData({proxy.index(2, 0)}));
    ASSERT_TRUE(viaProxy);
    EXPECT_EQ(viaProxy->text(), "twf-item:analiza");

    state.trashItem(*state.item("gotowe"));
    // A model over the trash lists only the trashed item, and offers neither a drag nor data for
    // it.
    ItemListModel trash(state, ItemListModel::Source::trash);
    ASSERT_EQ(trash.rowCount(), 1);
    EXPECT_FALSE(trash.flags(trash.index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(trash.mimeData({trash.index(0, 0)}), nullptr);
}

TEST_F(ItemListTest, TheListIsAsTallAsItsRowsAndAClickOpensTheItem) {
    AppState state;
    ItemListModel items(state);
    ItemListView list(state, &items, false);
    // The hint is the rows' total height: seven rows here.
    EXPECT_EQ(list.sizeHint().height(), 7 * ItemRowDelegate::rowHeight());
    list.resize(700, list.sizeHint().height());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    // Row 3 is gotowe-do-analizy; a left click navigates to it.
    QTest::mouseClick(
        list.viewport(), Qt::LeftButton, {}, list.visualRect(items.index(3, 0)).center());
    EXPECT_EQ(state.nav, Nav::item("gotowe-do-analizy"));

    // Return on the current row opens it like a click; row 5 is blad.
    list.setCurrentIndex(items.index(5, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(state.nav, Nav::item("blad"));

    QSignalSpy menu(&list, &ItemListView::itemMenuRequested);
    const auto inside = list.visualRect(items.index(1, 0)).center();
    // A context menu on row 1 emits itemMenuRequested carrying that row's item.
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, list.viewport()->mapToGlobal(inside));
    QCoreApplication::sendEvent(list.viewport(), &event);
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0][0].value<SessionItem>().id, "transkrypcja");

    // A newer item appears after reloadSessions, and the hint grows by one row.
    writeItem("nowy", "dom", std::nullopt, kStart.addSecs(3600));
    state.reloadSessions();
    EXPECT_EQ(list.sizeHint().height(), 8 * ItemRowDelegate::rowHeight()) << "grows with the rows";
}

TEST_F(ItemListTest, WhileTheLibraryLoadsOneRowSaysSo) {
    // With FirstLoad::inBackground the state is still loading after construction, so the view
    // shows a single row with a Spinner.
    AppState state(AppState::FirstLoad::inBackground);
    QSignalSpy finished(&state, &AppState::loadFinished);
    ItemListModel items(state);
    ItemListView list(state, &items, false);
    EXPECT_EQ(list.sizeHint().height(), ItemRowDelegate::rowHeight());
    list.resize(700, list.sizeHint().height());
    ASSERT_TRUE(state.isLoading()) << "until the event loop hears of the load";
    Snapshot::save(Snapshot::grab(&list), "item_list_loading");

    // Waits up to 10 s for loadFinished; then all seven items are listed and the spinner is
    // hidden.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(list.sizeHint().height(), 7 * ItemRowDelegate::rowHeight());
    EXPECT_FALSE(list.findChild<Spinner*>()->isVisibleTo(&list));
}

TEST_F(ItemListTest, ScrollHoverAndTheCurrentRowSurviveARefresh) {
    // Sixty extra items a day before kStart, one minute apart, come after the seven status items.
    // So pozycja-00 is row 7 and row 40 is pozycja-33.
    for (int i = 0; i < 60; ++i)
        writeItem(QString("pozycja-%1").arg(i, 2, 10, QChar('0')), "dom", std::nullopt,
            kStart.addDays(-1).addSecs(-60 * i));
    AppState state;
    ItemListModel items(state);
    PageScroll page;
    auto* list = new ItemListView(state, &items, true);
    // The list sits in a PageScroll, so making a row current scrolls the page rather than the
    // list.
    page.addContent(list);
    page.resize(900, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Flushes layout requests so the list has its full height before rows are located.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    list->setCurrentIndex(items.index(40, 0));
    const int scrolled = page.verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0) << "the page brings the current row into view";
    const auto hoverAt = list->visualRect(items.index(41, 0)).center();
    QTest::mouseMove(list->viewport(), hoverAt);

    // The refresh below must update rows in place: any model reset would be counted here.
    QSignalSpy resets(&items, &QAbstractItemModel::modelReset);
    applyStatuses(state); // statuses change as processing runs
    // swiezy, two hours after kStart, becomes the newest item. It is inserted above, moving
    // pozycja-33 to row 41 while it stays current.
    writeItem("swiezy", "dom", std::nullopt, kStart.addSecs(7200));
    state.reloadSessions();
    applyStatuses(state);

    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(list->currentIndex().data(ItemListModel::IdRole), "pozycja-33")
        << "the same item stays current";
    EXPECT_EQ(page.verticalScrollBar()->value(), scrolled);
}

TEST_F(ItemListTest, RenderRowsOfEveryStatus) {
    AppState state;
    applyStatuses(state);
    ItemListModel items(state);
    Snapshot::Sheet sheet;
    // Two widths, the wider one with the place column; each pass builds a new view over the same
    // model.
    for (const auto& [width, showPath] : {std::pair{980, true}, std::pair{620, false}}) {
        ItemListView list(state, &items, showPath);
        list.resize(width, list.sizeHint().height());
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // Row 4 is hovered, so the pictures include the hover look.
        QTest::mouseMove(list.viewport(), list.visualRect(items.index(4, 0)).center());
        settleEvents();
        sheet.add(QString("%1 px%2").arg(width).arg(showPath ? ", with place" : ""),
            list.grab().toImage());
    }
    const auto item = *state.item("transkrypcja");
    SourceChip chip(state, item, true);
    sheet.add("SourceChip with project", &chip);
    SourceChip bare(state, item, false);
    sheet.add("SourceChip", &bare);
    sheet.save("item_list_statuses");
    // With its project shown, the chip title starts with the topic's name and a middle dot, and
    // its size hint stays within SourceChip::maxWidth.
    EXPECT_TRUE(chip.titleText().startsWith("Dom nad jeziorem · "));
    EXPECT_LE(chip.sizeHint().width(), SourceChip::maxWidth);
}

} // namespace
