#include <gtest/gtest.h>

#include <functional>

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

} // namespace
