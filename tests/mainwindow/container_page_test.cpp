/*
 * Checks ContainerPage, the page shown for a project, a group or the inbox, with the widgets it
 * builds: headings, group rows, the waiting banner, the project state section, the AI mode badges
 * and the sources bar. Each test writes a library to disk through LibraryFixture and builds an
 * AppState that reads it. It then changes that state through AppState's own methods or signals and
 * expects pages, the sidebar model and the badges to follow without being rebuilt. The helpers
 * read the page as the user sees it, counting only children visible to the page. Several tests
 * save snapshot pictures of what they checked.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTest>

#include "appstate/app_state.h"
#include "appstate/sidebar_model.h"
#include "integrations/figma_api.h"
#include "integrations/views/figma_picker_sheet.h"
#include "integrations/views/gmail_picker_sheet.h"
#include "look/ghost_button.h"
#include "look/section_title.h"
#include "mainwindow/ai_mode_badges.h"
#include "mainwindow/ask_bar.h"
#include "mainwindow/group_row.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/page_title.h"
#include "mainwindow/pages/container_page.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/sources_bar.h"
#include "mainwindow/triage_list.h"
#include "projectstate/state_store.h"
#include "projectstate/views/project_state_section.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

using namespace LibraryFixture;

namespace {

// Reference time for written items; the others are dated seconds before it, so a larger offset
// means an older item.
const QDateTime kStart(QDate(2024, 3, 2), QTime(9, 0), Qt::UTC);

// Delivers pending deleteLater calls, so widgets removed by a change, such as sources chips, are
// really gone before they are counted.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The texts of the page's section headings, top to bottom as built.
QStringList sectionTitles(const QWidget& page) {
    QStringList titles;
    for (const auto* title : page.findChildren<SectionTitle*>()) {
        if (title->isVisibleTo(&page))
            titles << title->title();
    }
    return titles;
}

// True if any label visible to the page has text beginning with start; matching on a prefix lets a
// long sentence be found by its first words.
bool showsText(const QWidget& page, const QString& start) {
    for (const auto* label : page.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&page) && label->text().startsWith(start))
            return true;
    }
    return false;
}

// A house project with a nested group tree, items directly in it, in a group and in a
// subgroup, an inbox and a state.
class ContainerPageTest : public ::testing::Test {
protected:
    // The config gets the dom project with four groups, Kuchnia nested under Parter, two Figma
    // files and a description, plus an empty biuro project. Items sit directly in dom, in Parter,
    // in Kuchnia and in the inbox, and a state summary is saved for dom.
    void SetUp() override {
        Snapshot::useTheme();
        auto dom = project("dom", "Dom nad jeziorem",
            {group("g-parter", "Parter"), group("g-kuchnia", "Kuchnia", QString("g-parter")),
                group("g-ogrod", "Ogród"), group("g-pusta", "Pusta grupa")});
        dom.description = "Remont domu letniskowego przed sezonem.";
        dom.figmaFiles = QList<FigmaLink>{{"AbC123", "Projekt wnętrz"}, {"XyZ9", "Elewacja"}};
        writeConfig(configWith({dom, project("biuro", "Biuro")}));
        writeItem("dom-1", "dom", std::nullopt, kStart, titled("Rozmowa z wykonawcą"));
        writeItem("dom-2", "dom", std::nullopt, kStart.addSecs(-3600), titled("Wycena okien"));
        writeItem(
            "parter-1", "dom", QString("g-parter"), kStart.addSecs(-7200), titled("Plan parteru"));
        writeItem("kuchnia-1", "dom", QString("g-kuchnia"), kStart.addSecs(-9000),
            titled("Szafki kuchenne"));
        writeItem(
            "inbox-1", kInboxId, std::nullopt, kStart.addSecs(-600), titled("Notatka z rana"));
        writeItem("inbox-2", kInboxId, std::nullopt, kStart.addSecs(-1200), titled("Zrzut ekranu"));
        ProjectState s;
        s.summary = "Dach skończony, trwa instalacja elektryczna.";
        s.updatedAt = "2024-03-02T10:00:00Z";
        StateStore::save(s, *StateStore::stateURL("dom"));
    }

    // Builds a meta editor that sets only the title, for writeItem's last argument.
    static std::function<void(SessionMeta&)> titled(const QString& title) {
        return [title](SessionMeta& m) { m.title = title; };
    }

    // Marks items as loaded and waiting for analysis, as a reload would.
    static void markReady(AppState& state, const QStringList& ids) {
        // Changes the loaded items in place and emits itemsChanged, so pages recount without
        // reading the disk.
        for (auto& item : state.sessions) {
            if (ids.contains(item.id))
                item.status = SessionStatus::ready;
        }
        emit state.itemsChanged();
    }

    static QImage grabPage(ContainerPage& page) {
        // A fixed 1000 by 1200 size keeps the pictures comparable from run to run.
        page.resize(1000, 1200);
        return Snapshot::grab(&page);
    }
};

TEST_F(ContainerPageTest, ProjectPageShowsEverySectionOfTheProject) {
    AppState state;
    // States are loaded so the state section has dom's summary; dom-2 lies directly in the project
    // and kuchnia-1 in the nested group.
    state.loadStates();
    markReady(state, {"dom-2", "kuchnia-1"});
    ContainerPage page(state, Nav::project("dom"));
    Snapshot::save(grabPage(page), "container_project");

    EXPECT_EQ(page.title(), "Dom nad jeziorem");
    EXPECT_EQ(page.findChild<PageTitle*>()->text(), "Dom nad jeziorem");
    EXPECT_TRUE(showsText(page, "Remont domu letniskowego"));
    EXPECT_NE(page.findChild<AIModeBadge*>(), nullptr);
    // One chip for each of the two linked Figma files.
    EXPECT_EQ(page.findChild<SourcesBar*>()->chips().size(), 2);
    auto* content = page.findChild<ProjectStateSection*>();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isVisibleTo(&page));
    // Both waiting items count, the one in a subgroup too.
    EXPECT_TRUE(showsText(page, "2 materiały czekają na analizę AI."));
    // Only these three headings show; a project page has no inbox section.
    EXPECT_EQ(sectionTitles(page), (QStringList{"Stan tematu", "Grupy", "Materiały"}));

    // Top-level groups only, in the project's order; the subgroup's item counts in its parent.
    QStringList groups;
    // Rows exist only for top-level groups; Kuchnia's item is counted in Parter's row, whose last
    // label holds the count.
    for (const auto* row : page.findChildren<GroupRow*>())
        groups << row->groupId();
    EXPECT_EQ(groups, (QStringList{"g-parter", "g-ogrod", "g-pusta"}));
    const auto parterCount = page.findChildren<GroupRow*>()[0]->findChildren<QLabel*>().last();
    EXPECT_EQ(parterCount->text(), "2"); // its own item and Kuchnia's

    // directIds holds the items with no group, not those in any group or subgroup.
    EXPECT_EQ(page.directIds(), (QSet<QString>{"dom-1", "dom-2"}));
    EXPECT_EQ(page.findChild<ItemListView*>()->model()->rowCount(), 2);
}

TEST_F(ContainerPageTest, AReloadThatChangesItemsInPlaceUpdatesThePagesTheyBelongTo) {
    AppState state;
    ContainerPage house(state, Nav::project("dom"));
    ContainerPage office(state, Nav::project("biuro"));
    EXPECT_FALSE(showsText(house, "1 materiał czeka"));

    // The status is written to disk and picked up by reloadSessions, which changes existing items
    // rather than adding new ones.
    writeStatus("kuchnia-1", "ready");
    state.reloadSessions();
    EXPECT_TRUE(showsText(house, "1 materiał czeka")) << "an item of a subgroup counts";
    EXPECT_FALSE(showsText(office, "1 materiał czeka"));
    EXPECT_EQ(house.directIds(), (QSet<QString>{"dom-1", "dom-2"}));

    // Moved by a reload: it leaves the house's groups for the office.
    writeItem("kuchnia-1", "biuro", std::nullopt, kStart.addSecs(-9000), titled("Szafki"));
    writeStatus("kuchnia-1", "ready");
    state.reloadSessions();
    EXPECT_FALSE(showsText(house, "1 materiał czeka"));
    EXPECT_TRUE(showsText(office, "1 materiał czeka"));
    EXPECT_EQ(office.directIds(), (QSet<QString>{"kuchnia-1"}));
}

TEST_F(ContainerPageTest, PagesFollowTheLibraryWithoutCopyingIt) {
    AppState state;
    // The lists share AppState's items; a view that walks them for writing copies the library.
    ContainerPage house(state, Nav::project("dom"));
    ContainerPage office(state, Nav::project("biuro")); // no state yet: counts analysed items
    // The buffer address before the signals; an unchanged address afterwards shows nothing forced
    // state.sessions to detach from a shared copy, as Qt's implicit sharing would on a write.
    const auto* shared = state.sessions.constData();
    emit state.itemsChanged();
    emit state.configChanged();
    EXPECT_EQ(state.sessions.constData(), shared);
}

TEST_F(ContainerPageTest, InboxShowsOnlyItsTitleExplanationAndMaterial) {
    AppState state;
    // One of the two inbox items is ready, so the banner uses the singular.
    markReady(state, {"inbox-1"});
    ContainerPage page(state, Nav::inbox());
    Snapshot::save(grabPage(page), "container_inbox");

    EXPECT_EQ(page.title(), "Do przypisania");
    // The inbox has no AI mode picker, no sources bar, no state section and no item list; its
    // items show as triage rows, and the all-assigned line stays hidden while rows remain.
    EXPECT_TRUE(showsText(page, "Nowe notatki (Ctrl+Alt+N)"));
    EXPECT_EQ(page.findChild<AIModePicker*>(), nullptr);
    EXPECT_EQ(page.findChild<GhostButton*>()->title(), "Analizuj wszystkie");
    EXPECT_EQ(page.findChild<SourcesBar*>(), nullptr);
    EXPECT_EQ(page.findChild<ProjectStateSection*>(), nullptr);
    EXPECT_TRUE(showsText(page, "1 materiał czeka na analizę AI."));
    EXPECT_EQ(sectionTitles(page), QStringList{"Do przypisania"});
    EXPECT_EQ(page.findChild<ItemListView*>(), nullptr);
    EXPECT_EQ(page.findChild<TriageList*>()->count(), 2);
    EXPECT_FALSE(showsText(page, "Wszystko przypisane."));
}

TEST_F(ContainerPageTest, EmptyGroupShowsTheEmptyLineAndNoGroupsOrBanner) {
    AppState state;
    // A group with no items shows only the Materiały heading, the empty line and a hidden item
    // list.
    ContainerPage page(state, Nav::group("g-pusta"));
    Snapshot::save(grabPage(page), "container_empty_group");

    EXPECT_EQ(page.title(), "Pusta grupa");
    EXPECT_NE(page.findChild<GroupAIBadge*>(), nullptr);
    EXPECT_EQ(page.findChild<SourcesBar*>(), nullptr);
    EXPECT_EQ(page.findChild<ProjectStateSection*>(), nullptr);
    EXPECT_FALSE(showsText(page, "Remont domu")); // no explanation on a group
    EXPECT_EQ(sectionTitles(page), QStringList{"Materiały"});
    EXPECT_TRUE(showsText(page, "Pusto. Nagraj notatkę"));
    EXPECT_FALSE(page.findChild<ItemListView*>()->isVisibleTo(&page));
}

TEST_F(ContainerPageTest, PageFollowsDescriptionAIModeAndRenames) {
    AppState state;
    ContainerPage page(state, Nav::project("dom"));
    // The section is looked up once, so later checks are on the same widget surviving each change.
    auto* content = page.findChild<ProjectStateSection*>();

    // A cleared description disappears from the same page, and both off and local hide the state
    // section.
    state.updateConfig([](AppConfig& c) { c.projects[0].description.clear(); });
    EXPECT_FALSE(showsText(page, "Remont domu"));
    for (const auto mode : {AIMode::off, AIMode::local}) {
        state.setAIMode(mode, "dom");
        EXPECT_FALSE(content->isVisibleTo(&page));
    }
    state.setAIMode(AIMode::claude, "dom");
    EXPECT_TRUE(content->isVisibleTo(&page));

    state.renameProject("dom", "Dom w górach");
    EXPECT_EQ(page.findChild<PageTitle*>()->text(), "Dom w górach");
    // The Ask field speaks of the place by its new name, also once it comes back.
    EXPECT_EQ(page.findChild<AskBar*>()->field()->placeholderText(), "Zapytaj o Dom w górach…");
    // With the mode off the AskBar is gone; a rename made then must still reach the placeholder
    // once claude brings the bar back, with the newline shown as a space.
    state.setAIMode(AIMode::off, "dom");
    state.renameProject("dom", "Dom\nnad morzem");
    state.setAIMode(AIMode::claude, "dom");
    EXPECT_EQ(page.findChild<AskBar*>()->field()->placeholderText(), "Zapytaj o Dom nad morzem…");

    // A group page names the group in its placeholder and follows its rename.
    ContainerPage group(state, Nav::group("g-ogrod"));
    state.renameGroup("g-ogrod", "Sad");
    EXPECT_EQ(group.findChild<AskBar*>()->field()->placeholderText(), "Zapytaj o Sad…");
}

TEST_F(ContainerPageTest, NewGroupOpensTheChildOrStaysWhenThePlaceIsGone) {
    AppState state;
    ContainerPage fromGroup(state, Nav::group("g-parter"));
    // addGroup on a group page makes a child of that group in the same project, named Nowa grupa,
    // and navigates to it.
    fromGroup.addGroup();
    ASSERT_EQ(state.nav.kind, Nav::Kind::group);
    const auto made = state.group(state.nav.id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->project.id, "dom");
    EXPECT_EQ(made->group.parentId, QString("g-parter"));
    EXPECT_EQ(made->group.name, "Nowa grupa");

    state.setNav(Nav::home());
    // For a group or project that does not exist, addGroup does nothing and nav stays at Home; the
    // missing project's page has no title and no items.
    ContainerPage gone(state, Nav::group("nie-ma"));
    gone.addGroup();
    ContainerPage missingProject(state, Nav::project("nie-ma"));
    missingProject.addGroup();
    EXPECT_EQ(state.nav, Nav::home());
    EXPECT_TRUE(missingProject.title().isEmpty());
    EXPECT_TRUE(missingProject.directIds().isEmpty());
}

TEST_F(ContainerPageTest, GroupRowRefusesADropOnceItsGroupIsGone) {
    AppState state;
    ContainerPage page(state, Nav::project("dom"));
    // The third row belongs to g-pusta, the last group in the project's order.
    auto* row = page.findChildren<GroupRow*>().value(2);
    ASSERT_TRUE(row && row->groupId() == "g-pusta");
    QMimeData text;
    text.setText("notatka do grupy");
    EXPECT_TRUE(row->takeDrop(text));

    // Removing the last group deletes g-pusta; a row built afterwards for it must refuse the same
    // text drop that was accepted before.
    state.updateConfig([](AppConfig& c) { c.projects[0].groups->removeLast(); });
    GroupRow stale(state, ItemGroup{"g-pusta", "Pusta grupa", std::nullopt, std::nullopt}, 0);
    EXPECT_FALSE(stale.takeDrop(text));
}

TEST(ContainerPageBanner, WaitingTextAgreesWithTheCount) {
    InterfaceLanguage polish("pl");
    // The expected Polish forms: 1 takes the singular, 2 and 22 the form for two to four, 5 and 12
    // the genitive plural; English uses the singular only for 1.
    EXPECT_EQ(ContainerPage::waitingText(1), "1 materiał czeka na analizę AI.");
    EXPECT_EQ(ContainerPage::waitingText(2), "2 materiały czekają na analizę AI.");
    EXPECT_EQ(ContainerPage::waitingText(5), "5 materiałów czeka na analizę AI.");
    EXPECT_EQ(ContainerPage::waitingText(12), "12 materiałów czeka na analizę AI.");
    EXPECT_EQ(ContainerPage::waitingText(22), "22 materiały czekają na analizę AI.");
    InterfaceLanguage english("en");
    EXPECT_EQ(ContainerPage::waitingText(1), "1 item awaiting AI analysis.");
    EXPECT_EQ(ContainerPage::waitingText(2), "2 items awaiting AI analysis.");
}

// The rows under a topic in the sidebar, as "key" lines with their children indented.
QStringList topicRows(const SidebarModel& sidebar, const QString& projectId) {
    QStringList lines;
    // The std::function lets the lambda call itself; it walks depth first from the project's row,
    // found by its p: key, writing each row's KeyRole with two spaces per level.
    const std::function<void(const QModelIndex&, int)> add = [&](const QModelIndex& parent,
                                                                 int depth) {
        for (int row = 0; row < sidebar.rowCount(parent); ++row) {
            const auto at = sidebar.index(row, 0, parent);
            lines.append(QString(depth * 2, u' ') + at.data(SidebarModel::KeyRole).toString());
            add(at, depth + 1);
        }
    };
    add(sidebar.indexOf(QStringLiteral("p:") + projectId), 0);
    return lines;
}

// Items whose group their topic no longer has (lost while the topic was in the trash) are listed
// at the topic's top level beside its own, on its page and in the sidebar, and the topic's counts
// agree with the items listed; once the group is back they are listed in it.
TEST(LostGroup, ItsItemsAreListedAndCountedAtTheTopicsTopLevel) {
    // Only g-jeden exists; two items name g-zgubiona, which the config lacks. Items are dated 600
    // seconds apart in list order, and all are done.
    auto dom = project("dom", "Dom", {group("g-jeden", "Jeden")});
    dom.aiMode = AIMode::claude;
    writeConfig(configWith({dom}));
    const struct {
        const char* id;
        std::optional<QString> groupId;
    } items[] = {{"top-1", std::nullopt}, {"zgubiona-1", QString("g-zgubiona")},
        {"jeden-1", QString("g-jeden")}, {"top-2", std::nullopt},
        {"zgubiona-2", QString("g-zgubiona")}};
    for (qsizetype at = 0; at < std::size(items); ++at) {
        writeItem(items[at].id, "dom", items[at].groupId, kStart.addSecs(-600 * at));
        writeStatus(items[at].id, "done");
    }
    AppState state;
    ContainerPage page(state, Nav::project("dom"));
    SidebarModel sidebar(state);

    const auto* section = page.findChild<ProjectStateSection*>();
    ASSERT_NE(section, nullptr);
    // All five analysed items count toward the state prompt, lost ones included.
    EXPECT_TRUE(section->emptyPromptText().startsWith("Masz 5 przeanalizowanych materiałów."))
        << section->emptyPromptText().toStdString();
    // Lost items join the direct ones, giving 4 rows and a count of 4 under Materiały, while
    // g-jeden's row counts its single item.
    EXPECT_EQ(page.directIds(), (QSet<QString>{"top-1", "top-2", "zgubiona-1", "zgubiona-2"}));
    EXPECT_EQ(page.findChild<ItemListView*>()->model()->rowCount(), 4);
    const auto titled = [&](const QString& title) {
        for (const auto* heading : page.findChildren<SectionTitle*>()) {
            if (heading->title() == title)
                return heading->countText();
        }
        return QString();
    };
    EXPECT_EQ(titled("Materiały"), "4");
    ASSERT_EQ(page.findChildren<GroupRow*>().size(), 1);
    EXPECT_EQ(page.findChildren<GroupRow*>()[0]->findChildren<QLabel*>().last()->text(), "1");
    // Group rows come first, then top-level items newest first, so the lost items sit among the
    // topic's own by date.
    EXPECT_EQ(topicRows(sidebar, "dom"),
        (QStringList{
            "g:g-jeden", "  i:jeden-1", "i:top-1", "i:zgubiona-1", "i:top-2", "i:zgubiona-2"}));

    // Adding the group back moves both items under it in the same order, and the direct count
    // falls to 2.
    state.updateConfig([](AppConfig& config) {
        config.projects[0].groups->append(group("g-zgubiona", "Zgubiona"));
    });
    EXPECT_EQ(page.directIds(), (QSet<QString>{"top-1", "top-2"}));
    EXPECT_EQ(titled("Materiały"), "2");
    EXPECT_EQ(topicRows(sidebar, "dom"),
        (QStringList{"g:g-jeden", "  i:jeden-1", "g:g-zgubiona", "  i:zgubiona-1", "  i:zgubiona-2",
            "i:top-1", "i:top-2"}));
}

TEST_F(ContainerPageTest, PageStackShowsTheContainerPageForEachScope) {
    AppState state;
    // Every scope kind maps to a ContainerPage in the standard page set.
    PageStack stack(state, PageStack::standardPages());
    for (const auto& nav : {Nav::project("dom"), Nav::group("g-parter"), Nav::inbox()}) {
        state.setNav(nav);
        EXPECT_NE(qobject_cast<ContainerPage*>(stack.currentPage()), nullptr);
    }
}

// --- AI mode badges ---

struct BadgeCase {
    const char* name;
    std::optional<AIMode> defaultMode;
    std::optional<AIMode> projectMode;
    std::optional<AIMode> parentMode; // of "g-parent"
    std::optional<AIMode> childMode; // of "g-child"
    QString groupId; // empty: the project's badge
    bool effectiveOn;
    bool inherited;
    std::optional<QString> inheritFrom;
    bool parentOn;
};

TEST(AIModeBadges, ValuesFollowTheInheritanceChain) {
    // With nothing set anywhere a project is on, and local counts as off. A group with no mode of
    // its own inherits and names where it inherits from, and its own mode beats a parent's off. An
    // unknown group inherits from an empty name and is off under an off default.
    const QList<BadgeCase> cases = {
        {"project, nothing set", {}, {}, {}, {}, "", true, false, {}, false},
        {"project local", {}, AIMode::local, {}, {}, "", false, false, {}, false},
        {"top group inherits on", {}, AIMode::claude, {}, {}, "g-parent", true, true, "Dom", true},
        {"nested group, parent off", {}, AIMode::claude, AIMode::off, {}, "g-child", false, true,
            "Parter", false},
        {"own mode wins", AIMode::off, {}, AIMode::off, AIMode::claude, "g-child", true, false,
            "Parter", false},
        {"unknown group", AIMode::off, {}, {}, {}, "nie-ma", false, true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dom = project("dom", "Dom",
            {group("g-parent", "Parter", std::nullopt, c.parentMode),
                group("g-child", "Kuchnia", QString("g-parent"), c.childMode)});
        dom.aiMode = c.projectMode;
        auto config = configWith({dom});
        config.aiMode = c.defaultMode;
        writeConfig(config);
        AppState state;
        // An empty groupId asks the project badge for its values, any other the group badge.
        const auto v = c.groupId.isEmpty() ? AIModeBadge::valuesFor(state, "dom")
                                           : GroupAIBadge::valuesFor(state, c.groupId);
        EXPECT_EQ(v.effectiveOn, c.effectiveOn);
        EXPECT_EQ(AIModePicker::showsInherited(v), c.inherited);
        EXPECT_EQ(v.inheritFrom, c.inheritFrom);
        EXPECT_EQ(v.parentOn, c.parentOn);
    }
}

TEST(AIModeBadges, ChoicesAreStoredAndEveryBadgeFollows) {
    writeConfig(configWith({project("dom", "Dom",
        {group("g-parent", "Parter"), group("g-child", "Kuchnia", QString("g-parent"))})}));
    AppState state;
    AIModeBadge projectBadge(state, "dom");
    GroupAIBadge parent(state, "g-parent");
    GroupAIBadge child(state, "g-child");

    // Turning the parent off turns its inheriting child off.
    state.setGroupAIMode(AIMode::off, "g-parent");
    EXPECT_FALSE(child.values().effectiveOn);
    EXPECT_TRUE(AIModePicker::showsInherited(child.values()));

    // The inherit row clears the group's own mode again.
    state.setGroupAIMode(AIMode::claude, "g-child");
    EXPECT_TRUE(child.values().effectiveOn);
    state.setGroupAIMode(std::nullopt, "g-child");
    EXPECT_FALSE(state.group("g-child")->group.aiMode.has_value());
    EXPECT_FALSE(child.values().effectiveOn);

    // A project's own off is not shown as inherited.
    state.setAIMode(AIMode::off, "dom");
    EXPECT_FALSE(projectBadge.values().effectiveOn);
    EXPECT_FALSE(AIModePicker::showsInherited(projectBadge.values()));
}

// --- Sources bar ---

TEST_F(ContainerPageTest, SourcesBarFollowsLinkedFilesAndTheFetch) {
    AppState state;
    // A project that does not exist gives a bar with no chips.
    SourcesBar bar(state, "dom");
    SourcesBar unknown(state, "nie-ma");
    Snapshot::Sheet sheet;
    sheet.add("two files", &bar);
    EXPECT_TRUE(unknown.chips().isEmpty());
    EXPECT_FALSE(bar.messageLine()->isVisibleTo(&bar));

    // Marking dom as syncing with a message puts every chip into syncing and shows the message
    // line.
    state.integrations.figmaSyncing.insert("dom");
    state.integrations.figmaMessage["dom"] = "Pobieram ekrany…";
    emit state.figmaChanged();
    for (auto* chip : bar.chips())
        EXPECT_TRUE(chip->isSyncing());
    EXPECT_TRUE(bar.messageLine()->isVisibleTo(&bar));
    sheet.add("fetching", &bar);

    // Each unlink removes one chip, deleted later, so settle runs before counting; unlinking a key
    // that is no longer linked changes nothing.
    state.unlinkFigmaFile("AbC123", "dom");
    settle();
    ASSERT_EQ(bar.chips().size(), 1);
    EXPECT_EQ(bar.chips()[0]->file().key, "XyZ9");
    state.unlinkFigmaFile("XyZ9", "dom");
    state.unlinkFigmaFile("XyZ9", "dom"); // no longer linked: nothing changes
    settle();
    EXPECT_TRUE(bar.chips().isEmpty());
    sheet.add("no files", &bar);
    sheet.save("sources_bar");
}

TEST_F(ContainerPageTest, SourcesBarOpensTheFigmaAndGmailSheets) {
    AppState state;
    SourcesBar bar(state, "dom");
    EXPECT_FALSE(bar.gmailChip()->isVisibleTo(&bar));
    // The connect menu has four entries: Figma and Gmail enabled, the last two disabled.
    const auto entries = bar.connectMenu()->actions();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]->text(), "Figma — ekrany z plików");
    EXPECT_EQ(entries[1]->text(), "Gmail — dopnij maile");
    EXPECT_TRUE(entries[1]->isEnabled()) << "offered with or without a Gmail account";
    EXPECT_FALSE(entries[2]->isEnabled());
    EXPECT_FALSE(entries[3]->isEnabled());

    entries[0]->trigger();
    ASSERT_NE(bar.figmaSheet(), nullptr);
    EXPECT_NE(qobject_cast<FigmaPickerSheet*>(bar.figmaSheet()->content()), nullptr);
    // Choosing Figma again must not open a second SheetDialog.
    entries[0]->trigger();
    EXPECT_EQ(bar.findChildren<SheetDialog*>().size(), 1)
        << "a second choice raises the open sheet";
    bar.figmaSheet()->close();
    // Closing is not immediate, so the pointer is polled for up to 5 seconds.
    EXPECT_EVENTUALLY(bar.figmaSheet() == nullptr, 5000);

    entries[1]->trigger();
    ASSERT_NE(bar.gmailSheet(), nullptr);
    auto* gmail = qobject_cast<GmailPickerSheet*>(bar.gmailSheet()->content());
    ASSERT_NE(gmail, nullptr);
    // With no Gmail account the sheet starts at its connect step.
    EXPECT_NE(gmail->connectStep(), nullptr) << "the sheet deals with the connection";
    bar.gmailSheet()->close();
    // Gone before the account comes, so no picker starts searching a mailbox.
    EXPECT_EVENTUALLY(bar.gmailSheet() == nullptr, 5000);

    // Setting an account and emitting accountsChanged shows the Gmail chip; a second bar is built
    // while English is the interface language, for the translated picture.
    state.integrations.gmailAccount = "ola@example.com";
    emit state.accountsChanged();
    EXPECT_TRUE(bar.gmailChip()->isVisibleTo(&bar));
    Snapshot::Sheet pictures;
    pictures.add("Gmail connected", &bar);
    {
        InterfaceLanguage english("en");
        SourcesBar translated(state, "dom");
        pictures.add("Gmail connected, English", &translated);
    }
    pictures.save("sources_bar_gmail");
}

TEST(DesignPage, KeyIsOneEscapedPathSegmentOnHttps) {
    struct Case {
        QString key;
        std::optional<QString> url;
    };
    // A key is escaped as a single path segment, so slashes, question marks and hashes become
    // percent codes; blank keys and .. give no URL.
    const QList<Case> cases = {
        {"AbC123", "https://www.figma.com/design/AbC123"},
        {"a/../../evil?x=1#f", "https://www.figma.com/design/a%2F..%2F..%2Fevil%3Fx%3D1%23f"},
        {"  ", std::nullopt},
        {"", std::nullopt},
        {"..", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto page = FigmaAPI::designPage(c.key);
        EXPECT_EQ(page ? std::optional(page->toString(QUrl::FullyEncoded)) : std::nullopt, c.url)
            << c.key.toStdString();
    }
    // A configured root that is not https is never used.
    QSettings().setValue(FigmaAPI::webRootKey, "http://example.test");
    EXPECT_EQ(FigmaAPI::designPage("k")->toString(), "https://www.figma.com/design/k");
    // An https root read from QSettings under webRootKey replaces the default host, keeping the
    // design path.
    QSettings().setValue(FigmaAPI::webRootKey, "https://design.example.test");
    EXPECT_EQ(FigmaAPI::designPage("k")->toString(), "https://design.example.test/design/k");
}

} // namespace
