#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>

#include "crowded_library.h"
#include "look/paragraph.h"
#include "look/section_title.h"
#include "look/settled_layout.h"
#include "mainwindow/local_search.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/top_bar.h"
#include "page_fit.h"
#include "processing/account.h"
#include "projectstate/views/project_state_section.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

constexpr int kWidths[] = {800, 1100, 1600};

QString named(const Nav& nav) {
    static const char* const kinds[] = {"home", "inbox", "project", "group", "item", "trash"};
    return QString::fromLatin1(kinds[int(nav.kind)]) + u' ' + nav.id;
}

// The main window with its top bar, the sidebar at its default width, sized as a test asks.
class WindowAtWidths {
public:
    explicit WindowAtWidths(AppState& state)
        : window(state, account) {
        window.setTopBar([](AppState& shown) { return new TopBar(shown); });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The page of `nav`, made and laid out at that window width.
    QWidget& show(AppState& state, const Nav& nav, int width) {
        window.resize(width, 900);
        state.setNav(nav);
        settleEvents();
        settleLayouts(window);
        return *window.pageStack()->currentPage();
    }

    Account account;
    MainWindow window;
};

class PageWidths : public CrowdedLibrary {
protected:
    void SetUp() override {
        CrowdedLibrary::SetUp();
        Snapshot::useTheme();
    }
};

// Where a section title's baseline and the first baseline of the text under it lie.
struct Gap {
    int pixels; // from baseline to baseline
    int designed; // the title's room below its baseline and the text's ascent
    int lines; // of the text
};

Gap promptGap(QWidget& page) {
    const auto* section = page.findChild<ProjectStateSection*>();
    const Paragraph* prompt = nullptr;
    for (const auto* paragraph : section->findChildren<Paragraph*>()) {
        if (paragraph->isVisible() && paragraph->text() == section->emptyPromptText())
            prompt = paragraph;
    }
    const auto* title = section->findChild<SectionTitle*>();
    if (!prompt || !title)
        return {-1, 0, 0};
    // Drawn a fixed distance below the title's top, however low the title was made.
    const int titleBaseline
        = title->mapTo(&page, QPoint(0, title->sizeHint().height() - title->baselineFromBottom()))
              .y();
    const int promptBaseline
        = prompt->mapTo(&page, QPoint(0, 0)).y() + qRound(prompt->firstBaseline());
    const int lines
        = qRound(prompt->heightForWidth(prompt->width()) / QFontMetricsF(prompt->font()).height());
    return {promptBaseline - titleBaseline,
        title->baselineFromBottom() + qRound(prompt->firstBaseline()), lines};
}

class StatePrompt : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        Snapshot::useTheme();
    }
};

// A topic without a state asks for material under "Stan tematu"; what it says depends on what
// the topic holds (Alfa has an analysed item, Gamma nothing) and wraps onto one line or more
// with the window's width. Its first line stands as far below the title as the title's own room
// below its baseline, on the page first shown and on the page the user comes back to.
TEST_F(StatePrompt, StandsAsFarBelowItsTitleWhateverItWrapsTo) {
    QSet<int> lineCounts;
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        WindowAtWidths window(*state);
        for (const int width : kWidths) {
            for (const auto* topic : {"alfa", "gamma"}) {
                for (const auto* visit : {"first visit", "return"}) {
                    auto& page
                        = window.show(*state, Nav::project(QString::fromLatin1(topic)), width);
                    const auto gap = promptGap(page);
                    const auto label
                        = QStringLiteral("%1, %2 px, %3, %4")
                              .arg(QString::fromLatin1(language))
                              .arg(width)
                              .arg(QString::fromLatin1(topic), QString::fromLatin1(visit))
                              .toStdString();
                    EXPECT_EQ(gap.pixels, gap.designed) << label << ", " << gap.lines << " lines";
                    EXPECT_EQ(PageFit::cutShort(page), QStringList()) << label;
                    lineCounts.insert(gap.lines);
                    window.show(*state, Nav::home(), width);
                }
            }
        }
    }
    EXPECT_TRUE(lineCounts.contains(1)) << "a prompt on one line was measured";
    EXPECT_TRUE(lineCounts.contains(2) || lineCounts.contains(3)) << "a wrapped one too";
}

// Every page, in both languages, at the narrowest, a middle and a wide window: nothing scrolls
// sideways or reaches past the page's edge, and every block has the height its width asks for:
// a wrapping title or text keeps all its lines and a section title all its room.
TEST_F(PageWidths, EveryBlockOfEveryPageHasItsHeightAndNothingScrollsSideways) {
    const QList<Nav> pages{Nav::home(), Nav::inbox(), Nav::project(QStringLiteral("alfa")),
        Nav::project(QStringLiteral("gamma")), Nav::project(QStringLiteral("beta")),
        Nav::group(QStringLiteral("g-top")), Nav::item(QStringLiteral("i-done")),
        Nav::item(QStringLiteral("i-mail")), Nav::item(QStringLiteral("i-long")), Nav::trash()};
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        WindowAtWidths window(*state);
        Snapshot::Sheet sheet;
        for (const int width : kWidths) {
            for (const auto& nav : pages) {
                auto* page = &window.show(*state, nav, width);
                if (auto* search = page->findChild<LocalSearch*>()) {
                    // Beta's AI is off: its page searches, and the results are part of it.
                    search->field()->setText(QStringLiteral("budżet"));
                    settleEvents();
                    settleLayouts(window.window);
                }
                const auto label = QStringLiteral("%1, %2 px, %3")
                                       .arg(QString::fromLatin1(language))
                                       .arg(width)
                                       .arg(named(nav));
                EXPECT_EQ(PageFit::wholePage(*page), QStringList()) << label.toStdString();
                if (width == kWidths[0])
                    sheet.add(label, window.window.grab().toImage());
            }
        }
        sheet.save(QStringLiteral("pages_at_800_") + QString::fromLatin1(language));
    }
}

} // namespace
