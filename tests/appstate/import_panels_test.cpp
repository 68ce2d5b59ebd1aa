#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include "appstate/app_state.h"
#include "appstate/views/import_panels.h"
#include "appstate/views/project_form.h"
#include "import_library.h"
#include "library/localization.h"
#include "library/panel_folders.h"
#include "library/paths.h"
#include "look/ghost_button.h"
#include "support/library_fixture.h"
#include "support/modal_answers.h"
#include "support/test_home.h"

namespace {

// Answers each panel as it shows: notes the folder it opens in, then, while `take` holds, lets
// `choose` pick in it and accepts; else closes it.
class PanelAnswers {
public:
    explicit PanelAnswers(std::function<void(QFileDialog&)> choose) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, choose = std::move(choose)] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel || !panel->isVisible())
                return;
            folders.append(panel->directory().absolutePath());
            if (!take) {
                panel->reject();
                return;
            }
            // The panel leaves its name field alone while that field has the keyboard focus.
            if (auto* focused = panel->focusWidget())
                focused->clearFocus();
            choose(*panel);
            QMetaObject::invokeMethod(panel, "accept");
        });
        m_timer.start(20);
    }

    QStringList folders;
    bool take = true;

private:
    QTimer m_timer;
};

TEST(ImportPanels, OpenAtHomeThenWhereFilesWereLastTaken) {
    LibraryFixture::writeConfig(LibraryFixture::configWith({}));
    const auto file = TestHome::writeFile(QStringLiteral("materials/notatka.txt"), "Treść");
    ASSERT_NE(QDir::currentPath(), TestHome::path()) << "the working folder is not the answer";
    AppState state;

    PanelAnswers answers([&](QFileDialog& panel) { panel.selectFile(file); });
    ImportPanels::importViaPanel(state, nullptr);
    answers.take = false;
    ImportPanels::importViaPanel(state, nullptr);

    EXPECT_EQ(answers.folders,
        (QStringList{QDir::homePath(), TestHome::path() + QStringLiteral("/materials")}));
}

// A topic's repository panel opens as the import panels do, and where it was left they open too.
TEST(ImportPanels, RepositoryPanelOpensAtHomeThenBesideTheFolderLastChosen) {
    LibraryFixture::writeConfig(
        LibraryFixture::configWith({LibraryFixture::project(QStringLiteral("p"), "Alfa")}));
    const auto repo = TestHome::path() + QStringLiteral("/code/alfa");
    ASSERT_TRUE(QDir().mkpath(repo));
    AppState state;
    ProjectForm form(state, QStringLiteral("p"));
    GhostButton* choose = nullptr;
    for (auto* button : form.findChildren<GhostButton*>())
        choose = button->title() == L(QStringLiteral("Wybierz…")) ? button : choose;
    ASSERT_NE(choose, nullptr);

    // A folder panel chooses the folder it shows.
    PanelAnswers answers([&](QFileDialog& panel) { panel.setDirectory(repo); });
    choose->click();
    answers.take = false;
    choose->click();
    ImportPanels::importViaPanel(state, nullptr);

    const auto code = TestHome::path() + QStringLiteral("/code");
    EXPECT_EQ(answers.folders, (QStringList{QDir::homePath(), code, code}));
    EXPECT_EQ(state.project(QStringLiteral("p"))->repo, Paths::withTildeHome(repo));
}

using ImportPanel = ImportLibrary;

// What the panel is given at one showing: names typed into its name field, or rows selected in
// its list as clicks select them, and names typed after those the panel writes for them; and the
// message it answers with, if any. A folder may be typed first, alone, which the panel opens.
struct Answer {
    QString typed;
    QString told = {};
    QStringList selected = {};
    QString openedFirst = {};
};

// Waits until the panel's list shows what its folder holds, as a user sees it; returns the rows.
QList<QModelIndex> listedRows(QFileDialog& panel) {
    auto* list = panel.findChild<QListView*>(QStringLiteral("listView"));
    const auto held = panel.directory().entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == held; }, 20000));
    QList<QModelIndex> rows;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        rows.append(list->model()->index(row, 0, list->rootIndex()));
    return rows;
}

// Puts `text` into the name field as typing does: with the keyboard there, so that the panel
// leaves the field as typed while it selects the rows named.
void typeInto(QFileDialog& panel, const QString& text) {
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    panel.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 20000));
    field->setText(text);
}

// Gives the panel the answer and confirms. Where the last answer was told, the name field still
// holds what was typed.
ModalAnswers::Step answerPanel(const Answer& answer, const QString& keptBefore) {
    return [=](QWidget& modal) {
        auto* panel = qobject_cast<QFileDialog*>(&modal);
        ASSERT_TRUE(panel) << modal.metaObject()->className();
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_EQ(field->text(), keptBefore) << "nothing typed is lost";
        auto rows = listedRows(*panel);
        if (!answer.openedFirst.isEmpty()) {
            const auto folder = panel->directory().absoluteFilePath(answer.openedFirst);
            typeInto(*panel, answer.openedFirst);
            static_cast<QDialog*>(panel)->accept();
            ASSERT_EQ(panel->directory().absolutePath(), folder);
            EXPECT_EQ(field->text(), QString());
            rows = listedRows(*panel);
        }
        if (!answer.selected.isEmpty()) {
            // The name field shows what is selected while it has not the keyboard.
            field->clearFocus();
            auto* selection
                = panel->findChild<QListView*>(QStringLiteral("listView"))->selectionModel();
            for (const auto& row : rows) {
                if (answer.selected.contains(row.data().toString()))
                    selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
        if (!answer.typed.isEmpty())
            typeInto(
                *panel, answer.selected.isEmpty() ? answer.typed : field->text() + answer.typed);
        QMetaObject::invokeMethod(panel, "accept", Qt::QueuedConnection);
        // Run after the confirmation, or inside the message it shows: a panel that neither closes
        // nor tells anything is closed, so that the test fails instead of waiting.
        QMetaObject::invokeMethod(
            panel,
            [panel] {
                if (QApplication::activeModalWidget() != panel)
                    return;
                ADD_FAILURE() << "the panel stays open and tells nothing";
                panel->reject();
            },
            Qt::QueuedConnection);
    };
}

// Names with spaces, dots and quotes of their own, names outside quotes, absolute ones and ones
// from home: every file named is taken, and every file selected in the list whatever its name
// holds (a folder selected with them is left out, as the name field leaves it), also with names
// typed after those the panel wrote for them. A name of nothing or a folder typed among files is
// told in the interface language and the panel stays open as it was; a folder alone opens.
TEST_F(ImportPanel, TakesEveryFileNamedOrSaysWhichItCannot) {
    const auto in = TestHome::path() + QStringLiteral("/in");
    for (const auto* name : {"oferta.md", "umowa.v2.final.pdf", "cytat \"ważne\".txt",
             "Dokumenty/w środku.txt", "Umowa \"Nowak\" final.pdf", "Oferta \"A\" i \"B\".md"})
        material(QString::fromUtf8(name), QByteArray("treść ") + name);
    picture(QStringLiteral("plan 2.png"));
    const auto missingAndFolder = QStringLiteral(R"("oferta.md" "brak.md" "Dokumenty")");
    const struct {
        const char* name;
        const char* language;
        QList<Answer> answers;
        QStringList taken;
    } cases[] = {
        {"several names with spaces and dots", "pl",
            {{R"("oferta.md" "plan 2.png" "umowa.v2.final.pdf")"}},
            {"oferta.md", "plan 2.png", "umowa.v2.final.pdf"}},
        {"a name with quotes of its own, alone", "pl", {{R"(cytat "ważne".txt)"}},
            {R"(cytat "ważne".txt)"}},
        {"a name with quotes of its own among others", "pl",
            {{R"("cytat "ważne".txt" "oferta.md")"}}, {R"(cytat "ważne".txt)", "oferta.md"}},
        {"a name outside the quotes", "pl", {{R"(oferta.md "plan 2.png")"}},
            {"oferta.md", "plan 2.png"}},
        {"absolute and from home", "pl",
            {{QStringLiteral(R"("%1/Dokumenty/w środku.txt" "~/in/oferta.md")").arg(in)}},
            {"oferta.md", "w środku.txt"}},
        {"a folder alone opens", "pl", {{R"("w środku.txt")", {}, {}, "Dokumenty"}},
            {"w środku.txt"}},
        {"files selected in the list, and a folder with them", "pl",
            {{{}, {}, {"oferta.md", "plan 2.png", "Dokumenty"}}}, {"oferta.md", "plan 2.png"}},
        {"files selected in the list whose names hold quotes, spaces or both", "pl",
            {{{}, {},
                {R"(Umowa "Nowak" final.pdf)", R"(Oferta "A" i "B".md)", R"(cytat "ważne".txt)",
                    "plan 2.png"}}},
            {R"(Oferta "A" i "B".md)", R"(Umowa "Nowak" final.pdf)", R"(cytat "ważne".txt)",
                "plan 2.png"}},
        {"one file selected in the list whose name holds quotes and spaces, and a name typed "
         "after it",
            "pl", {{R"( "oferta.md")", {}, {R"(Umowa "Nowak" final.pdf)"}}},
            {R"(Umowa "Nowak" final.pdf)", "oferta.md"}},
        {"files selected in the list whose names hold quotes and spaces, and names typed after "
         "them",
            "pl",
            {{R"( "plan 2.png" oferta.md)", {},
                {R"(Umowa "Nowak" final.pdf)", "umowa.v2.final.pdf"}}},
            {R"(Umowa "Nowak" final.pdf)", "oferta.md", "plan 2.png", "umowa.v2.final.pdf"}},
        {"a name of nothing and a folder among files, in Polish", "pl",
            {{missingAndFolder,
                 "Nie znaleziono: „brak.md”. Popraw nazwy i spróbuj ponownie.\n"
                 "Foldery nie są tu przyjmowane: „Dokumenty”. Otwórz folder, żeby wybrać z niego "
                 "pliki."},
                {R"("oferta.md")"}},
            {"oferta.md"}},
        {"a name of nothing and a folder among files, in English", "en",
            {{missingAndFolder,
                 "Not found: “brak.md”. Correct the names and try again.\n"
                 "Folders aren't taken here: “Dokumenty”. Open a folder to choose files from it."},
                {R"("oferta.md")"}},
            {"oferta.md"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& folder : itemFolders())
            QDir(Paths::sessions() + u'/' + folder).removeRecursively();
        state->updateConfig(
            [&](AppConfig& config) { config.uiLanguage = QString::fromLatin1(c.language); });
        state->setNav(Nav::group(QStringLiteral("g-1")));
        PanelFolders::remember(PanelFolders::Use::import, in);
        QList<ModalAnswers::Step> steps;
        QStringList told(c.answers.size());
        QStringList toldExpected;
        QString kept;
        for (qsizetype at = 0; at < c.answers.size(); ++at) {
            const auto& answer = c.answers.at(at);
            steps.append(answerPanel(answer, kept));
            toldExpected.append(answer.told);
            kept = answer.told.isEmpty() ? QString() : answer.typed;
            if (!answer.told.isEmpty())
                steps.append(ModalAnswers::press(QStringLiteral("OK"), &told[at]));
        }
        ModalAnswers modals(steps);
        ImportPanels::importViaPanel(*state, nullptr);
        EXPECT_EQ(modals.taken(), steps.size());
        EXPECT_EQ(told, toldExpected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return importedMaterial() == c.taken; }, 20000))
            << importedMaterial().join(u',').toStdString();
        settle();
    }
}

} // namespace
