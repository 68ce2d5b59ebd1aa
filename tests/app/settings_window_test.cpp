/*
 * Exercises the settings window and its pages on an AppState that reads a configuration file
 * written just before it. The topics tab and its per-topic form, the processing tab and the window
 * holding them are each driven with QTest clicks, typed keys or emitted activated signals. Results
 * are checked in state.config, in the stored file or in the controls shown. Pages are either built
 * directly on the state or taken from the window's tabs by index, 0 for topics and 1 for
 * processing, and snapshot tests grab every tab in Polish and English.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "app/views/general_settings.h"
#include "app/views/projects_settings.h"
#include "app/views/settings_window.h"
#include "appstate/app_state.h"
#include "appstate/views/project_form.h"
#include "library/paths.h"
#include "look/path_label.h"
#include "look/theme.h"
#include "processing/account.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

namespace {

using LibraryFixture::project;

// Two topics, the second with a group; written before the state reads them.
void writeTwoTopics(const std::function<void(AppConfig&)>& adjust = {}) {
    // Alfa (p1) has no group and Beta (p2) holds group g1, so navigating to g1 must resolve to p2.
    auto config = LibraryFixture::configWith({project(QStringLiteral("p1"), QStringLiteral("Alfa")),
        project(QStringLiteral("p2"), QStringLiteral("Beta"),
            {LibraryFixture::group(QStringLiteral("g1"), QStringLiteral("Grupa"))})});
    // The adjustment runs on the built configuration before it is written, so a test can change
    // the language, a project's fields or unset values without rebuilding the topics.
    if (adjust)
        adjust(config);
    LibraryFixture::writeConfig(config);
}

// The raw bytes of the configuration file, or empty when it cannot be opened; comparing them
// before and after shows whether anything was written.
QByteArray storedConfig() {
    QFile file(Paths::config());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- Topics tab ----

TEST(ProjectsSettings, WithoutTopicsTheListIsEmptyAndThePaneAsksForATopic) {
    // An empty topic list is written, so the state starts with no project at all.
    LibraryFixture::writeConfig(LibraryFixture::configWith({}));
    AppState state;
    ProjectsSettings page(state);
    page.show();
    EXPECT_EQ(page.list()->count(), 0);
    // Nothing is selected, so remove is disabled and form() is a null pointer rather than an empty
    // form; callers must check it.
    EXPECT_FALSE(page.removeButton()->isEnabled());
    EXPECT_EQ(page.form(), nullptr);
    EXPECT_TRUE(page.placeholder()->isVisible());
}

TEST(ProjectsSettings, StartsAtTheTopicTheMainWindowShows) {
    writeTwoTopics();
    // Each navigation paired with the page's first selection: home and trash select nothing, the
    // inbox selects kInboxId, a project itself, and group g1 its owning topic p2.
    const std::pair<Nav, std::optional<QString>> cases[] = {
        {Nav::home(), std::nullopt},
        {Nav::trash(), std::nullopt},
        {Nav::inbox(), kInboxId},
        {Nav::project(QStringLiteral("p1")), QStringLiteral("p1")},
        {Nav::group(QStringLiteral("g1")), QStringLiteral("p2")},
    };
    for (const auto& [nav, selection] : cases) {
        // A fresh state per case, so the navigation set before the page is built decides its first
        // selection.
        AppState state;
        state.setNav(nav);
        ProjectsSettings page(state);
        page.show();
        EXPECT_EQ(page.selection(), selection) << int(nav.kind);
        // A selection the user made is kept when the tab is shown again.
        page.select(QStringLiteral("p2"));
        // Hiding and showing again must not reset the selection to the navigation's topic.
        page.hide();
        page.show();
        EXPECT_EQ(page.selection(), QStringLiteral("p2"));
    }
}

TEST(ProjectsSettings, InboxSelectionNamesNoTopicAndRemovingItTouchesNothing) {
    writeTwoTopics();
    AppState state;
    state.setNav(Nav::inbox());
    ProjectsSettings page(state);
    page.show();
    // The inbox is selected, yet no list row is current and no form shows, while remove stays
    // enabled.
    EXPECT_EQ(page.list()->currentItem(), nullptr);
    EXPECT_EQ(page.form(), nullptr);
    EXPECT_TRUE(page.removeButton()->isEnabled());

    // Removing with the inbox selected deletes no topic: both stay, and the selection falls to the
    // first topic, p1, whose form and row then show.
    QTest::mouseClick(page.removeButton(), Qt::LeftButton);
    EXPECT_EQ(state.config.projects.size(), 2);
    EXPECT_EQ(page.selection(), QStringLiteral("p1"));
    ASSERT_NE(page.form(), nullptr);
    EXPECT_EQ(page.form()->nameField()->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(page.list()->currentItem()->text(), QStringLiteral("Alfa"));
}

TEST(ProjectsSettings, RemovingTopicsSelectsTheFirstLeftThenNone) {
    writeTwoTopics();
    AppState state;
    state.setNav(Nav::project(QStringLiteral("p2")));
    ProjectsSettings page(state);
    page.show();

    // p2 is the topic the main window shows, so removing it sends navigation home and puts one
    // entry in the trash; the selection moves to the first topic left, p1.
    page.removeSelected();
    EXPECT_EQ(state.nav, Nav::home()); // the main window leaves the removed topic
    EXPECT_EQ(state.config.trash.value_or(QList<TrashEntry>{}).size(), 1);
    EXPECT_EQ(page.selection(), QStringLiteral("p1"));

    // Removing the last topic leaves nothing to select: no selection, remove disabled, no form and
    // no rows.
    page.removeSelected();
    EXPECT_TRUE(state.config.projects.isEmpty());
    EXPECT_EQ(page.selection(), std::nullopt);
    EXPECT_FALSE(page.removeButton()->isEnabled());
    EXPECT_EQ(page.form(), nullptr);
    EXPECT_EQ(page.list()->count(), 0);
}

TEST(ProjectsSettings, AddingSelectsTheNewTopicNamedInTheInterfaceLanguage) {
    // The added topic's default name follows uiLanguage in the written configuration, checked in
    // both languages with a fresh state each time.
    for (const auto& [language, name] : {std::pair{"pl", "Nowy temat"}, {"en", "New topic"}}) {
        writeTwoTopics([&](AppConfig& c) { c.uiLanguage = QString::fromLatin1(language); });
        AppState state;
        ProjectsSettings page(state);
        page.show();
        page.addProject();
        ASSERT_EQ(state.config.projects.size(), 3);
        // Two topics plus the new one; it is appended last, so its id is the last project's.
        EXPECT_EQ(page.selection(), state.config.projects.last().id);
        ASSERT_NE(page.form(), nullptr);
        EXPECT_EQ(page.form()->nameField()->text(), QString::fromUtf8(name));
        EXPECT_EQ(page.list()->currentItem()->text(), QString::fromUtf8(name));
        // Named in its sheet, over this window.
        ASSERT_TRUE(state.editing.project);
        // The editing record ties the naming sheet to the new id, marks it just added and places
        // it over this page.
        EXPECT_EQ(state.editing.project->projectId, state.config.projects.last().id);
        EXPECT_TRUE(state.editing.project->justAdded);
        EXPECT_EQ(state.editing.project->over, &page);
    }
}

TEST(ProjectsSettings, NamesWithControlCharactersAreListedOnOneLine) {
    // A name with a newline and a tab inside it, stored exactly so.
    const auto stored = QStringLiteral("Alfa\nz ogrodem\tna działce");
    writeTwoTopics([&](AppConfig& c) { c.projects[0].name = stored; });
    AppState state;
    ProjectsSettings page(state);
    page.resize(700, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* list = page.list();
    // Each control character shows as one space, and the row is as tall as a plain one-line row.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Alfa z ogrodem na działce"));
    EXPECT_EQ(
        list->visualItemRect(list->item(0)).height(), list->visualItemRect(list->item(1)).height());
    // Rows built again after another rename show it so too; the stored name stays as it was.
    state.renameProject(QStringLiteral("p2"), QStringLiteral("Beta 2"));
    // Renaming p2 rebuilds the rows; row 0 still shows the flattened text while p1's stored name
    // keeps its newline and tab.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Alfa z ogrodem na działce"));
    EXPECT_EQ(state.project(QStringLiteral("p1"))->name, stored);
    Snapshot::save(Snapshot::grab(&page), QStringLiteral("topics_control_characters"));
}

// ---- Topic form ----

TEST(ProjectForm, EditsAreStoredAtOnceAndFollowedElsewhere) {
    writeTwoTopics();
    AppState state;
    ProjectForm form(state, QStringLiteral("p2"));
    form.show();

    form.nameField()->selectAll();
    // The typed name has spaces on both sides, so the stored value shows whether trimming happens.
    QTest::keyClicks(form.nameField(), QStringLiteral(" Gamma "));
    QTest::keyClicks(form.descriptionEditor(), QStringLiteral("Opis"));
    QTest::keyClicks(form.notesDirField(), QStringLiteral("docs/x"));
    // Each keystroke is stored at once, so the project read right after typing already holds all
    // three fields.
    auto stored = *state.project(QStringLiteral("p2"));
    EXPECT_EQ(stored.name, QStringLiteral("Gamma")); // trimmed, as a rename in the sidebar
    EXPECT_EQ(form.nameField()->text(), QStringLiteral(" Gamma ")) << "the field keeps the typing";
    EXPECT_EQ(stored.description, QStringLiteral("Opis"));
    EXPECT_EQ(stored.notesDir, QStringLiteral("docs/x"));
    // Edits to p2 leave p1 untouched.
    EXPECT_EQ(state.project(QStringLiteral("p1"))->name, QStringLiteral("Alfa"));

    // An empty notes folder is unset; an empty or blank name keeps the stored one.
    form.notesDirField()->selectAll();
    // Backspace on the selected text empties the field, which unsets notesDir rather than storing
    // an empty string.
    QTest::keyClick(form.notesDirField(), Qt::Key_Backspace);
    form.nameField()->selectAll();
    // Two spaces trim to empty, so the stored name stays Gamma.
    QTest::keyClicks(form.nameField(), QStringLiteral("  "));
    stored = *state.project(QStringLiteral("p2"));
    EXPECT_EQ(stored.notesDir, std::nullopt);
    EXPECT_EQ(stored.name, QStringLiteral("Gamma"));

    // A rename made elsewhere shows at once.
    state.renameProject(QStringLiteral("p2"), QStringLiteral("Delta"));
    // The field follows a rename made through the state, replacing what was typed.
    EXPECT_EQ(form.nameField()->text(), QStringLiteral("Delta"));
}

TEST(ProjectForm, RepositoryStoredWithTildeOnlyForALeadingHomeFolder) {
    writeTwoTopics();
    AppState state;
    ProjectForm form(state, QStringLiteral("p1"));
    form.show();
    // The home folder is read at run time, so the cases hold under whatever home the test uses.
    const auto home = QDir::homePath();
    // Only a path starting with home is shortened to ~; home appearing deeper inside, under
    // /mnt/backup, is stored unchanged.
    const std::pair<QString, QString> cases[] = {
        {home + QStringLiteral("/code/alfa"), QStringLiteral("~/code/alfa")},
        {QStringLiteral("/srv/alfa"), QStringLiteral("/srv/alfa")},
        {QStringLiteral("/mnt/backup") + home + QStringLiteral("/repo"),
            QStringLiteral("/mnt/backup") + home + QStringLiteral("/repo")},
    };
    for (const auto& [picked, stored] : cases) {
        // storeRepo writes the project and updates the label; each stored path shows in ink with
        // the clear button visible.
        form.storeRepo(picked);
        EXPECT_EQ(state.project(QStringLiteral("p1"))->repo, stored);
        EXPECT_EQ(form.repoText()->text(), stored);
        EXPECT_EQ(form.repoText()->color(), Theme::ink());
        EXPECT_TRUE(form.clearRepoButton()->isVisible());
    }

    // Clearing unsets repo, hides the clear button and shows the fallback text in the softer ink.
    QTest::mouseClick(form.clearRepoButton(), Qt::LeftButton);
    EXPECT_EQ(state.project(QStringLiteral("p1"))->repo, std::nullopt);
    EXPECT_FALSE(form.clearRepoButton()->isVisible());
    EXPECT_EQ(
        form.repoText()->text(), QStringLiteral("nie ustawione — notatki w ~/Vessamoor/notes"));
    EXPECT_EQ(form.repoText()->color(), Theme::inkSoft());
}

TEST(ProjectForm, UnsetAIModeShowsClaudeAndChoosingItStoresItExplicitly) {
    writeTwoTopics();
    AppState state;
    ProjectForm form(state, QStringLiteral("p1"));
    form.show();
    // With aiMode unset on the written project, the claude segment shows checked with its
    // explanation, and the local segment is disabled.
    EXPECT_TRUE(form.aiModeSegment(AIMode::claude)->isChecked());
    EXPECT_EQ(form.aiModeExplanationText()->text(), ProjectForm::aiModeExplanation(AIMode::claude));
    EXPECT_FALSE(form.aiModeSegment(AIMode::local)->isEnabled());

    // Clicking the already checked segment still stores it, so the unset value becomes explicit.
    QTest::mouseClick(form.aiModeSegment(AIMode::claude), Qt::LeftButton);
    EXPECT_EQ(state.project(QStringLiteral("p1"))->aiMode, AIMode::claude);
    // The disabled local segment ignores the click, so the stored mode stays claude.
    QTest::mouseClick(form.aiModeSegment(AIMode::local), Qt::LeftButton);
    EXPECT_EQ(state.project(QStringLiteral("p1"))->aiMode, AIMode::claude);
    // Off is stored and its explanation replaces the shown text.
    QTest::mouseClick(form.aiModeSegment(AIMode::off), Qt::LeftButton);
    EXPECT_EQ(state.project(QStringLiteral("p1"))->aiMode, AIMode::off);
    EXPECT_EQ(form.aiModeExplanationText()->text(),
        QStringLiteral(
            "Tylko lokalna transkrypcja. Nic z tego tematu nie trafia do chmury ani do AI."));
}

// ---- Processing tab ----

TEST(GeneralSettings, UnsetValuesShowTheirDefaultsAndNothingIsStored) {
    // uiLanguage is removed, so the picker must show its automatic entry.
    writeTwoTopics([](AppConfig& c) { c.uiLanguage.reset(); });
    // Read before the state is built, so a write made while building or showing the page would
    // change the bytes.
    const auto before = storedConfig();
    AppState state;
    const InterfaceLanguage polish("pl"); // after the state, which applies the configured one
    GeneralSettings page(state);
    page.show();
    EXPECT_EQ(
        page.languagePicker()->currentText(), QStringLiteral("Automatycznie (język systemu)"));
    EXPECT_EQ(page.backendPicker()->currentText(), QStringLiteral("Automatycznie"));
    EXPECT_TRUE(page.modeButton(AIMode::claude)->isChecked());
    EXPECT_FALSE(page.modeButton(AIMode::local)->isEnabled());
    EXPECT_TRUE(page.askToRecordCallsToggle()->isChecked());
    EXPECT_TRUE(page.recordSystemAudioToggle()->isChecked());
    EXPECT_TRUE(page.autoAnalyzeToggle()->isChecked());
    EXPECT_EQ(page.claudeModelField()->text(), QString());
    // Showing the defaults must not store them: the file stays byte for byte as written.
    EXPECT_EQ(storedConfig(), before);
}

TEST(GeneralSettings, UnknownBackendIsKeptUntilTheUserChooses) {
    // A backend value for which the picker has no entry.
    writeTwoTopics([](AppConfig& c) { c.aiBackend = QStringLiteral("weird"); });
    AppState state;
    GeneralSettings page(state);
    page.show();
    // No entry matches, so the picker shows none (-1), and the value survives both in memory and
    // in the file.
    EXPECT_EQ(page.backendPicker()->currentIndex(), -1);
    EXPECT_EQ(state.config.aiBackend, QStringLiteral("weird"));
    EXPECT_TRUE(storedConfig().contains("weird"));
}

TEST(GeneralSettings, EveryControlWritesItsFieldAndAfterARestartShowsIt) {
    writeTwoTopics();
    {
        AppState state;
        GeneralSettings page(state);
        page.show();
        // Setting the index does not emit activated, so it is emitted too, as a user's choice
        // does.
        const auto choose = [](QComboBox* combo, int index) {
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        };
        // Index 2 stores cloud and index 1 claude; the later choice, claude, is what the restart
        // must show.
        choose(page.backendPicker(), 2);
        EXPECT_EQ(state.config.aiBackend, QStringLiteral("cloud"));
        choose(page.backendPicker(), 1);
        EXPECT_EQ(state.config.aiBackend, QStringLiteral("claude"));
        page.transcriptionLanguageField()->selectAll();
        QTest::keyClicks(page.transcriptionLanguageField(), QStringLiteral("pl"));
        QTest::keyClicks(page.claudeModelField(), QStringLiteral("opus"));
        QTest::mouseClick(page.modeButton(AIMode::off), Qt::LeftButton);
        QTest::mouseClick(page.askToRecordCallsToggle(), Qt::LeftButton);
        QTest::mouseClick(page.recordSystemAudioToggle(), Qt::LeftButton);
        QTest::mouseClick(page.autoAnalyzeToggle(), Qt::LeftButton);
        // The model path lies under home, so it is stored with a leading ~.
        page.storeModel(QDir::homePath() + QStringLiteral("/whisper-models/ggml-base.bin"));
    }
    {
        // A new state reads the written file, so every value below must have been stored, not only
        // held in memory.
        AppState state;
        const auto& c = state.config;
        EXPECT_EQ(c.aiBackend, QStringLiteral("claude"));
        EXPECT_EQ(c.language, QStringLiteral("pl"));
        EXPECT_EQ(c.claudeModel, QStringLiteral("opus"));
        EXPECT_EQ(c.aiMode, AIMode::off);
        EXPECT_EQ(c.askToRecordCalls, false);
        EXPECT_EQ(c.recordSystemAudio, false);
        EXPECT_EQ(c.autoAnalyze, false);
        EXPECT_EQ(c.whisperModel, QStringLiteral("~/whisper-models/ggml-base.bin"));
        GeneralSettings page(state);
        page.show();
        // The stored claude value maps back to the picker's entry at index 1.
        EXPECT_EQ(
            page.backendPicker()->currentText(), QStringLiteral("Moje Claude Code (np. plan Max)"));
        EXPECT_EQ(page.transcriptionLanguageField()->text(), QStringLiteral("pl"));
        EXPECT_EQ(page.claudeModelField()->text(), QStringLiteral("opus"));
        EXPECT_TRUE(page.modeButton(AIMode::off)->isChecked());
        EXPECT_FALSE(page.askToRecordCallsToggle()->isChecked());
        EXPECT_FALSE(page.recordSystemAudioToggle()->isChecked());
        EXPECT_FALSE(page.autoAnalyzeToggle()->isChecked());
        EXPECT_EQ(page.modelText()->text(), QStringLiteral("~/whisper-models/ggml-base.bin"));

        // Emptied fields: the Claude model becomes unset, the transcription language empty.
        page.claudeModelField()->selectAll();
        QTest::keyClick(page.claudeModelField(), Qt::Key_Backspace);
        page.transcriptionLanguageField()->selectAll();
        QTest::keyClick(page.transcriptionLanguageField(), Qt::Key_Backspace);
        // The two emptied fields end differently: claudeModel becomes nullopt, language an empty
        // string.
        EXPECT_EQ(state.config.claudeModel, std::nullopt);
        EXPECT_EQ(state.config.language, QString());
        // "Automatycznie" makes the backend unset again.
        page.backendPicker()->setCurrentIndex(0);
        emit page.backendPicker()->activated(0);
        EXPECT_EQ(state.config.aiBackend, std::nullopt);
    }
}

TEST(GeneralSettings, LanguageChoiceSwitchesTheInterfaceAndAutomaticIsUnset) {
    writeTwoTopics();
    AppState state;
    Account account;
    auto* window = new SettingsWindow(state, account);
    window->show();
    // Tab 1 is the processing page.
    auto* page = qobject_cast<GeneralSettings*>(window->tabs()->widget(1));
    ASSERT_NE(page, nullptr);
    // Index 1 is English; activating it stores en and switches the interface.
    page->languagePicker()->setCurrentIndex(1);
    emit page->languagePicker()->activated(1);
    EXPECT_EQ(state.config.uiLanguage, QStringLiteral("en"));
    // Queued events are processed before the tab text is read, and by then the switched language
    // shows.
    QApplication::processEvents();
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("Processing"));
    // After the switch the window is on tab 0, not on the processing tab where the choice was
    // made.
    EXPECT_EQ(window->tabs()->currentIndex(), 0);

    // The page is taken from the tab again after the switch instead of reusing the pointer from
    // before it.
    page = qobject_cast<GeneralSettings*>(window->tabs()->widget(1));
    page->languagePicker()->setCurrentIndex(0);
    emit page->languagePicker()->activated(0);
    // Index 0, the automatic entry, unsets uiLanguage.
    EXPECT_EQ(state.config.uiLanguage, std::nullopt);
    delete window;
}

TEST(GeneralSettings, BackendCaptionFollowsTheInstalledTool) {
    AppState state;
    GeneralSettings page(state);
    page.show();
    // With no tool found, the caption equals the text for nullopt.
    EXPECT_EQ(page.backendCaptionText()->text(), GeneralSettings::backendCaption(std::nullopt));
    // Hidden so that the next show computes the caption again after the executable is written.
    page.hide();
    // Installed by npm under a user prefix: the caption names the file that is used.
    const auto tool
        = TestHome::writeExecutable(QStringLiteral(".npm-global/bin/claude"), "#!/bin/sh\n");
    page.show();
    EXPECT_EQ(page.backendCaptionText()->text(), GeneralSettings::backendCaption(tool));
    EXPECT_TRUE(page.backendCaptionText()->text().endsWith(u' ' + tool))
        << page.backendCaptionText()->text().toStdString();
}

// ---- Window ----

TEST(SettingsWindow, OpensOnceAndCrossPageChangesShowAtOnce) {
    writeTwoTopics();
    AppState state;
    state.setNav(Nav::project(QStringLiteral("p1")));
    Account account;
    auto* window = SettingsWindow::open(state, account);
    // A second open returns the same window instead of making another.
    EXPECT_EQ(SettingsWindow::open(state, account), window);
    EXPECT_EQ(window->size(), QSize(760, 560));
    auto* topics = qobject_cast<ProjectsSettings*>(window->tabs()->widget(0));
    auto* general = qobject_cast<GeneralSettings*>(window->tabs()->widget(1));
    ASSERT_TRUE(topics && general);
    ASSERT_NE(topics->form(), nullptr);

    // The default mode set on one tab and a topic's mode on the other share one configuration.
    QTest::mouseClick(general->modeButton(AIMode::off), Qt::LeftButton);
    // p1's own mode is unset, so the default off applies to it.
    EXPECT_EQ(state.aiMode(QStringLiteral("p1")), AIMode::off);
    // Choosing claude on p1's form overrides the default for p1 only; p2 still follows off.
    QTest::mouseClick(topics->form()->aiModeSegment(AIMode::claude), Qt::LeftButton);
    EXPECT_EQ(state.aiMode(QStringLiteral("p1")), AIMode::claude);
    EXPECT_EQ(state.aiMode(QStringLiteral("p2")), AIMode::off);
    window->close();
    QApplication::processEvents();
}

// The platform here binds its close key to Ctrl+F4 and Ctrl+W: each closes the window once, and
// so does Escape.
TEST(SettingsWindow, TheCloseKeysAndEscapeCloseIt) {
    AppState state;
    Account account;
    // Each key gets a newly opened window, so each is shown to close it on its own.
    for (const auto& key : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4),
             QKeySequence(Qt::Key_Escape)}) {
        SCOPED_TRACE(key.toString().toStdString());
        // The QPointer turns null once the window is destroyed, which is how closing is detected.
        QPointer<SettingsWindow> window = SettingsWindow::open(state, account);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keySequence(window, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }));
    }
}

TEST(SettingsWindow, SnapshotsOfEveryTab) {
    Snapshot::useTheme();
    // The configuration is written again per language, so every title and text appears in both.
    for (const auto* language : {"pl", "en"}) {
        writeTwoTopics([&](AppConfig& c) {
            c.uiLanguage = QString::fromLatin1(language);
            c.whisperModel = QStringLiteral("~/whisper-models/ggml-large-v3-turbo.bin");
            c.language = QStringLiteral("auto");
            // A long repository path and a description on p2, the topic navigation selects, fill
            // the topics tab's form.
            c.projects[1].repo = QStringLiteral("~/code/beta-z-bardzo-dluga-nazwa-repozytorium");
            c.projects[1].description = QStringLiteral("Aplikacja mobilna dla klienta.");
        });
        AppState state;
        state.setNav(Nav::project(QStringLiteral("p2")));
        Account account;
        SettingsWindow window(state, account);
        window.show();
        Snapshot::Sheet sheet;
        // Each tab is made current in turn and the whole window grabbed, labelled with its tab
        // text.
        for (int i = 0; i < window.tabs()->count(); ++i) {
            window.tabs()->setCurrentIndex(i);
            sheet.add(window.tabs()->tabText(i), &window);
        }
        // The processing tab scrolls: its whole column too.
        auto* column = window.tabs()->widget(1)->findChild<QScrollArea*>()->widget();
        // The column inside the processing tab's scroll area is grabbed whole, including what lies
        // past the visible part.
        sheet.add(window.tabs()->tabText(1), column);
        // One sheet per language, named by its code.
        sheet.save(QStringLiteral("settings_window_%1").arg(QString::fromLatin1(language)));
    }
}

} // namespace
