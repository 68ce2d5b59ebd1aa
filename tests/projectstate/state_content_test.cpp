/*
 * Tests of the project state page and two of its widgets. fullState fills every section, and
 * writeState saves it for the kDom project before an AppState is made. ShownContent puts
 * ProjectStateContent in a very tall scroll area so that its lazily made blocks exist. shownTexts
 * reads the visible texts in screen order through inOrder, so most checks compare order and
 * content by text. Other tests click commitment ticks and source links and then read back the
 * saved file or the navigation, and the last tests check StatusPill colours and FlowRow geometry
 * directly.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "appstate/app_state.h"
#include "look/flow_row.h"
#include "look/lazy_rows.h"
#include "look/one_line_label.h"
#include "look/paragraph.h"
#include "look/theme.h"
#include "projectstate/state_store.h"
#include "projectstate/views/project_state_content.h"
#include "projectstate/views/state_content_parts.h"
#include "projectstate/views/status_pill.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

using namespace LibraryFixture;
using StateContentParts::CommitmentTick;
using StateContentParts::SourceLink;

namespace {

// Tests leave the label out to check that such a source is shown as "↗ źródło".
ProjectState::Source source(const QString& itemId, std::optional<QString> label = {}) {
    return {itemId, label};
}

// A state with every section filled, and the fields that are never shown set to "HIDDEN".
ProjectState fullState() {
    // The sections mix filled and absent optionals so that each way of showing a missing field is
    // exercised.
    ProjectState s;
    s.summary = QStringLiteral(
        "Remont domu idzie zgodnie z planem: dach skończony, trwa instalacja elektryczna, "
        "a wycena okien czeka na decyzję. Budżet jest napięty przez dodatkowe prace przy dachu.");
    s.budget = 60000;
    s.conflicts = QList<ProjectState::Conflict>{
        {"c1", "Elektryk podał termin 12 maja, a tynkarz chce wejść 10 maja.",
            QList{source("i1", "Rozmowa z elektrykiem")}},
        {"c2", "Dwie różne ceny okien w mailach.", std::nullopt},
    };
    s.areas = QList<ProjectState::Area>{
        {"a1", "Dach", "zrobione", "Pokrycie i obróbki gotowe.", "HIDDEN", QList{source("i1")}},
        {"a2", "Instalacja elektryczna", "w toku", "Okablowanie parteru.", std::nullopt,
            std::nullopt},
        {"a3", "Okna", "wycena", std::nullopt, std::nullopt, std::nullopt},
        {"a4", "Ogród", "zaplanowane", "Po zakończeniu prac w środku.", std::nullopt, std::nullopt},
        {"a5", "Kominek", "zablokowane", "Czeka na zgodę kominiarza.", std::nullopt, std::nullopt},
        {"a6", "Garaż", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    // k1 is open because its done is absent, and it cites five sources. k2 is ticked. k3 is
    // explicitly open and has empty due date and area strings, which must show no label.
    s.commitments = QList<ProjectState::Commitment>{
        {"k1", "Marek", "przyśle wycenę okien", "piątek", std::nullopt, "Okna",
            QList{source("i1", "Telefon"), source("i2"), source("i1", "Trzecie"),
                source("i1", "Czwarte"), source("i1", "Piąte")}},
        {"k2", std::nullopt, "zamówić kafelki", std::nullopt, true, std::nullopt, std::nullopt},
        {"k3", "Ania", "sprawdzi termin tynków", "", false, "", std::nullopt},
    };
    s.decisions = QList<ProjectState::Decision>{
        {"d1", "Dach kryty blachodachówką.", "Dach", "HIDDEN", QList{source("i2", "Mail")}},
        {"d2", "Bez rekuperacji w tym roku.", std::nullopt, std::nullopt, std::nullopt},
    };
    // The expected total, 38 500 zł, takes in x1 but not x2's 21 000, whose status is "szacunek".
    // x3's euros are shown apart, and x4, which has no amount, shows as a dash.
    s.costs = QList<ProjectState::Cost>{
        {"x1", "Pokrycie dachu", 38500, "PLN", "zapłacone", "HIDDEN", QList{source("i2")}},
        {"x2", "Okna", 21000, std::nullopt, "szacunek", std::nullopt, std::nullopt},
        {"x3", "Projekt ogrodu", 1200, "EUR", "zaakceptowane", std::nullopt, std::nullopt},
        {"x4", "Kominiarz", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    s.openQuestions = QStringList{"Kto odbiera okna?", "Czy tynki przed elektryką?"};
    s.people = QList<ProjectState::Person>{
        {"p1", "Marek Nowak", "elektryk", "600 100 200", "HIDDEN"},
        {"p2", "Ania", std::nullopt, std::nullopt, std::nullopt},
        {"p3", "Pan Zbigniew", "kominiarz", std::nullopt, std::nullopt},
    };
    // This appears last on the page, as "Stan z " followed by this value.
    s.updatedAt = QStringLiteral("2024-05-02T10:00:00Z");
    return s;
}

// The widgets of that type under `root`, top to bottom and left to right: blocks made anew
// when the state changes come last among the children.
template <typename T> QList<T*> inOrder(const QWidget& root) {
    // Widgets are ordered by their top-left corner in root's coordinates as a (y, x) pair, so (10,
    // 40) comes before (200, 40). The stable sort keeps the order from findChildren for widgets
    // that share a corner.
    auto widgets = root.findChildren<T*>();
    const auto place = [&root](const QWidget* widget) {
        const auto at = widget->mapTo(&root, QPoint(0, 0));
        return std::pair(at.y(), at.x());
    };
    std::ranges::stable_sort(widgets, {}, place);
    return widgets;
}

// Every text the content shows, top to bottom.
QStringList shownTexts(const QWidget& root) {
    QStringList texts;
    for (const auto* widget : inOrder<QWidget>(root)) {
        // isVisibleTo judges visibility relative to root, so hidden parts are skipped even when
        // root is not on screen itself.
        if (!widget->isVisibleTo(&root))
            continue;
        // Only these three widget kinds add text; containers and other widgets add nothing.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        else if (const auto* paragraph = qobject_cast<const Paragraph*>(widget))
            texts.append(paragraph->text());
        else if (const auto* link = qobject_cast<const SourceLink*>(widget))
            texts.append(link->text());
    }
    return texts;
}

// Items i1 and i2 are written because the sources in fullState cite them.
class StateContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        writeDomLibrary();
        writeItem("i1", kDom);
        writeItem("i2", kDom);
    }

    // Tests call this before making AppState, which reads the states when it is constructed.
    static void writeState(const ProjectState& state) {
        StateStore::save(state, *StateStore::stateURL(kDom));
    }

    static void settle() { settleEvents(); }
};

// The content as a page shows it, `width` wide, in a view tall enough for every block to be made:
// a block is made only near the visible part of its page.
class ShownContent {
public:
    // setWidget hands the content to the scroll area, which then owns and deletes it. The viewport
    // is kTall high so that every block of fullState is made.
    ShownContent(AppState& state, int width)
        : m_content(new ProjectStateContent(state, kDom)) {
        m_page.setFrameShape(QFrame::NoFrame);
        m_page.setWidgetResizable(true);
        m_page.setWidget(m_content);
        m_page.resize(width, kTall);
        m_page.show();
        settleEvents();
    }

    ProjectStateContent& operator*() const { return *m_content; }
    ProjectStateContent* operator->() const { return m_content; }
    // The content at the height its blocks take.
    QImage picture() const {
        // The grab stops at the blocks' height, so the empty viewport below them stays out of the
        // snapshot.
        return m_content->grab(QRect(0, 0, m_content->width(), m_content->blocks()->height()))
            .toImage();
    }

private:
    static constexpr int kTall = 4000;
    QScrollArea m_page;
    ProjectStateContent* m_content;
};

TEST_F(StateContentTest, DrawsEverySectionInOrderAndNeverTheHiddenFields) {
    writeState(fullState());
    AppState state;
    const ShownContent content(state, 900);
    Snapshot::save(content.picture(), "state_content_full");

    const auto texts = shownTexts(*content);
    const auto at = [&](const QString& text) { return texts.indexOf(text); };
    // Each entry is matched by its start and must be found after the previous one. "Elektryk
    // podał" is the first conflict, which must follow the summary.
    const QStringList order = {"Remont domu", "Elektryk podał", "OBSZARY", "KTO CO OBIECAŁ",
        "DECYZJE", "KOSZTY", "DO USTALENIA", "OSOBY", "Stan z 2024-05-02T10:00:00Z"};
    // Starting at -1 lets the first entry sit at index 0.
    qsizetype previous = -1;
    for (const auto& start : order) {
        const auto found = std::find_if(
            texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(start); });
        ASSERT_NE(found, texts.end()) << start.toStdString();
        EXPECT_GT(found - texts.begin(), previous) << start.toStdString();
        previous = found - texts.begin();
    }
    EXPECT_FALSE(texts.join('|').contains("HIDDEN"));

    // Commitments: open ones first, ticked last; the count is of the open ones.
    EXPECT_LT(at("Marek — przyśle wycenę okien"), at("Ania — sprawdzi termin tynków"));
    EXPECT_LT(at("Ania — sprawdzi termin tynków"), at("zamówić kafelki"));
    // The count is 2 because k1, whose done is absent, and k3, whose done is false, are both open.
    EXPECT_EQ(texts.value(at("KTO CO OBIECAŁ") + 1), "2");
    // Only k1 has a due date; k3's empty string adds no label.
    EXPECT_EQ(texts.count("piątek"), 1) << "an empty due date shows no calendar label";
    // Three links of five; a source without a label reads "źródło".
    const auto marek = at("Marek — przyśle wycenę okien");
    // The texts under k1 are its due date, its area and then its first three sources; i2 has no
    // label, so it reads "↗ źródło".
    EXPECT_EQ(texts.mid(marek + 1, 5),
        (QStringList{"piątek", "Okna", "↗ Telefon", "↗ źródło", "↗ Trzecie"}));
    EXPECT_FALSE(texts.contains("↗ Czwarte"));
    // The total: PLN quotes against the budget, the euro apart; the missing amount is a dash.
    EXPECT_TRUE(
        texts.contains(QString("38_500 zł z 60_000 zł + 1200 EUR").replace(u'_', QChar(0xA0))));
    EXPECT_TRUE(texts.contains("—"));
    EXPECT_TRUE(texts.contains("elektryk · 600 100 200"));
}

TEST_F(StateContentTest, TickingACommitmentSavesItAndRedrawsTheList) {
    writeState(fullState());
    AppState state;
    const ShownContent content(state, 800);

    auto ticks = inOrder<CommitmentTick>(*content);
    ASSERT_EQ(ticks.size(), 3);
    // Open commitments are drawn first, so the first tick in screen order belongs to k1.
    QTest::mouseClick(ticks[0], Qt::LeftButton); // Marek's, the first open one
    settle();

    const auto saved = StateStore::loadState(kDom);
    ASSERT_TRUE(saved);
    // Indices are file order: 0 is k1 and 2 is k3, so ticking k1 changes only its own entry.
    EXPECT_EQ((*saved->commitments)[0].done, true);
    EXPECT_EQ((*saved->commitments)[2].done, false);
    EXPECT_EQ(saved->updatedAt, fullState().updatedAt) << "nothing else changes";

    const auto texts = shownTexts(*content);
    const auto at = [&](const QString& text) { return texts.indexOf(text); };
    // Only k3 is still open, so the count drops from 2 to 1.
    EXPECT_EQ(texts.value(at("KTO CO OBIECAŁ") + 1), "1");
    EXPECT_LT(at("Ania — sprawdzi termin tynków"), at("Marek — przyśle wycenę okien"));
    EXPECT_LT(at("Marek — przyśle wycenę okien"), at("zamówić kafelki"))
        << "ticked ones keep their list order";

    // Ticking the ticked one opens it again; an absent "done" counted as open.
    ticks = inOrder<CommitmentTick>(*content);
    ASSERT_EQ(ticks.size(), 3);
    QTest::mouseClick(ticks[2], Qt::LeftButton); // k2, ticked in the file, shown last
    settle();
    EXPECT_EQ((*StateStore::loadState(kDom)->commitments)[1].done, false);
}

TEST_F(StateContentTest, ASourceLinkOpensTheCitedItemOnly) {
    writeState(fullState());
    AppState state;
    // An unknown item id and a source with no item id both leave navigation at home.
    state.openSource(source("gone"));
    state.openSource({std::nullopt, QStringLiteral("bez elementu")});
    EXPECT_EQ(state.nav, Nav::home());

    const ShownContent content(state, 800);
    const auto links = inOrder<SourceLink>(*content);
    ASSERT_FALSE(links.isEmpty());
    // The conflict block is above every other linked section, so its link comes first.
    QTest::mouseClick(links[0], Qt::LeftButton); // the conflict's, citing i1
    EXPECT_EQ(state.nav, Nav::item("i1"));
}

TEST_F(StateContentTest, AStateOfEmptyListsShowsOnlySummaryAndDate) {
    ProjectState sparse;
    sparse.summary = QStringLiteral("Krótko.");
    sparse.areas = QList<ProjectState::Area>{};
    sparse.costs = QList<ProjectState::Cost>{};
    sparse.budget = 1000; // a budget without costs is not shown
    sparse.openQuestions = QStringList{};
    sparse.updatedAt = QStringLiteral("wczoraj");
    writeState(sparse);
    AppState state;
    // Without a scroll area the content is shown at a fixed size, which is enough for this short
    // state.
    ProjectStateContent content(state, kDom);
    content.resize(600, 400);
    content.show();
    // Empty lists, a budget without costs and absent sections add nothing.
    EXPECT_EQ(shownTexts(content), (QStringList{"Krótko.", "Stan z wczoraj"}));

    // The project losing its state empties the view.
    ProjectStateContent none(state, QStringLiteral("inny"));
    none.show();
    EXPECT_TRUE(shownTexts(none).isEmpty());
    EXPECT_FALSE(none.shownState());
}

TEST_F(StateContentTest, EnglishInterfaceTranslatesHeadingsAndFormatsNumbers) {
    InterfaceLanguage english("en");
    writeState(fullState());
    AppState state;
    // The interface language is set through the config so that the headings switch to English.
    state.updateConfig([](AppConfig& c) { c.uiLanguage = QStringLiteral("en"); });
    const ShownContent content(state, 620);
    Snapshot::save(content.picture(), "state_content_english_narrow");
    const auto texts = shownTexts(*content);
    // The joining " z " is not an interface text.
    EXPECT_TRUE(texts.contains("38,500 zł z 60,000 zł + 1,200 EUR"));
    EXPECT_TRUE(texts.contains("WHO PROMISED WHAT"));
    EXPECT_TRUE(texts.contains("Total (quoted, accepted, paid)"));
}

TEST_F(StateContentTest, ALongStateMakesBlocksNearTheVisiblePartAndKeepsThoseThatStay) {
    auto s = fullState();
    QList<ProjectState::Decision> decisions;
    // 300 decisions, each citing i1, make far more blocks than a 900-pixel viewport can show.
    for (int i = 0; i < 300; ++i)
        decisions.append({QString("d%1").arg(i), QString("Decyzja numer %1.").arg(i), std::nullopt,
            std::nullopt, QList{source("i1", "Mail")}});
    s.decisions = decisions;
    writeState(s);
    AppState state;
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* content = new ProjectStateContent(state, kDom);
    page.setWidget(content);
    page.resize(800, 900);
    page.show();
    settleEvents();
    auto& blocks = *content->blocks();
    ASSERT_GT(blocks.count(), 300);
    EXPECT_FALSE(blocks.madeRows().isEmpty());
    // Only blocks near the visible part are made, so the made rows stay below 60 of more than 300.
    EXPECT_LT(blocks.madeRows().size(), 60) << "a screen and a half of blocks, not the state";

    // A tick replaces the blocks it changes; the others keep their widgets.
    auto* summary = blocks.rowAt(0);
    ASSERT_TRUE(summary);
    const auto ticks = inOrder<CommitmentTick>(*content);
    ASSERT_FALSE(ticks.isEmpty());
    QTest::mouseClick(ticks.first(), Qt::LeftButton);
    settle();
    // The summary block keeps the same widget after the tick, so only the changed blocks were
    // remade.
    EXPECT_EQ(blocks.rowAt(0), summary);
    // A single Marek line shows that the old commitment block did not stay behind next to its
    // replacement.
    EXPECT_EQ(shownTexts(*content).count("Marek — przyśle wycenę okien"), 1);

    // Scrolling to the end (the page grows as blocks are measured) shows the date.
    auto* bar = page.verticalScrollBar();
    const auto last = blocks.count() - 1;
    // The maximum grows as rows are measured, so each retry jumps to the new end again. It stops
    // once the last row is fully in view, with 5000 passed as the limit.
    EXPECT_EVENTUALLY((bar->setValue(bar->maximum()),
                          blocks.rowAt(last) != nullptr
                              && blocks.rowAt(last)->visibleRegion().boundingRect().height()
                                  == blocks.rowAt(last)->height()),
        5000);
    ASSERT_TRUE(blocks.rowAt(last));
    EXPECT_EQ(shownTexts(*blocks.rowAt(last)), QStringList{"Stan z 2024-05-02T10:00:00Z"});
    // Even after scrolling across the whole state, the number of made rows stays under 60.
    EXPECT_LT(blocks.madeRows().size(), 60);
}

TEST(StatusPill, ColoursOnlyTheExactStatusWords) {
    // Only exact, case-sensitive matches get a colour; "W toku", a trailing space and the empty
    // string all fall back to inkFaint.
    const struct {
        const char* status;
        QColor color;
    } cases[] = {
        {"zrobione", Theme::systemGreen()},
        {"w toku", Theme::coral()},
        {"zaplanowane", Theme::systemBlue()},
        {"zablokowane", Theme::systemOrange()},
        {"wycena", Theme::systemYellow()},
        {"W toku", Theme::inkFaint()},
        {"zrobione ", Theme::inkFaint()},
        {"", Theme::inkFaint()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusPill::dotColor(c.status), c.color) << c.status;
    // An empty status is shown as a dash.
    EXPECT_EQ(StatusPill("").shownText(), "—");
    EXPECT_EQ(StatusPill("w toku").shownText(), "w toku");

    Snapshot::useTheme();
    Snapshot::Sheet sheet;
    for (const auto* status :
        {"zrobione", "w toku", "zaplanowane", "zablokowane", "wycena", "W toku", ""}) {
        StatusPill pill(status);
        sheet.add(QString("\"%1\"").arg(status), &pill);
    }
    sheet.save("status_pills");
}

TEST(FlowRow, WrapsAtTheWidthCountingTheSpacingBeforeEachItem) {
    // All cases use a spacing of 8. For example, 50 + 8 + 42 = 100 fits in 100, while 43 gives 101
    // and wraps to y = 10 + 8 = 18, for a height of 28.
    const struct {
        const char* name;
        QList<QSize> sizes;
        int width;
        int height;
        QList<QPoint> origins;
    } cases[] = {
        {"two fit exactly", {{50, 10}, {42, 10}}, 100, 10, {{0, 0}, {58, 0}}},
        {"one pixel more wraps", {{50, 10}, {43, 10}}, 100, 28, {{0, 0}, {0, 18}}},
        {"the same items on a wide row", {{50, 10}, {43, 10}}, 300, 10, {{0, 0}, {58, 0}}},
        {"no items", {}, 100, 0, {}},
        {"lines as tall as their tallest item", {{30, 30}, {30, 20}, {60, 10}}, 100, 48,
            {{0, 0}, {38, 0}, {0, 38}}},
        {"a wide item stands alone and is never shrunk", {{150, 10}, {20, 10}}, 100, 28,
            {{0, 0}, {0, 18}}},
        {"at a narrow width everything wraps", {{30, 30}, {30, 20}, {60, 10}}, 40, 76,
            {{0, 0}, {0, 38}, {0, 66}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlowRow::measure(c.sizes, c.width, 8), c.height) << c.name;
        const auto frames = FlowRow::place(c.sizes, QRect(0, 0, c.width, c.height), 8);
        QList<QPoint> origins;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            origins.append(frames[i].topLeft());
            // Placing never resizes an item; each frame keeps the size it was given.
            EXPECT_EQ(frames[i].size(), c.sizes[i]) << c.name;
        }
        EXPECT_EQ(origins, c.origins) << c.name;
    }
}

TEST(FlowRow, MeasuresOpenProposalsAt800AndPlacesWithinItsBounds) {
    QWidget host;
    auto* flow = new FlowRow(8, &host);
    QList<QWidget*> items;
    for (int i = 0; i < 9; ++i) {
        auto* item = new QWidget;
        item->setFixedSize(100, 20);
        flow->addWidget(item);
        items.append(item);
    }
    // Seven fit in 800 (the eighth would end at 7 * 108 + 100 = 856).
    EXPECT_EQ(flow->sizeHint(), QSize(800, 48));
    // In 330 pixels, three items take 3 × 100 + 2 × 8 = 316, and a fourth would end at 424.
    // items[2] therefore sits at 10 + 216 = 226, and items[3] starts the next line at 5 + 28 = 33.
    flow->setGeometry(QRect(10, 5, 330, 100));
    EXPECT_EQ(items[2]->pos(), QPoint(226, 5));
    EXPECT_EQ(items[3]->pos(), QPoint(10, 33)) << "placing breaks at the bounds' right edge";
}

// The sources of a topic: a caption and chips of different heights share a line's middle; a
// chip whose name is wider than the whole line is narrowed to it and ends its name in "…",
// while an item that cannot shrink keeps its width.
TEST(FlowRow, CentresItemsOnTheirLineAndNarrowsOneWiderThanALine) {
    QWidget host;
    auto* flow = new FlowRow(8, &host);
    flow->centreOnLines();
    const auto fixed = [](int width, int height) {
        auto* item = new QWidget;
        item->setFixedSize(width, height);
        return item;
    };
    auto* caption = fixed(40, 10);
    auto* chip = fixed(60, 20);
    auto* name
        = new OneLineLabel(QStringLiteral("Identyfikacja wizualna marki — wersja ostateczna"),
            Theme::text(13), Theme::ink());
    auto* stiff = fixed(300, 20);
    flow->addWidget(chip);
    flow->addWidget(name);
    flow->addWidget(stiff);
    // The caption is inserted at the front after the others, so it is placed before the chip.
    flow->insertWidget(0, caption);
    host.resize(200, flow->heightForWidth(200));
    host.show();
    settleEvents();

    // The caption is 10 tall on a line that the 20-pixel chip makes 20 tall, so it starts at y 5.
    // The chip follows at 40 + 8 = 48.
    EXPECT_EQ(caption->geometry(), QRect(0, 5, 40, 10)) << "in the middle of the chip's line";
    EXPECT_EQ(chip->geometry(), QRect(48, 0, 60, 20));
    // The long name starts its own line at 20 + 8 = 28 and is narrowed to the full width of 200.
    EXPECT_EQ(name->geometry(), QRect(0, 28, 200, name->sizeHint().height()));
    EXPECT_TRUE(name->shownText().endsWith(u'…')) << name->shownText().toStdString();
    EXPECT_EQ(stiff->geometry().width(), 300) << "never narrower than its minimum";
}

} // namespace
