#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/qt_translations.h"
#include "app/views/general_settings.h"
#include "appstate/app_state.h"
#include "appstate/views/audio_save_dialog.h"
#include "appstate/views/import_panels.h"
#include "itempage/exporter.h"
#include "library/file_io.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "support/child_run.h"
#include "support/file_manager_server.h"
#include "support/library_fixture.h"
#include "support/modal_answers.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QString kItem = QStringLiteral("2025-03-03_120000_p");
const QDateTime kChanged(QDate(2025, 12, 15), QTime(14, 30));

// What a panel shows: Qt's own words on it, and for each file listed its size, type and date as
// they read.
struct PanelReading {
    QString lookIn;
    QStringList buttons;
    QStringList headings;
    QMap<QString, QStringList> files;
    // The panel's size, and the headings and cells it shows cut.
    QSize size;
    QStringList cut;
};

QString withoutMnemonic(QString text) {
    return text.remove(u'&');
}

// Reads the next file panel once its list shows the `expected` entries with their types, then
// closes it. A panel whose list never fills is closed after a long while, so the test fails
// instead of waiting.
class PanelReader {
public:
    explicit PanelReader(QStringList expected)
        : m_expected(std::move(expected)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(20);
    }

    std::optional<PanelReading> reading;

private:
    void look() {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || !panel->isVisible())
            return;
        auto* list = panel->findChild<QTreeView*>(QStringLiteral("treeView"));
        PanelReading read{
            panel->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), {}, {}, {}, {}, {}};
        for (auto* button : panel->findChild<QDialogButtonBox*>()->buttons())
            read.buttons.append(withoutMnemonic(button->text()));
        const auto* files = list->model();
        for (int column = 0; column < files->columnCount(); ++column)
            read.headings.append(files->headerData(column, Qt::Horizontal).toString());
        const auto folder = list->rootIndex();
        for (int row = 0; row < files->rowCount(folder); ++row) {
            const auto name = files->index(row, 0, folder).data().toString();
            if (!m_expected.contains(name))
                continue;
            QStringList cells;
            for (int column = 1; column < files->columnCount(); ++column)
                cells.append(files->index(row, column, folder).data().toString());
            read.files.insert(name, cells);
        }
        const bool listed = read.files.size() == m_expected.size()
            && std::ranges::all_of(read.files, [](const QStringList& cells) {
                   return !cells.at(1).isEmpty() && !cells.at(2).isEmpty();
               });
        if (!listed && ++m_ticks < kPatience)
            return;
        read.size = panel->size();
        for (int column = 1; column < files->columnCount(); ++column) {
            if (list->header()->sectionSizeHint(column) > list->columnWidth(column))
                read.cut.append(read.headings.at(column));
            for (int row = 0; row < files->rowCount(folder); ++row) {
                const auto cell = files->index(row, column, folder);
                if (list->sizeHintForIndex(cell).width() > list->columnWidth(column))
                    read.cut.append(cell.data().toString());
            }
        }
        if (list->horizontalScrollBar()->maximum() > 0)
            read.cut.append(QStringLiteral("the list scrolls sideways"));
        reading = read;
        m_timer.stop();
        panel->reject();
    }

    // Ticks of 20 ms, far longer on a busy machine.
    static constexpr int kPatience = 1500;
    QStringList m_expected;
    int m_ticks = 0;
    QTimer m_timer;
};

// A folder and files of the kinds the panels show, all last changed at kChanged.
void plantFiles(const QString& folder) {
    QDir(folder).mkpath(QStringLiteral("Dokumenty"));
    const auto stamp = [](const QString& path) {
        const timespec changed{kChanged.toSecsSinceEpoch(), 0};
        const timespec times[] = {changed, changed};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    for (const auto* name : {"notatka.md", "raport.pdf", "zrzut.png"}) {
        const auto path = folder + u'/' + QString::fromLatin1(name);
        FileIO::writeAtomically(path, QByteArray(415, 'x'));
        stamp(path);
    }
    // A folder's time changes with what it holds: stamped last.
    stamp(folder + QStringLiteral("/Dokumenty"));
}

// Each panel of the application, how it is opened and what its list shows of the files planted.
struct Panel {
    enum class Asks { save, open, folder };
    const char* name;
    Asks asks;
    std::function<void(AppState&)> open;
    QStringList listed;
};

const QList<Panel>& everyPanel() {
    static const QList<Panel> panels = {
        {"Markdown export", Panel::Asks::save,
            [](AppState& state) { Exporter::saveMarkdown(state, *state.item(kItem), nullptr); },
            {"Dokumenty", "notatka.md"}},
        {"PDF export", Panel::Asks::save,
            [](AppState& state) { Exporter::savePDF(state, *state.item(kItem), nullptr); },
            {"Dokumenty", "raport.pdf"}},
        {"recording", Panel::Asks::save,
            [](AppState& state) { saveAudioWithDialog(state, *state.item(kItem), nullptr); },
            {"Dokumenty", "notatka.md", "raport.pdf", "zrzut.png"}},
        {"import", Panel::Asks::open,
            [](AppState& state) { ImportPanels::importViaPanel(state, nullptr); },
            {"Dokumenty", "notatka.md", "raport.pdf", "zrzut.png"}},
        {"screenshots", Panel::Asks::open,
            [](AppState& state) { ImportPanels::pickScreens(state, *state.item(kItem), nullptr); },
            {"Dokumenty", "zrzut.png"}},
        {"repository folder", Panel::Asks::folder,
            [](AppState&) { ImportPanels::chooseFolder(nullptr, QStringLiteral("Repozytorium")); },
            {"Dokumenty"}},
        {"Whisper model", Panel::Asks::open,
            [](AppState& state) {
                GeneralSettings page(state);
                for (auto* button : page.findChildren<GhostButton*>()) {
                    if (button->title() == L(QStringLiteral("Wybierz…")))
                        button->click();
                }
            },
            {"Dokumenty", "notatka.md", "raport.pdf", "zrzut.png"}},
    };
    return panels;
}

// What the panels read in one language.
struct Words {
    const char* lookIn;
    QStringList saveButtons;
    QStringList openButtons;
    QStringList folderButtons;
    QStringList headings;
    QMap<QString, QStringList> files;
};

const Words& wordsOf(bool polish) {
    static const Words english{"Look in:", {"Save", "Cancel"}, {"Open", "Cancel"},
        {"Choose", "Cancel"}, {"Name", "Size", "Type", "Date Modified"},
        {
            {"Dokumenty", {"", "Folder", "12/15/25 2:30 PM"}},
            {"notatka.md", {"415 bytes", "Markdown document", "12/15/25 2:30 PM"}},
            {"raport.pdf", {"415 bytes", "PDF document", "12/15/25 2:30 PM"}},
            {"zrzut.png", {"415 bytes", "PNG image", "12/15/25 2:30 PM"}},
        }};
    static const Words polishWords{"Szukaj w:", {"Zachowaj", "Anuluj"}, {"Otwórz", "Anuluj"},
        {"Wybierz", "Anuluj"}, {"Nazwa", "Rozmiar", "Rodzaj", "Data modyfikacji"},
        {
            {"Dokumenty", {"", "Folder", "15.12.2025 14:30"}},
            {"notatka.md", {"415 bajty", "Dokument Markdown", "15.12.2025 14:30"}},
            {"raport.pdf", {"415 bajty", "Dokument PDF", "15.12.2025 14:30"}},
            {"zrzut.png", {"415 bajty", "Obraz PNG", "15.12.2025 14:30"}},
        }};
    return polish ? polishWords : english;
}

// A library with one item that has a recording.
void writeLibrary() {
    writeConfig(configWith({project("p", "Projekt")}));
    writeItem(kItem, "p", std::nullopt, QDateTime(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC),
        [](SessionMeta& meta) { meta.audioFile = "audio.m4a"; });
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/audio.m4a").arg(kItem), "AAC");
}

struct SystemLanguage {
    const char* locale;
    bool polish;
};

void PrintTo(const SystemLanguage& system, std::ostream* out) {
    *out << system.locale;
}

class FilePanels : public ::testing::TestWithParam<SystemLanguage> { };

// Every panel speaks the interface language, whatever the system's: Qt's words on it, and the
// sizes, types and dates of its files. Each test runs in a child process under the system
// language; the interface is set to the other one, then to the system's, then left to follow it.
TEST_P(FilePanels, SpeakTheInterfaceLanguageOnASystemSetToTheOther) {
    const auto system = GetParam();
    if (!ChildRun::inChild()) {
        ChildRun::runCurrentTest(ChildRun::systemLanguage(system.locale));
        return;
    }
    writeLibrary();
    plantFiles(TestHome::path());
    plantFiles(TestHome::path() + QStringLiteral("/whisper-models"));
    AppState state;
    QtTranslations qtTexts;
    qtTexts.follow(state);

    const struct {
        const char* setting;
        bool polish;
    } interfaces[] = {{system.polish ? "en" : "pl", !system.polish},
        {system.polish ? "pl" : "en", system.polish}, {"", system.polish}};
    for (const auto& interface : interfaces) {
        SCOPED_TRACE(interface.setting);
        state.updateConfig([&](AppConfig& config) {
            config.uiLanguage = *interface.setting
                ? std::optional(QString::fromLatin1(interface.setting))
                : std::nullopt;
        });
        ASSERT_EQ(UILang::isPolish(), interface.polish);
        const auto& words = wordsOf(interface.polish);
        for (const auto& panel : everyPanel()) {
            SCOPED_TRACE(panel.name);
            PanelReader reader(panel.listed);
            panel.open(state);
            ASSERT_TRUE(reader.reading);
            const auto& read = *reader.reading;
            EXPECT_EQ(read.lookIn, QString::fromUtf8(words.lookIn));
            const auto buttons = panel.asks == Panel::Asks::save ? words.saveButtons
                : panel.asks == Panel::Asks::open                ? words.openButtons
                                                                 : words.folderButtons;
            EXPECT_EQ(read.buttons, buttons);
            EXPECT_EQ(read.headings, words.headings);
            // Whole at the opening size, which a screen of 800 by 600 holds.
            EXPECT_EQ(read.cut, QStringList());
            EXPECT_LE(read.size.width(), 800);
            EXPECT_LE(read.size.height(), 540);
            for (const auto& name : panel.listed)
                EXPECT_EQ(read.files.value(name), words.files.value(name)) << name.toStdString();
        }
    }
}

// Notes the folder the panel opens in, then types `name` into it; closes it without a name.
ModalAnswers::Step noteFolder(QStringList& folders, const QString& name = {}) {
    return [&folders, name](QWidget& modal) {
        auto& panel = static_cast<QFileDialog&>(modal);
        folders.append(panel.directory().absolutePath());
        if (name.isEmpty())
            panel.reject();
        else
            ModalAnswers::typeName(name)(panel);
    };
}

// Each save panel opens where the last file was saved, in this run and the next, and at home
// once that folder is gone.
TEST(SavePanels, OpenWhereTheLastFileWasSaved) {
    const auto home = TestHome::path();
    const auto recordings = home + QStringLiteral("/wyniki/nagrania");
    QStringList folders;
    if (ChildRun::inChild()) {
        AppState state;
        ModalAnswers answers({noteFolder(folders)});
        Exporter::saveMarkdown(state, *state.item(kItem), nullptr);
        EXPECT_EQ(folders, QStringList{recordings});
        return;
    }
    writeLibrary();
    const auto notes = home + QStringLiteral("/wyniki");
    QDir().mkpath(recordings);
    FileOpenerStandIn opener;
    AppState state;
    const auto item = *state.item(kItem);
    {
        ModalAnswers answers({noteFolder(folders, notes + QStringLiteral("/plan"))});
        Exporter::saveMarkdown(state, item, nullptr);
    }
    {
        ModalAnswers answers({noteFolder(folders, recordings + QStringLiteral("/rozmowa"))});
        saveAudioWithDialog(state, item, nullptr);
    }
    // The folder moves once the recording is written.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(recordings + QStringLiteral("/rozmowa.m4a")); }, 20000));
    {
        ModalAnswers answers({noteFolder(folders)});
        Exporter::savePDF(state, item, nullptr);
    }
    EXPECT_EQ(folders, (QStringList{home, notes, recordings}));
    EXPECT_TRUE(QFileInfo::exists(notes + QStringLiteral("/plan.md")));

    ChildRun::runCurrentTest({}, true);

    QDir(notes).removeRecursively();
    folders.clear();
    for (const auto& open : {std::function([&] { Exporter::saveMarkdown(state, item, nullptr); }),
             std::function([&] { saveAudioWithDialog(state, item, nullptr); })}) {
        ModalAnswers answers({noteFolder(folders)});
        open();
    }
    EXPECT_EQ(folders, (QStringList{home, home}));
}

// Only a file written moves the folder the next save panel opens in, in every save flow: a save
// into a folder that is not there, or into one that refuses the file, leaves it where the last
// file was written, and the next save does not fail there again. The child meets file modes as
// a user does.
TEST(SavePanels, OnlyAFileWrittenMovesTheFolder) {
    if (!ChildRun::inChild()) {
        ChildRun::runCurrentTest({}, false, ChildRun::Modes::asUser);
        return;
    }
    writeLibrary();
    const auto home = TestHome::path();
    const auto locked = home + QStringLiteral("/Archiwum");
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_FALSE(QFile(locked + QStringLiteral("/próba")).open(QIODevice::WriteOnly))
        << "the folder refuses files";
    FileOpenerStandIn opener;
    AppState state;
    QSignalSpy errors(&state, &AppState::errorShown);
    const auto item = *state.item(kItem);

    const struct {
        const char* name;
        const char* extension;
        std::function<void()> save; // returns once the file is written or the write has failed
    } flows[] = {
        {"Markdown", "md", [&] { Exporter::saveMarkdown(state, item, nullptr); }},
        {"PDF", "pdf",
            [&] {
                const auto saved = Exporter::savePDF(state, item, nullptr);
                EXPECT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 20000));
            }},
        {"nagranie", "m4a",
            [&] {
                saveAudioWithDialog(state, item, nullptr);
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return state.audioExports.saving.isEmpty(); }, 20000));
            }},
    };
    auto last = home;
    for (const auto& flow : flows) {
        SCOPED_TRACE(flow.name);
        const auto written = home + QStringLiteral("/Dokumenty/") + QString::fromUtf8(flow.name);
        ASSERT_TRUE(QDir().mkpath(written));
        const auto failuresBefore = errors.size();
        QStringList folders;
        for (const auto& typed :
            {written + QStringLiteral("/plan"), written + QStringLiteral("/y/plan"),
                locked + QStringLiteral("/plan"), QString()}) {
            ModalAnswers answers({noteFolder(folders, typed)});
            flow.save();
            EXPECT_EQ(answers.taken(), 1);
        }
        EXPECT_EQ(folders, (QStringList{last, written, written, written}));
        EXPECT_EQ(errors.size(), failuresBefore + 2) << "each failed save is shown";
        EXPECT_TRUE(QFileInfo::exists(written + QStringLiteral("/plan.") + flow.extension));
        EXPECT_FALSE(QFileInfo::exists(written + QStringLiteral("/y")));
        last = written;
    }
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

INSTANTIATE_TEST_SUITE_P(SystemLanguages, FilePanels,
    ::testing::Values(SystemLanguage{"pl_PL.UTF-8", true}, SystemLanguage{"en_US.UTF-8", false}),
    [](const auto& info) { return std::string(info.param.polish ? "Polish" : "English"); });

} // namespace
