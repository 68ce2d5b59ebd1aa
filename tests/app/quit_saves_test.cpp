#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/app_quit.h"
#include "app/views/error_dialog.h"
#include "appstate/app_state.h"
#include "itempage/item_page.h"
#include "itempage/note_field.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "mainwindow/page_title.h"
#include "mainwindow/pages/container_page.h"
#include "support/child_run.h"
#include "support/library_fixture.h"
#include "support/logged_warnings.h"
#include "support/modal_answers.h"
#include "support/test_home.h"
#include "support/windows_shown.h"

using namespace LibraryFixture;

namespace {

const QString kItem = QStringLiteral("2024-03-02_090500_dom");

// A folder moved away while the object lives, so that saving into it fails; a file in its place
// when asked, so that nothing can be made there either.
class MovedAway {
public:
    MovedAway(QString folder, bool fileInItsPlace)
        : m_folder(std::move(folder)) {
        EXPECT_TRUE(QDir().rename(m_folder, moved()));
        if (fileInItsPlace)
            EXPECT_TRUE(QFile(m_folder).open(QIODevice::WriteOnly));
    }
    ~MovedAway() {
        QFile::remove(m_folder);
        QDir().rename(moved(), m_folder);
    }
    MovedAway(const MovedAway&) = delete;
    MovedAway& operator=(const MovedAway&) = delete;

private:
    static QString moved() { return TestHome::path() + QStringLiteral("/moved"); }

    QString m_folder;
};

// The failed save of `path` as the log names it, with the system's reason.
QString failedSave(const QString& path, int reason) {
    return path + QStringLiteral(" (") + FileIO::WriteError{path, reason}.description() + u')';
}

// A page with an edit typed into one of its fields, not saved yet, and the folder whose loss
// makes its save fail.
struct EditedField {
    const char* name;
    std::function<QWidget*(AppState&)> page;
    std::function<QTextEdit*(QWidget& page)> field;
    QString lost;
    bool fileInItsPlace;
    QString failure; // as logged
};

// The page of `edited` is shown, typed into and closed with its folder lost, a quit being under
// way: no message shows and the failed save goes to the log with its reason.
void expectTheSaveLoggedNotShown(AppState& state, const EditedField& edited) {
    SCOPED_TRACE(edited.name);
    auto window = std::make_unique<QWidget>();
    auto* page = edited.page(state);
    page->setParent(window.get());
    window->resize(900, 700);
    window->show();
    auto* field = edited.field(*page);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral(" dalej"));
    WindowsShown shown;
    const ModalAnswers none({}); // a message left open fails the test instead of holding it
    const LoggedWarnings log;
    {
        const MovedAway lost(edited.lost, edited.fileInItsPlace);
        window.reset();
    }
    EXPECT_FALSE(shown.take().contains(QStringLiteral("ErrorDialog")));
    EXPECT_GE(log.containing(edited.failure), 1) << log.said().join(u'\n').toStdString();
}

QWidget* itemPage(AppState& shown) {
    return new ItemPage(shown, kItem);
}

QString itemFolder() {
    return Paths::sessions() + u'/' + kItem;
}

QString itemRecordLost() {
    return failedSave(itemFolder() + QStringLiteral("/session.json"), ENOENT);
}

EditedField descriptionUnderTheTitle() {
    return {"the description under the title", itemPage,
        [](QWidget& page) { return page.findChild<InlineNoteField*>()->field(); }, itemFolder(),
        false, itemRecordLost()};
}

// The item in its topic, loaded, with the application's messages for failed saves.
std::unique_ptr<AppState> oneItemInATopic() {
    writeConfig(configWith({project("dom", "Dom")}));
    writeItem(kItem, "dom");
    auto state = std::make_unique<AppState>();
    installErrorDialog(*state);
    return state;
}

// Each field that saves as its page goes, left with an edit whose save fails as the application
// quits: the description in its sheet and under the item's title, the item's title and a topic's
// title. The quit ends with no message shown, and each failed save goes to the log with its
// reason. Run in a child process, as a quit once begun stays begun.
TEST(QuittingWithAnEditUnsaved, EveryFailedSaveGoesToTheLogAndNoMessageShows) {
    if (!ChildRun::inChild()) {
        ChildRun::runCurrentTest({});
        return;
    }
    const auto state = oneItemInATopic();
    const EditedField fields[] = {
        {"the description in its sheet", itemPage,
            [](QWidget& page) {
                static_cast<ItemPage&>(page).openNoteSheet();
                return static_cast<ItemPage&>(page).noteSheet()->findChild<NoteField*>()->field();
            },
            itemFolder(), false, itemRecordLost()},
        descriptionUnderTheTitle(),
        {"the item's title", itemPage,
            [](QWidget& page) { return page.findChild<PageTitle*>()->findChild<QTextEdit*>(); },
            itemFolder(), false, itemRecordLost()},
        {"a topic's title",
            [](AppState& shown) { return new ContainerPage(shown, Nav::project("dom")); },
            [](QWidget& page) { return page.findChild<PageTitle*>()->findChild<QTextEdit*>(); },
            Paths::root(), true, failedSave(Paths::config(), ENOTDIR)},
    };
    AppQuit::now();
    for (const auto& edited : fields)
        expectTheSaveLoggedNotShown(*state, edited);
}

// A quit that the application did not start itself, the event loop ended by a plain quit() as a
// session manager's logout does, is a quit all the same: the windows going after it show no
// message either.
TEST(QuittingWithAnEditUnsaved, AnEventLoopEndedFromOutsideShowsNoMessage) {
    if (!ChildRun::inChild()) {
        ChildRun::runCurrentTest({});
        return;
    }
    const auto state = oneItemInATopic();
    AppQuit::followLoopOf(*QCoreApplication::instance());
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    expectTheSaveLoggedNotShown(*state, descriptionUnderTheTitle());
}

} // namespace
