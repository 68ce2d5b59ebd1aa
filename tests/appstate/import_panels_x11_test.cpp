#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QTreeView>

#include "appstate/views/import_panels.h"
#include "import_library.h"
#include "library/panel_folders.h"
#include "library/paths.h"
#include "look/keyboard_hand_back.h"
#include "support/library_fixture.h"
#include "support/modal_answers.h"
#include "support/test_desktop.h"
#include "support/test_home.h"
#include "support/xdotool.h"

namespace {

// Watches the lists of the application's open panels. A panel puts a folder's files into its list
// as they are read and sorts them once the event loop is round again, so a row's place on the
// screen holds only from then on. Watching starts as each panel shows, before its list has heard
// anything of the folder.
class PanelListings : public QObject {
public:
    PanelListings() { qApp->installEventFilter(this); }
    ~PanelListings() override { qApp->removeEventFilter(this); }

    // Waits until the panel has listed its folder and sorted every row it put in.
    bool sorted(const QFileDialog& panel) const {
        const auto* files = panel.findChild<QFileSystemModel*>();
        const auto folder = QDir::cleanPath(panel.directory().absolutePath());
        return QTest::qWaitFor(
            [&] {
                const auto listing = m_listings.value(files);
                return listing.folders.contains(folder) && !listing.rowsUnsorted;
            },
            TestDesktop::patienceMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (const auto* panel = qobject_cast<QFileDialog*>(watched))
                watch(panel->findChild<QFileSystemModel*>());
        }
        return false;
    }

private:
    struct Listing {
        QSet<QString> folders; // listed in full
        bool rowsUnsorted = false;
    };

    void watch(const QFileSystemModel* files) {
        if (m_listings.contains(files))
            return;
        m_listings.insert(files, {});
        connect(files, &QFileSystemModel::directoryLoaded, this,
            [this, files](const QString& folder) {
                m_listings[files].folders.insert(QDir::cleanPath(folder));
            });
        connect(files, &QAbstractItemModel::rowsInserted, this,
            [this, files] { m_listings[files].rowsUnsorted = true; });
        connect(files, &QAbstractItemModel::layoutChanged, this,
            [this, files] { m_listings[files].rowsUnsorted = false; });
        connect(files, &QObject::destroyed, this, [this, files] { m_listings.remove(files); });
    }

    QHash<const QFileSystemModel*, Listing> m_listings;
};

// The open panels that take several files, driven on the display as a user does: names typed
// into the name field once its list shows the files, and Return.
class ImportPanelsOnADisplay : public ImportLibrary {
protected:
    void SetUp() override {
        ImportLibrary::SetUp();
        for (const auto* name : {"oferta.md", "glos.wav"})
            material(QString::fromLatin1(name), QByteArray("treść ") + name);
        picture(QStringLiteral("plan.png"), Qt::green);
        picture(QStringLiteral("szkic.png"), Qt::blue);
        LibraryFixture::writeItem(QStringLiteral("rozmowa"), QStringLiteral("alfa"));
        state->reloadSessions();
        state->setNav(Nav::group(QStringLiteral("g-1")));
        state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("pl"); });
        PanelFolders::remember(PanelFolders::Use::import, TestHome::path() + QStringLiteral("/in"));
    }

    // A panel as a case opens it: the import's, which ends on the page of the last item it
    // made, or an item's screenshots', which are stored together.
    struct Panel {
        std::function<void()> open;
        std::function<bool()> made;
    };
    Panel importPanel() {
        return {[this] { ImportPanels::importViaPanel(*state, nullptr); },
            [this] { return state->nav.kind == Nav::Kind::item; }};
    }
    Panel screenshotsPanel() {
        return {[this] {
                    ImportPanels::pickScreens(
                        *state, *state->item(QStringLiteral("rozmowa")), nullptr);
                },
            [this] { return !importedMaterial().isEmpty(); }};
    }

    // Opens the panel on the group's page again, lets `answer` answer it and, once what it took has
    // been made, compares that with `taken`. The case ends as soon as its outcome is known: a
    // panel that fails ends it at once, and what was made is compared as soon as it is there.
    void expectTaken(const Panel& panel, const ModalAnswers::Step& answer, QStringList taken) {
        for (const auto& folder : itemFolders()) {
            if (folder != QStringLiteral("rozmowa"))
                QDir(Paths::sessions() + u'/' + folder).removeRecursively();
        }
        state->setNav(Nav::group(QStringLiteral("g-1")));
        const auto failures = [] {
            return testing::UnitTest::GetInstance()
                ->current_test_info()
                ->result()
                ->total_part_count();
        };
        const auto failedBefore = failures();
        ModalAnswers answers({answer});
        panel.open();
        EXPECT_EQ(answers.taken(), 1);
        if (failures() > failedBefore)
            return;
        EXPECT_TRUE(QTest::qWaitFor(panel.made, TestDesktop::patienceMs)) << "nothing was made";
        taken.sort();
        EXPECT_EQ(importedMaterial(), taken);
        settle();
    }

    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    const PanelListings listings;
};

QLineEdit* nameField(QWidget& panel) {
    return panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Watches the panel until it closes: each time it has handled a confirmation (Return, or a click
// on its Open button), it has to have closed or to show a message. One that stays open and tells
// nothing fails the test at once and is closed, rather than holding the test until ctest ends it.
class ConfirmationWatch : public QObject {
public:
    // Watches the panel from now on, once however often it is called for one.
    static void start(QFileDialog& panel) {
        if (!panel.findChild<QObject*>(name(), Qt::FindDirectChildrenOnly))
            new ConfirmationWatch(panel);
    }

protected:
    // Return pressed in the panel or in its name field's completion list; not in a message.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress && widget
            && (widget->window() == &m_panel || widget->window()->windowType() == Qt::Popup)) {
            const auto key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                checkOnceHandled();
        }
        return false;
    }

private:
    explicit ConfirmationWatch(QFileDialog& panel)
        : QObject(&panel)
        , m_panel(panel) {
        setObjectName(name());
        qApp->installEventFilter(this);
        const auto* buttons = panel.findChild<QDialogButtonBox*>();
        connect(buttons->button(QDialogButtonBox::Open), &QAbstractButton::clicked, this,
            &ConfirmationWatch::checkOnceHandled);
    }

    static QString name() { return QStringLiteral("confirmationWatch"); }

    // Runs once the event loop is back: after the confirmation, or inside the message it shows.
    void checkOnceHandled() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QApplication::activeModalWidget() != &m_panel || !m_panel.isVisible())
                    return;
                ADD_FAILURE() << "the panel stays open and tells nothing; its name field holds "
                              << nameField(m_panel)->text().toStdString();
                m_panel.reject();
            },
            Qt::QueuedConnection);
    }

    QFileDialog& m_panel;
};

// Waits until the panel lists the names, as its list shows them.
bool lists(const QFileDialog& panel, const QStringList& names) {
    const auto* list = panel.findChild<QListView*>(QStringLiteral("listView"));
    return QTest::qWaitFor(
        [&] {
            QStringList shown;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                shown.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
            return std::ranges::all_of(
                names, [&](const auto& name) { return shown.contains(name); });
        },
        TestDesktop::patienceMs);
}

// Once the panel lists `listed` and has the keyboard, clicks into its name field, replaces what
// it holds with `typed` and presses Return. The keys are only sent here: the panel takes them
// once this step is over, so that a message it shows gets a step of its own.
ModalAnswers::Step typeIntoPanel(const QStringList& listed, const QString& typed) {
    return [=](QWidget& modal) {
        auto* panel = qobject_cast<QFileDialog*>(&modal);
        ASSERT_TRUE(panel) << modal.metaObject()->className();
        ConfirmationWatch::start(*panel);
        ASSERT_TRUE(lists(*panel, listed));
        ASSERT_TRUE(TestDesktop::hasTheKeyboard(modal));
        auto* field = nameField(modal);
        ASSERT_TRUE(Xdotool::click(*field));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));
        ASSERT_TRUE(Xdotool::run({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(Xdotool::run(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed}));
        ASSERT_TRUE(Xdotool::run({QStringLiteral("key"), QStringLiteral("Return")}));
    };
}

// The view of the panel's list that shows, and the row of `name` in it.
QAbstractItemView* shownList(QFileDialog& panel) {
    auto* details = panel.findChild<QTreeView*>(QStringLiteral("treeView"));
    return details->isVisible() ? static_cast<QAbstractItemView*>(details)
                                : panel.findChild<QListView*>(QStringLiteral("listView"));
}

QModelIndex rowNamed(const QAbstractItemView& view, const QString& name) {
    const auto* files = view.model();
    for (int row = 0; row < files->rowCount(view.rootIndex()); ++row) {
        if (const auto at = files->index(row, 0, view.rootIndex()); at.data().toString() == name)
            return at;
    }
    return {};
}

// The names of the rows selected in the view.
QStringList selectedNames(const QAbstractItemView& view) {
    QStringList names;
    for (const auto& row : view.selectionModel()->selectedRows())
        names.append(row.data().toString());
    return names;
}

// Once the panel lists the files, sorted, and has the keyboard, selects the files named `clicked`
// by clicks in its list (Ctrl held from the second on), types `typed` at the end of its name field
// when given, and confirms. The confirmation is only sent here, as in typeIntoPanel.
ModalAnswers::Step clickInPanel(
    const PanelListings& listings, const QStringList& clicked, const QString& typed) {
    return [=, &listings](QWidget& modal) {
        auto* panel = qobject_cast<QFileDialog*>(&modal);
        ASSERT_TRUE(panel) << modal.metaObject()->className();
        ConfirmationWatch::start(*panel);
        ASSERT_TRUE(lists(*panel, clicked));
        ASSERT_TRUE(listings.sorted(*panel));
        ASSERT_TRUE(TestDesktop::hasTheKeyboard(modal));
        auto* list = shownList(*panel);
        for (const auto& name : clicked) {
            const auto row = rowNamed(*list, name);
            ASSERT_TRUE(row.isValid()) << name.toStdString();
            list->scrollTo(row);
            const bool withCtrl = name != clicked.first();
            if (withCtrl)
                ASSERT_TRUE(Xdotool::run({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
            const auto clickedRow = Xdotool::click(*list->viewport(), list->visualRect(row).center());
            if (withCtrl)
                ASSERT_TRUE(Xdotool::run({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
            ASSERT_TRUE(clickedRow);
            // Looked up again by name: a row's index keeps its place when the rows move.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return list->selectionModel()->isSelected(rowNamed(*list, name)); },
                TestDesktop::patienceMs))
                << "not selected: " << name.toStdString() << "; selected: "
                << selectedNames(*list).join(QStringLiteral(", ")).toStdString();
        }
        if (!typed.isEmpty()) {
            auto* field = nameField(*panel);
            ASSERT_TRUE(Xdotool::click(*field));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));
            ASSERT_TRUE(Xdotool::run({QStringLiteral("key"), QStringLiteral("End"),
                QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed}));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return field->text().endsWith(typed); }, TestDesktop::patienceMs))
                << field->text().toStdString();
        }
        // Names typed go with Return, as the user typing them confirms; else Open is clicked.
        // Qt leaves Open disabled while its own reading of the field names a file that is not
        // there, as it does for names with quotes of their own.
        const auto* open = panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        if (typed.isEmpty()) {
            ASSERT_TRUE(open->isEnabled()) << nameField(*panel)->text().toStdString();
            ASSERT_TRUE(Xdotool::click(*open));
        } else {
            ASSERT_TRUE(Xdotool::run({QStringLiteral("key"), QStringLiteral("Return")}));
        }
    };
}

// Notes the message shown over the panel and closes it with Return.
ModalAnswers::Step closeMessage(QString& told) {
    return [&told](QWidget& modal) {
        auto* message = qobject_cast<QMessageBox*>(&modal);
        ASSERT_TRUE(message) << modal.metaObject()->className();
        told = message->text();
        ASSERT_TRUE(TestDesktop::hasTheKeyboard(modal));
        ASSERT_TRUE(Xdotool::run({QStringLiteral("key"), QStringLiteral("Return")}));
    };
}

const QStringList kListed{"oferta.md", "plan.png", "glos.wav", "szkic.png"};

// Several quoted names typed: every file is taken, the images that go with one recording as its
// screenshots.
TEST_F(ImportPanelsOnADisplay, EveryFileNamedInTheFieldIsTaken) {
    const struct {
        const char* name;
        Panel panel;
        QStringList listed; // what the panel's list shows of the material
        QString typed;
        QStringList taken;
    } cases[] = {
        {"import: a file, an image and a recording", importPanel(), kListed,
            R"("oferta.md" "plan.png" "glos.wav")", {"glos.wav", "oferta.md", "plan.png"}},
        {"import: a file and a recording", importPanel(), kListed, R"("oferta.md" "glos.wav")",
            {"glos.wav", "oferta.md"}},
        {"screenshots of an item", screenshotsPanel(), {"plan.png", "szkic.png"},
            R"("plan.png" "szkic.png")", {"plan.png", "szkic.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectTaken(c.panel, typeIntoPanel(c.listed, c.typed), c.taken);
    }
}

// Files selected by clicks in the list are taken whatever their names hold: quotes, spaces or
// both, also with a name typed after those the panel writes for them.
TEST_F(ImportPanelsOnADisplay, EveryFileSelectedByClicksIsTaken) {
    for (const auto* name :
        {R"(Umowa "Nowak" final.pdf)", R"(Oferta "A" i "B".md)", R"("cytat".md)", "plan budowy.md"})
        material(QString::fromUtf8(name), QByteArray("treść ") + name);
    picture(QStringLiteral(R"(Ekran "1" i "2".png)"), Qt::red);
    const struct {
        const char* name;
        Panel panel;
        QStringList clicked;
        QString typed; // after the names the panel wrote
        QStringList taken;
    } cases[] = {
        {"import: quotes and spaces", importPanel(),
            {R"(Umowa "Nowak" final.pdf)", R"(Oferta "A" i "B".md)", "oferta.md"}, {},
            {R"(Umowa "Nowak" final.pdf)", R"(Oferta "A" i "B".md)", "oferta.md"}},
        {"import: quotes alone and spaces alone", importPanel(),
            {R"("cytat".md)", "plan budowy.md"}, {}, {R"("cytat".md)", "plan budowy.md"}},
        {"import: quotes and spaces, and a name typed after", importPanel(),
            {R"(Umowa "Nowak" final.pdf)"}, R"( "glos.wav")",
            {R"(Umowa "Nowak" final.pdf)", "glos.wav"}},
        {"screenshots of an item", screenshotsPanel(), {R"(Ekran "1" i "2".png)", "szkic.png"}, {},
            {R"(Ekran "1" i "2".png)", "szkic.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectTaken(c.panel, clickInPanel(listings, c.clicked, c.typed), c.taken);
    }
}

// A name the panel cannot take is told; the panel stays open with the names as typed, and once
// they are put right every file is taken.
TEST_F(ImportPanelsOnADisplay, ANameItCannotTakeIsToldAndNothingTypedIsLost) {
    QString told;
    QString kept;
    ModalAnswers answers({typeIntoPanel(kListed, R"("oferta.md" "brak.md" "plan.png")"),
        closeMessage(told), [&](QWidget& panel) {
            kept = nameField(panel)->text();
            typeIntoPanel(kListed, R"("oferta.md" "plan.png")")(panel);
        }});
    ImportPanels::importViaPanel(*state, nullptr);
    EXPECT_EQ(answers.taken(), 3);
    EXPECT_EQ(told, QStringLiteral("Nie znaleziono: „brak.md”. Popraw nazwy i spróbuj ponownie."));
    EXPECT_EQ(kept, QStringLiteral(R"("oferta.md" "brak.md" "plan.png")"));
    const QStringList taken{"oferta.md", "plan.png"};
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return importedMaterial() == taken; }, TestDesktop::patienceMs))
        << importedMaterial().join(u',').toStdString();
}

} // namespace
