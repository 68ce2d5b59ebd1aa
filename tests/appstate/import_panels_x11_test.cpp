#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>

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

    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
};

QLineEdit* nameField(QWidget& panel) {
    return panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Once the panel lists `listed` and has the keyboard, clicks into its name field, replaces what
// it holds with `typed` and presses Return. The keys are only sent here: the panel takes them
// once this step is over, so that a message it shows gets a step of its own.
ModalAnswers::Step typeIntoPanel(const QStringList& listed, const QString& typed) {
    return [=](QWidget& modal) {
        ASSERT_TRUE(qobject_cast<QFileDialog*>(&modal)) << modal.metaObject()->className();
        const auto* list = modal.findChild<QListView*>(QStringLiteral("listView"));
        const auto lists = [&] {
            QStringList shown;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                shown.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
            return std::ranges::all_of(
                listed, [&](const auto& name) { return shown.contains(name); });
        };
        ASSERT_TRUE(QTest::qWaitFor(lists, TestDesktop::patienceMs));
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
    const auto importMaterial = [&] { ImportPanels::importViaPanel(*state, nullptr); };
    const struct {
        const char* name;
        std::function<void()> open;
        QStringList listed; // what the panel's list shows of the material
        QString typed;
        QStringList taken;
    } cases[] = {
        {"import: a file, an image and a recording", importMaterial, kListed,
            R"("oferta.md" "plan.png" "glos.wav")", {"glos.wav", "oferta.md", "plan.png"}},
        {"import: a file and a recording", importMaterial, kListed, R"("oferta.md" "glos.wav")",
            {"glos.wav", "oferta.md"}},
        {"screenshots of an item",
            [&] {
                ImportPanels::pickScreens(*state, *state->item(QStringLiteral("rozmowa")), nullptr);
            },
            {"plan.png", "szkic.png"}, R"("plan.png" "szkic.png")", {"plan.png", "szkic.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& folder : itemFolders()) {
            if (folder != QStringLiteral("rozmowa"))
                QDir(Paths::sessions() + u'/' + folder).removeRecursively();
        }
        ModalAnswers answers({typeIntoPanel(c.listed, c.typed)});
        c.open();
        EXPECT_EQ(answers.taken(), 1);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return importedMaterial() == c.taken; }, TestDesktop::patienceMs))
            << importedMaterial().join(u',').toStdString();
        settle();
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
