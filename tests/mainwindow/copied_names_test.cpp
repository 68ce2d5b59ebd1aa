/*
 * Builds a library with an original note and three file-manager copies, all four marked as
 * favourites and carrying the same result, text and status files. Then, in Polish and in English,
 * it renders each place that lists items at the narrowest width and checks that the four entries
 * read or paint differently. The check methods share `state` and must run in the test's order:
 * checkActivities adds and then clears translation jobs, checkTriage moves all four to the inbox,
 * and checkTrash trashes them, so those two come last. Each check adds its widget to a Snapshot
 * sheet that is saved once per language.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "appstate/sidebar_model.h"
#include "library/paths.h"
#include "look/one_line_label.h"
#include "look/theme.h"
#include "mainwindow/activity_indicator.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/local_search.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/trash_page.h"
#include "mainwindow/sidebar_divider.h"
#include "mainwindow/sidebar_tree.h"
#include "mainwindow/sidebar_view.h"
#include "mainwindow/source_chip.h"
#include "mainwindow/todo_list.h"
#include "mainwindow/triage_list.h"
#include "projectstate/views/proposal_review.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QString kOriginal = QStringLiteral("2025-01-01_090000_kampania");
// The original and its copies made in a file manager, each listed under its folder's name.
const QStringList kFolders{kOriginal, kOriginal + QStringLiteral(" (kopia)"),
    kOriginal + QStringLiteral(" (kopia 2)"), kOriginal + QStringLiteral(" (kopia 3)")};
// Long enough that the narrow layouts have to elide it, leaving only the folder name to tell the
// rows apart.
const QString kTitle = QStringLiteral("Kampania: rozmowa z wykonawcą o oknach i dachu");
// The narrowest page: beside the widest sidebar in the narrowest window.
const int kPageWidth = MainWindow::minimumWindowSize.width() - int(SidebarDivider::maxWidth) - 1;

// Absolute folder for a folder name under Paths::sessions().
QString folderOf(const QString& name) {
    return Paths::sessions() + u'/' + name;
}

// The four as one place shows them, which must read differently.
void expectApart(const QStringList& shown, const char* place) {
    // Joined once so both failure messages show everything the place displayed.
    const auto all = shown.join(QStringLiteral(" | ")).toStdString();
    // A failed ASSERT here returns only from this helper, so the calling check carries on.
    ASSERT_EQ(shown.size(), 4) << place << ": " << all;
    // The set drops duplicates, so any two entries reading alike leave fewer than four.
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()).size(), 4) << place << ": " << all;
}

// What a view paints in the row: rows that read the same paint the same.
QString paintedRow(QAbstractItemView& view, const QModelIndex& index) {
    // Grabs only the row's rectangle from the viewport and hashes its raw pixels, so two rows are
    // equal strings exactly when they paint the same bytes.
    const auto image = view.viewport()->grab(view.visualRect(index)).toImage();
    return QString::number(qHashBits(image.constBits(), image.sizeInBytes()));
}

// What the one-line labels under `widget` that name the item show.
QStringList shownTitles(const QWidget& widget, std::optional<int> pixelSize = std::nullopt) {
    // Keeps visible labels whose full text begins with the title and records shownText, the
    // possibly elided text, because the full text is identical for all four.
    QStringList shown;
    // pixelSize lets one container with two groups of labels in different font sizes be checked
    // group by group.
    for (const auto* label : widget.findChildren<OneLineLabel*>()) {
        if (label->isVisible() && label->text().startsWith(kTitle)
            && (!pixelSize || label->font().pixelSize() == *pixelSize))
            shown.append(label->shownText());
    }
    return shown;
}

class CopiedNames : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        auto config = configWith({project("kampania", "Kampania")});
        QStringList favourites;
        // Favourites are stored as item ids with the "i:" prefix, one per folder, so the sidebar
        // gets four favourite rows.
        for (const auto& folder : kFolders)
            favourites.append(QStringLiteral("i:") + folder);
        config.favorites = favourites;
        writeConfig(config);
        writeItem(kOriginal, "kampania", std::nullopt,
            QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC), [](SessionMeta& meta) {
                meta.kind = QStringLiteral("note");
                meta.title = kTitle;
            });
        // Paths relative to the test home, which TestHome::writeFile resolves.
        const auto file = [](const QString& folder, const QString& name) {
            return QStringLiteral("Vessamoor/sessions/%1/%2").arg(folder, name);
        };
        // One change request gives each item a to-do, so the to-do list shows a source chip per
        // copy.
        TestHome::writeFile(file(kOriginal, "result.json"),
            R"({"changeRequests":[{"id":"c1","title":"Zamówić okna"}]})");
        // Text with the searched word, so the search page finds all four.
        TestHome::writeFile(file(kOriginal, "text.txt"), "Okna i drzwi tarasowe");
        writeStatus(kOriginal, "ready");
        // Each copy gets all four files from the original, so the copies differ only by folder
        // name.
        for (const auto& copy : kFolders.mid(1)) {
            QDir().mkpath(folderOf(copy));
            // A failed copy aborts SetUp, since later counts of four would otherwise mislead.
            for (const auto* name : {"session.json", "result.json", "text.txt", "status"})
                ASSERT_TRUE(QFile::copy(folderOf(kOriginal) + u'/' + QLatin1String(name),
                    folderOf(copy) + u'/' + QLatin1String(name)));
        }
        // AppState is built only after every folder exists so it loads all four; the loop confirms
        // it did.
        state = std::make_unique<AppState>();
        for (const auto& folder : kFolders)
            ASSERT_TRUE(state->item(folder)) << folder.toStdString();
    }

    // The sidebar at its narrowest: the items under their topic, and as favourites.
    void checkSidebar(Snapshot::Sheet& sheet) {
        SidebarView sidebar(*state);
        // The sidebar's minimum width, the tightest it can be dragged.
        sidebar.resize(int(SidebarDivider::minWidth), 900);
        sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
        auto& tree = sidebar.tree();
        auto* model = qobject_cast<SidebarModel*>(tree.model());
        ASSERT_TRUE(model);
        // The project node is expanded so its item rows are laid out and have non-empty visual
        // rectangles to grab.
        tree.expand(model->indexOf(QStringLiteral("p:kampania")));
        settleEvents();
        QStringList rows;
        QStringList favourites;
        // Item rows are looked up as "i:" plus folder, favourite rows as "f:" plus their position
        // in the list.
        for (qsizetype at = 0; at < kFolders.size(); ++at) {
            rows.append(paintedRow(tree, model->indexOf(QStringLiteral("i:") + kFolders[at])));
            favourites.append(
                paintedRow(tree, model->indexOf(QStringLiteral("f:") + QString::number(at))));
        }
        expectApart(rows, "sidebar rows");
        expectApart(favourites, "favourites");
        sheet.add(QStringLiteral("sidebar"), &sidebar);
    }

    void checkItemList(Snapshot::Sheet& sheet) {
        ItemListModel items(*state);
        ItemListView list(*state, &items, false);
        // Page width from the narrowest window beside the widest sidebar.
        list.resize(kPageWidth, list.sizeHint().height());
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QStringList rows;
        for (int row = 0; row < items.rowCount(); ++row)
            rows.append(paintedRow(list, items.index(row, 0)));
        expectApart(rows, "item list");
        sheet.add(QStringLiteral("item list"), &list);
    }

    void checkSearch(Snapshot::Sheet& sheet) {
        LocalSearch search(*state, Nav::home());
        search.resize(kPageWidth, 700);
        search.show();
        search.field()->setText(QStringLiteral("okna"));
        // Waits up to ten seconds for exactly four result rows, so the check fails instead of
        // hanging if the results never show up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return search.rows().size() == 4; }, 10000));
        settleEvents();
        expectApart(shownTitles(search), "search results");
        sheet.add(QStringLiteral("search"), &search);
    }

    void checkToDos(Snapshot::Sheet& sheet) {
        TodoList todos(*state, Nav::home(), true);
        todos.resize(kPageWidth, 600);
        todos.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&todos));
        settleEvents();
        QStringList chips;
        // Each chip's shownTitle is its visible, possibly shortened, text.
        for (const auto* chip : todos.findChildren<SourceChip*>())
            chips.append(chip->shownTitle());
        expectApart(chips, "to-do source chips");
        sheet.add(QStringLiteral("to-dos"), &todos);
    }

    // The jobs of the four (a translation each) and the four waiting for "Analizuj".
    void checkActivities(Snapshot::Sheet& sheet) {
        // One translation job per item, keyed by folder and target language, so the popover lists
        // four jobs.
        for (const auto& folder : kFolders)
            state->processing.translating.insert(folder + QStringLiteral(":en"));
        emit state->translationsChanged();
        QWidget window;
        window.resize(kPageWidth, 700);
        auto* pill = new ActivityIndicator(*state, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Opening the popover creates it; the null check guards against it not appearing.
        pill->togglePopover();
        auto* popover = pill->popover();
        ASSERT_TRUE(popover);
        settleEvents();
        // The two groups are told apart by font size: 12-pixel labels for jobs and 13-pixel labels
        // for items waiting for analysis.
        expectApart(shownTitles(*popover, Theme::text(12).pixelSize()), "activity jobs");
        expectApart(shownTitles(*popover, Theme::text(13).pixelSize()), "waiting for Analizuj");
        sheet.add(QStringLiteral("activity"), popover);
        // Jobs are cleared and the signal re-emitted so later checks do not see them.
        popover->close();
        state->processing.translating.clear();
        emit state->translationsChanged();
    }

    void checkTriage(Snapshot::Sheet& sheet) {
        for (const auto& folder : kFolders) {
            // Moving every item to the inbox project puts all four into triage.
            state->updateMeta(state->item(folder)->folder(),
                [](SessionMeta& meta) { meta.projectId = QStringLiteral("_inbox"); });
        }
        TriageList triage(*state);
        triage.resize(kPageWidth, 900);
        triage.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&triage));
        settleEvents();
        expectApart(shownTitles(triage), "triage");
        sheet.add(QStringLiteral("triage"), &triage);
    }

    void checkTrash(Snapshot::Sheet& sheet) {
        for (const auto& folder : kFolders)
            state->trashItem(*state->item(folder));
        TrashPage trash(*state);
        trash.resize(kPageWidth, 700);
        trash.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&trash));
        settleEvents();
        expectApart(shownTitles(trash), "trash");
        sheet.add(QStringLiteral("trash"), &trash);
    }

    // Rebuilt by every SetUp call; the checks above all read this one instance.
    std::unique_ptr<AppState> state;
};

// Wherever the original and its three copies are listed, at the narrowest the window allows,
// each reads differently: the title gives way, the folder's name that tells them apart stays.
TEST_F(CopiedNames, EveryPlaceTellsTheCopiesApartWhenNarrow) {
    // The fixture is rebuilt by hand per language, since the framework runs SetUp only once per
    // test.
    for (const char* language : {"pl", "en"}) {
        SCOPED_TRACE(language);
        // State is dropped before the library folder is wiped so nothing still refers to the old
        // files.
        state.reset();
        QDir(Paths::root()).removeRecursively();
        SetUp();
        // The language stays in effect only for this iteration.
        const InterfaceLanguage shown(language);
        Snapshot::Sheet sheet;
        checkSidebar(sheet);
        checkItemList(sheet);
        checkSearch(sheet);
        checkToDos(sheet);
        checkActivities(sheet);

        // The proposal's based-on line must name each copy's folder; the original is not checked
        // here.
        const auto basedOn = ProposalReview::basedOnLine(*state, kFolders);
        for (const auto& copy : kFolders.mid(1))
            EXPECT_TRUE(basedOn.contains(copy)) << basedOn.toStdString();

        checkTriage(sheet);
        checkTrash(sheet);
        sheet.save(QStringLiteral("copied_names_narrow_") + QString::fromLatin1(language));
    }
}

} // namespace
