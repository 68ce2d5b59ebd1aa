/*
 * Builds an imported call on disk and opens an ItemPage for it, then checks the transcript
 * section, the status line, export, the actions row and layout. The files are a 40-line SRT,
 * speaker segments with one stored name, an English translation, an analysis result, a waveform
 * and audio bytes that are not real audio. SetUp writes every file before creating AppState, so
 * the state is built from them. open replaces the page each time it is called and waits for
 * background work. rebuiltSection first deletes what a reload set aside, so findChild returns the
 * new section and not a stale one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "appstate/app_state.h"
#include "itempage/actions_row.h"
#include "itempage/audio_player_model.h"
#include "itempage/export_menu.h"
#include "itempage/exporter.h"
#include "itempage/fake_playback.h"
#include "itempage/item_page.h"
#include "itempage/page_memory.h"
#include "itempage/transcript_rows.h"
#include "itempage/transcript_section.h"
#include "itempage/transcript_wrap.h"
#include "itempage/unspaced_text.h"
#include "library/file_io.h"
#include "look/ghost_button.h"
#include "look/menu_button.h"
#include "look/titled_button.h"
#include "mainwindow/item_menu.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QString kCall = QStringLiteral("2024-03-02_090500_p");
constexpr int kLines = 40;

QString callFile(const QString& name) {
    // Relative to the test home; TestHome prefixes its path when writing and reading.
    return QStringLiteral("Vessamoor/sessions/%1/%2").arg(kCall, name);
}

// Line i starts at 10·i + 3 seconds, except line 1 at 10 and line 2 at 13; the speaker turns
// every third line.
QByteArray transcript() {
    QByteArray srt;
    for (int i = 0; i < kLines; ++i) {
        const int start = i == 1 ? 10 : i == 2 ? 13 : 10 * i + 3;
        srt += QStringLiteral("%1\n00:%2:%3,000 --> 00:00:00,000\n%4\n\n")
                   .arg(i + 1)
                   .arg(start / 60, 2, 10, QLatin1Char('0'))
                   .arg(start % 60, 2, 10, QLatin1Char('0'))
                   .arg(i == 0 ? QStringLiteral("Dzień dobry, dzwonię w sprawie koszyka w sklepie.")
                               : QStringLiteral("Linijka %1 rozmowy o tym, co klient widzi po "
                                                "kliknięciu „Zamawiam” i co dzieje się potem.")
                                     .arg(i + 1))
                   .toUtf8();
    }
    return srt;
}

class TranscriptViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        auto topic = project("p", "Sklep internetowy");
        topic.aiMode = AIMode::claude;
        writeConfig(configWith({topic}));
        writeItem(kCall, "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)),
            [](SessionMeta& meta) {
                meta.kind = "import";
                meta.audioFile = "audio.m4a";
                meta.duration = 400;
                meta.title = "Rozmowa o koszyku";
            });
        TestHome::writeFile(callFile("audio.m4a"), "not really audio");
        TestHome::writeFile(
            callFile("waveform.json"), "[" + QByteArray("0.4,").repeated(71) + "0.6]");
        writeStatus(kCall, "done");
        TestHome::writeFile(callFile("result.json"),
            R"({"summary": "Klient chce prostszy koszyk.", "keyPoints": ["Jeden krok mniej"]})");
        TestHome::writeFile(callFile("transcript.srt"), transcript());
        QStringList segments;
        for (int i = 0; i < kLines; ++i)
            segments << QStringLiteral("\"%1\"").arg(i / 3 % 2 ? "them" : "me");
        TestHome::writeFile(callFile("speakers.json"),
            "{\"segments\":[" + segments.join(',').toUtf8() + "],\"names\":{\"them\":\"Anna\"}}");
        // Marks the original as Polish; transcript.en.json holds one English text per line, used
        // when English is chosen.
        TestHome::writeFile(callFile("transcript.lang"), "pl\n");
        QStringList english;
        for (int i = 0; i < kLines; ++i)
            english << QStringLiteral("\"Line %1 in English\"").arg(i + 1);
        TestHome::writeFile(callFile("transcript.en.json"), "[" + english.join(',').toUtf8() + "]");
        state = std::make_unique<AppState>();
    }

    ItemPage* open(int width, int height) {
        page = std::make_unique<ItemPage>(*state, kCall, players.factory());
        page->resize(width, height);
        page->show();
        // Reading the transcript is background work, so the page is waited on before any test
        // looks at its rows.
        settleBackgroundWork();
        return page.get();
    }

    TranscriptSection* section() const { return page->findChild<TranscriptSection*>(); }
    // The section of the page as rebuilt: what the rebuild put aside is deleted, and nothing
    // read in the background is delivered.
    TranscriptSection* rebuiltSection() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return section();
    }
    TranscriptRows* rows() const { return section()->rows(); }

    InterfaceLanguage polish{"pl"};
    std::unique_ptr<AppState> state;
    FakePlaybacks players;
    std::unique_ptr<ItemPage> page;
};

TEST_F(TranscriptViewTest, ShowsNamesWhereTheSpeakerChangesAndFollowsTheClock) {
    open(1070, 800);
    ASSERT_NE(section(), nullptr);
    const auto& shown = rows()->rows();
    ASSERT_EQ(shown.size(), kLines);
    EXPECT_EQ(shown[0].speaker, QStringLiteral("Ty"));
    EXPECT_EQ(shown[1].speaker, std::nullopt);
    EXPECT_EQ(shown[3].speaker, QStringLiteral("Anna"));
    EXPECT_EQ(shown[6].speaker, QStringLiteral("Ty"));
    EXPECT_EQ(shown[2].time, QStringLiteral("0:13"));
    EXPECT_TRUE(shown[2].playable);

    auto& audio = page->audio();
    // The length is reported after open, because the page's player is the last fake created.
    emit players.last->durationKnown(400);
    EXPECT_FALSE(rows()->isActive(0)) << "at 0 and paused no line is active";
    audio.toggle();
    emit players.last->ticked(12.96);
    EXPECT_TRUE(rows()->isActive(2)) << "13 ≤ 12.96 + 0.05";
    EXPECT_FALSE(rows()->isActive(1));
    EXPECT_EQ(section()->followedLine(), 2);

    // Far down the transcript the page scrolls the line into the middle.
    emit players.last->ticked(303.2);
    EXPECT_EQ(section()->followedLine(), 30);
    auto* area = page->scrollArea();
    const auto centre
        = [&] { return rows()->mapTo(area->viewport(), rows()->rowRect(30).center()).y(); };
    // Scrolling may animate, so the test waits until the row's centre is within 2 px of the
    // viewport's middle.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(centre() - area->viewport()->height() / 2) <= 2; }, 5000))
        << centre() << " vs " << area->viewport()->height() / 2;
    QTest::qWait(300); // the scroll's animation ends
    Snapshot::save(page->grab().toImage(), "transcript_following");

    // Pausing keeps the highlight and does not scroll back.
    const int scrolled = area->verticalScrollBar()->value();
    audio.toggle();
    EXPECT_EQ(section()->followedLine(), std::nullopt);
    EXPECT_TRUE(rows()->isActive(30));
    QTest::qWait(300);
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);

    // A click on another line plays from its start.
    players.last->calls.clear();
    const auto line5 = rows()->rowRect(5);
    QTest::mouseClick(rows(), Qt::LeftButton, {}, QPoint(200, line5.bottom() - 10));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return players.last->calls.contains(QStringLiteral("seek 53")); }, 5000))
        << players.last->calls.join(", ").toStdString();
    EXPECT_TRUE(audio.playing());
}

TEST_F(TranscriptViewTest, ARebuiltPageShowsTheTranscriptAtOnceAndReadsItAgainWhenItChanged) {
    open(1070, 800);
    ASSERT_NE(section(), nullptr);

    // The item changes, its transcript does not: the rebuilt page has it without waiting.
    writeStatus(kCall, "analyzing");
    // A status change alone rebuilds the page; the transcript file is untouched.
    state->reloadSessions();
    ASSERT_NE(rebuiltSection(), nullptr);
    EXPECT_EQ(rebuiltSection()->lines().size(), kLines);

    // A new transcript is read for the rebuild that follows it.
    TestHome::writeFile(callFile("transcript.srt"),
        "1\n00:00:01,000 --> 00:00:02,000\nNowa pierwsza linijka.\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\nNowa druga.\n");
    writeStatus(kCall, "done");
    state->reloadSessions();
    ASSERT_NE(rebuiltSection(), nullptr);
    ASSERT_EQ(rebuiltSection()->lines().size(), 2);
    EXPECT_EQ(rebuiltSection()->lines()[1].text, QStringLiteral("Nowa druga."));

    // Without the file the lines of result.json show, as they are at each rebuild.
    QFile::remove(TestHome::path() + u'/' + callFile("transcript.srt"));
    for (const auto* text : {"Z wyniku.", "Z nowego wyniku."}) {
        TestHome::writeFile(callFile("result.json"),
            QStringLiteral(R"({"transcript": [{"time": "0:01", "text": "%1"}]})")
                .arg(QString::fromUtf8(text))
                .toUtf8());
        state->reloadSessions();
        ASSERT_NE(rebuiltSection(), nullptr);
        ASSERT_EQ(rebuiltSection()->lines().size(), 1);
        EXPECT_EQ(rebuiltSection()->lines()[0].text, QString::fromUtf8(text));
    }
}

TEST_F(TranscriptViewTest, DoubleClickEditsALineIntoTheTranscriptAndKeepsTheOriginal) {
    open(1070, 900);
    const auto line = rows()->rowRect(1);
    // A double-click inside row 1 opens an editor holding that row's text.
    QTest::mouseDClick(rows(), Qt::LeftButton, {}, QPoint(300, line.bottom() - 10));
    ASSERT_EQ(rows()->editingRow(), 1);
    auto* editor = rows()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), rows()->rows()[1].text);
    Snapshot::save(rows()->grab(rows()->rowRect(0).united(rows()->rowRect(3))).toImage(),
        "transcript_editing");
    editor->setPlainText(QStringLiteral("  Poprawiona linijka druga.  "));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(rows()->editingRow(), std::nullopt);

    const auto srt = QString::fromUtf8(TestHome::readFile(callFile("transcript.srt")));
    EXPECT_TRUE(srt.contains(
        QStringLiteral("2\n00:00:10,000 --> 00:00:00,000\n Poprawiona linijka druga.\n")))
        << srt.toStdString();
    // The file as it was before the first edit is kept beside it, byte for byte.
    EXPECT_EQ(TestHome::readFile(callFile("transcript.orig.srt")), transcript());
    EXPECT_EQ(section()->lines()[1].text, QStringLiteral("  Poprawiona linijka druga.  "));

    // Escape leaves the file alone.
    rows()->startEditing(4);
    editor->setPlainText(QStringLiteral("Nie zapisuj"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(QString::fromUtf8(TestHome::readFile(callFile("transcript.srt")))
                     .contains(QStringLiteral("Nie zapisuj")));

    // While a translation shows, lines cannot be edited; back to the original, they can.
    section()->showLanguage(QStringLiteral("en"));
    EXPECT_EQ(rows()->rows()[0].text, QStringLiteral("Line 1 in English"));
    EXPECT_EQ(section()->languageTitle(), QStringLiteral("Angielski"));
    QTest::mouseDClick(rows(), Qt::LeftButton, {}, QPoint(300, rows()->rowRect(6).bottom() - 10));
    EXPECT_EQ(rows()->editingRow(), std::nullopt);
    Snapshot::save(page->grab().toImage(), "transcript_english");
    section()->showLanguage(std::nullopt);
    rows()->startEditing(6);
    EXPECT_EQ(rows()->editingRow(), 6);
}

TEST_F(TranscriptViewTest, LanguageMenuAsksForAiAndRenameStoresTheTrimmedName) {
    // AI is turned off and AppState rebuilt from the new config before the page opens.
    auto topic = project("p", "Sklep internetowy");
    topic.aiMode = AIMode::off;
    writeConfig(configWith({topic}));
    state = std::make_unique<AppState>();
    open(1070, 800);
    auto* menu = section()->findChild<MenuButton*>()->entries();
    emit menu->aboutToShow();
    QStringList entries;
    for (auto* action : menu->actions())
        if (!action->isSeparator())
            entries << action->text() + (action->isEnabled() ? "" : " [off]");
    // The original comes first. English, whose translation file exists, stays enabled; the
    // languages without one are disabled, marked [off].
    EXPECT_EQ(entries,
        (QStringList{"Polski (oryginał)", "Angielski — wymaga AI", "Niemiecki — wymaga AI [off]",
            "Ukraiński — wymaga AI [off]"}));

    // The dialog starts from the stored name; blank saves an empty name and the default shows.
    QString offered;
    // The click opens a modal dialog that blocks, so a timer polls every 20 ms to fill it in and
    // accept it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* field = dialog->findChild<QLineEdit*>();
        offered = field->text();
        field->setText(QStringLiteral("   "));
        dialog->accept();
    });
    answer.start(20);
    // The click lands on row 3, the first row of the other speaker, at an offset that opens the
    // rename dialog.
    QTest::mouseClick(rows(), Qt::LeftButton, {}, rows()->rowRect(3).topLeft() + QPoint(82, 16));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }, 20000));
    answer.stop();
    EXPECT_EQ(offered, QStringLiteral("Anna"));
    // Blank input trims to an empty stored name, so the row falls back to the default label.
    EXPECT_EQ(rows()->rows()[3].speaker, QStringLiteral("Rozmówca"));
    EXPECT_EQ(
        Speakers::load(TestHome::path() + "/Vessamoor/sessions/" + kCall)->names.value("them"),
        QString());
}

// A table of cases: status, project, pending changes, result present, AI available, and the line
// expected. Traced: ready in a project offers the analyse action. Ready in _inbox with a result
// and nothing pending shows nothing. Done with pending changes and a result offers analysing
// again.
TEST(StatusLine, FollowsTheStatusTheAiAndTheInbox) {
    SessionItem item;
    item.meta.projectId = "p";
    using Mark = StatusLine::Mark;
    using Action = StatusLine::Action;
    const Action analyse{"Analizuj", "sparkles", true, true};
    const Action again{"Przeanalizuj ponownie", "sparkles", false, true};
    const struct {
        SessionStatus status;
        QString project;
        bool pending;
        bool result;
        bool ai;
        StatusLine shown;
    } cases[] = {
        {SessionStatus::recording, "p", false, false, true, {Mark::dot, "Nagrywanie…", {}}},
        {SessionStatus::transcribing, "p", false, false, true,
            {Mark::spinner, "Transkrypcja…", {}}},
        {SessionStatus::analyzing, "p", false, false, true,
            {Mark::spinner, "Claude analizuje…", {}}},
        {SessionStatus::ready, "p", false, false, true, {Mark::none, {}, analyse}},
        {SessionStatus::ready, "_inbox", false, true, true, {}},
        {SessionStatus::ready, "_inbox", true, true, true, {Mark::none, {}, again}},
        {SessionStatus::ready, "p", true, true, false, {}},
        {SessionStatus::done, "p", false, true, true, {}},
        {SessionStatus::done, "p", true, false, true, {}},
        {SessionStatus::done, "p", true, true, true, {Mark::none, {}, again}},
        {SessionStatus::error, "p", false, false, true,
            {Mark::warning, "Błąd przetwarzania", Action{"Ponów", "arrow.clockwise", false, true}}},
        {SessionStatus::error, "p", false, false, false,
            {Mark::warning, "Błąd przetwarzania",
                Action{"Ponów", "arrow.clockwise", false, false}}},
        {SessionStatus::notProcessed, "p", false, false, true,
            {Mark::none, {}, Action{"Przetwórz", "arrow.clockwise", false, false}}},
    };
    int row = 0;
    for (const auto& c : cases) {
        item.status = c.status;
        item.meta.projectId = c.project;
        item.meta.pendingChanges = c.pending ? std::optional(true) : std::nullopt;
        item.result = c.result ? std::optional(NoteResult{}) : std::nullopt;
        // The case index identifies which row of the table failed.
        EXPECT_EQ(StatusLine::of(item, c.ai), c.shown) << "case " << row;
        ++row;
    }
}

TEST_F(TranscriptViewTest, CopyPutsMarkdownAndHtmlOnTheClipboardAndConfirmsFor1_6s) {
    open(1070, 800);
    auto* menu = page->findChild<ExportMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->labelText(), QStringLiteral("Eksportuj"));
    const auto item = *state->item(kCall);
    // One copy puts both markdown text and HTML on the clipboard, each equal to what Exporter
    // builds for the item.
    menu->copySummary();
    const auto* copied = QApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->text(), Exporter::markdown(item, false));
    EXPECT_EQ(copied->html(), Exporter::html(item, false));
    EXPECT_EQ(menu->labelText(), QStringLiteral("Skopiowano ✓"));
    QElapsedTimer sinceCopy;
    sinceCopy.start();
    // A second copy while the confirmation shows keeps it, and the timer is measured from here.
    menu->copySummary();
    EXPECT_EQ(menu->labelText(), QStringLiteral("Skopiowano ✓"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return menu->labelText() == QStringLiteral("Eksportuj"); }, 20000));
    // A coarse timer may fire a little early, never much.
    EXPECT_GE(sinceCopy.elapsed(), PageMemory::copiedMs * 9 / 10) << "shown for 1.6 s";

    Snapshot::Sheet sheet;
    for (const auto& [label, status] :
        std::vector<std::pair<QString, SessionStatus>>{{"gotowe do analizy", SessionStatus::ready},
            {"transkrypcja", SessionStatus::transcribing}, {"błąd", SessionStatus::error},
            {"nieprzetworzone", SessionStatus::notProcessed}}) {
        // Each row gets a copy of the item with only its status changed, so every label's row is
        // drawn from the same data.
        auto shown = item;
        shown.status = status;
        auto* row = new ActionsRow(*state, shown, page.get());
        row->resize(900, row->sizeHint().height());
        sheet.add(label, row);
    }
    sheet.save("actions_rows");
}

TEST_F(TranscriptViewTest, TheRecordingIsOfferedOnlyWhileItsFileIsThere) {
    open(1070, 800);
    // Gathers the titles of the actions row's buttons and of the item menu's entries for one item.
    const auto offered = [&](const SessionItem& item) {
        QStringList titles;
        const ActionsRow row(*state, item, page.get());
        for (const auto* button : row.findChildren<TitledButton*>())
            titles.append(button->title());
        QMenu menu;
        ItemMenu::addEntries(menu, *state, item);
        for (const auto* action : menu.actions())
            titles.append(action->text());
        return titles;
    };
    const auto recording = QStringList{"Pobierz", "Udostępnij", "Pobierz nagranie…"};
    const auto withFile = offered(*state->item(kCall));
    for (const auto& title : recording)
        EXPECT_TRUE(withFile.contains(title)) << title.toStdString();

    // Removing the file is enough to hide the recording's actions, even while the metadata still
    // names it.
    ASSERT_TRUE(QFile::remove(TestHome::path() + u'/' + callFile("audio.m4a")));
    auto withoutAudioFile = *state->item(kCall);
    withoutAudioFile.meta.audioFile.clear(); // an import with no recording at all
    for (const auto& item : {*state->item(kCall), withoutAudioFile}) {
        const auto titles = offered(item);
        for (const auto& title : recording)
            EXPECT_FALSE(titles.contains(title)) << title.toStdString();
    }
}

// The readable copy is made only when the user shares, as a file of its own, while the button
// turns; "Pobierz" turns while its copy is saved.
TEST_F(TranscriptViewTest, ShareMakesItsCopyOnlyWhenAskedAndShowsItIsWorking) {
    open(1070, 800);
    // Where the shared copy is made, under the cache directory the environment gives.
    const auto cache
        = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/vessamoor/Vessamoor-eksport");
    EXPECT_FALSE(QFileInfo::exists(cache)) << "opening the page copies nothing";
    const auto button = [](QWidget* in, const QString& title) -> GhostButton* {
        for (auto* each : in->findChildren<GhostButton*>()) {
            if (each->title() == title)
                return each;
        }
        return nullptr;
    };
    auto* share = button(page.get(), QStringLiteral("Udostępnij"));
    auto* download = button(page.get(), QStringLiteral("Pobierz"));
    ASSERT_TRUE(share && download);
    EXPECT_FALSE(share->isBusy());

    QApplication::clipboard()->clear();
    share->click();
    EXPECT_TRUE(share->isBusy());
    EXPECT_FALSE(download->isBusy());
    {
        // A row built while sharing runs reads the busy state too, so it cannot live only in the
        // first row's button.
        ActionsRow rebuilt(*state, *state->item(kCall), page.get());
        EXPECT_TRUE(button(&rebuilt, QStringLiteral("Udostępnij"))->isBusy())
            << "a row rebuilt meanwhile shows it too";
    }
    // A cleared clipboard may hold no data at all.
    const auto sharedUrls = [] {
        const auto* data = QApplication::clipboard()->mimeData();
        return data && data->hasUrls();
    };
    ASSERT_TRUE(QTest::qWaitFor(sharedUrls, 10000));
    EXPECT_FALSE(share->isBusy());
    const auto copy = QApplication::clipboard()->mimeData()->urls().value(0).toLocalFile();
    // The copy is named from the item's title and its localized date, in a folder named after the
    // item.
    EXPECT_EQ(copy, cache + u'/' + kCall + QStringLiteral("/Rozmowa o koszyku – 2 mar 2024.m4a"));
    EXPECT_EQ(FileIO::readBytes(copy), "not really audio");
    struct stat copied {
    }, recording{};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &copied), 0);
    ASSERT_EQ(::stat(QFile::encodeName(TestHome::path() + u'/' + callFile("audio.m4a")).constData(),
                  &recording),
        0);
    // Another inode with a single link: a separate copy, not a hard link to the recording.
    EXPECT_NE(copied.st_ino, recording.st_ino);
    EXPECT_EQ(copied.st_nlink, 1u);

    // saveAudio returns a future; the download button stays busy until it finishes.
    const auto saved = state->saveAudio(*state->item(kCall), TestHome::path() + "/rozmowa.m4a");
    EXPECT_TRUE(download->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 10000));
    EXPECT_FALSE(download->isBusy());
}

TEST_F(TranscriptViewTest, TheMainContentKeeps40PointsAboveTheTranscript) {
    open(1070, 800);
    const auto* content = page->findChild<QWidget*>(QStringLiteral("mainContent"));
    ASSERT_TRUE(content && section());
    const auto contentBottom = content->mapTo(page.get(), QPoint(0, content->height())).y();
    // Exactly 40 px between the bottom of the main content and the top of the transcript section.
    EXPECT_EQ(section()->mapTo(page.get(), QPoint()).y() - contentBottom, 40);
    for (const auto* label : section()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Transkrypcja")) {
            EXPECT_GE(label->mapTo(page.get(), QPoint()).y() - contentBottom, 40 + 36)
                << "and the transcript's own space above its heading";
        }
    }
}

// Whisper writes Chinese and Japanese without spaces; a pasted link is one long word.
TEST_F(TranscriptViewTest, LongRunsWithoutSpacesWrapInsideTheColumn) {
    const auto chinese = UnspacedText::chinese();
    const auto japanese = UnspacedText::japanese();
    const auto link = UnspacedText::link();
    QByteArray srt;
    for (int i = 0; i < 12; ++i) {
        const auto text = i == 4 ? QStringLiteral("Zobacz ") + link
                                 : (i % 2 ? japanese : chinese).repeated(1 + i % 3);
        srt += QStringLiteral("%1\n00:00:%2,000 --> 00:00:00,000\n%3\n\n")
                   .arg(i + 1)
                   .arg(i * 4, 2, 10, QLatin1Char('0'))
                   .arg(text)
                   .toUtf8();
    }
    TestHome::writeFile(callFile("transcript.srt"), srt);
    TestHome::writeFile(callFile("transcript.lang"), "zh\n");
    for (const auto* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        // Opening again builds a fresh page in the language just set.
        open(1070, 900);
        ASSERT_EQ(rows()->rows().size(), 12);
        // The link's row holds all of it, a line at a time, within the page's width.
        const auto linkRow = rows()->rowRect(4);
        // The link wraps over more than 20 lines in its row, rather than widening the rows past
        // the page.
        EXPECT_GT(linkRow.height(), 20 * TranscriptWrap::metrics().lineSpacing());
        EXPECT_LE(rows()->width(), page->width());
        // From the line before the link.
        page->scrollArea()->verticalScrollBar()->setValue(
            rows()->mapTo(page->scrollArea()->widget(), rows()->rowRect(3).topLeft()).y());
        Snapshot::save(page->grab().toImage(), QStringLiteral("transcript_cjk_%1").arg(language));
    }
}

} // namespace
