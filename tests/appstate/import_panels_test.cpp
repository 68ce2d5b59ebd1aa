#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "appstate/app_state.h"
#include "appstate/views/import_panels.h"
#include "appstate/views/project_form.h"
#include "library/localization.h"
#include "library/paths.h"
#include "look/ghost_button.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

TEST(ImportPanels, OpenAtHomeThenWhereFilesWereLastTaken) {
    LibraryFixture::writeConfig(LibraryFixture::configWith({}));
    const auto file = TestHome::writeFile(QStringLiteral("materials/notatka.txt"), "Treść");
    ASSERT_NE(QDir::currentPath(), TestHome::path()) << "the working folder is not the answer";
    AppState state;

    // Notes the folder each panel opens in, then takes the file or closes the panel.
    QStringList folders;
    bool take = true;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || !panel->isVisible())
            return;
        folders.append(panel->directory().absolutePath());
        if (take) {
            panel->selectFile(file);
            QMetaObject::invokeMethod(panel, "accept");
        } else {
            panel->reject();
        }
    });
    answer.start(20);
    ImportPanels::importViaPanel(state, nullptr);
    take = false;
    ImportPanels::importViaPanel(state, nullptr);
    answer.stop();

    EXPECT_EQ(
        folders, (QStringList{QDir::homePath(), TestHome::path() + QStringLiteral("/materials")}));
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

    QStringList folders;
    bool take = true;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || !panel->isVisible())
            return;
        folders.append(panel->directory().absolutePath());
        if (take) {
            // A folder panel chooses the folder it shows.
            panel->setDirectory(repo);
            QMetaObject::invokeMethod(panel, "accept");
        } else {
            panel->reject();
        }
    });
    answer.start(20);
    choose->click();
    take = false;
    choose->click();
    ImportPanels::importViaPanel(state, nullptr);
    answer.stop();

    const auto code = TestHome::path() + QStringLiteral("/code");
    EXPECT_EQ(folders, (QStringList{QDir::homePath(), code, code}));
    EXPECT_EQ(state.project(QStringLiteral("p"))->repo, Paths::withTildeHome(repo));
}

} // namespace
