/*
 * Builds a small library of items on disk and checks how ItemPage and its parts show it: layout
 * switching, pinning the player, titles, description sheets, the zoom sheet, drops, inbox filing,
 * screenshot loading, scroll reporting and speaker names. The fixture writes one project and four
 * items, then creates the AppState last so that it reads them all. Each test opens pages through
 * open(), which shows the page, lets background work finish and keeps only the newest page alive.
 * Many tests save a grab of the page under a snapshot name. Several tests switch the interface
 * language while a sheet is open and check that the sheet's texts follow.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "appstate/app_state.h"
#include "audio/audio_tools.h"
#include "itempage/assign_card.h"
#include "itempage/audio_player_model.h"
#include "itempage/fake_playback.h"
#include "itempage/item_page.h"
#include "itempage/item_page_values.h"
#include "itempage/main_content.h"
#include "itempage/note_field.h"
#include "itempage/player_row.h"
#include "itempage/screen_column.h"
#include "itempage/scroll_offset_observer.h"
#include "itempage/speaker_name.h"
#include "itempage/zoom_sheet.h"
#include "look/name_prompt.h"
#include "look/section_title.h"
#include "look/sheet_frame.h"
#include "mainwindow/page_title.h"
#include "mainwindow/pages/page_stack.h"
#include "support/audio_test_support.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"
#include "support/windows_shown.h"

using namespace LibraryFixture;

namespace {

// Item folder names; each one's suffix matches the project id that writeItem files it under below
// ("p" or "_inbox").
const QString kNote = QStringLiteral("2024-03-02_090500_p");
const QString kMail = QStringLiteral("2024-03-03_101500_p");
const QString kText = QStringLiteral("2024-03-04_120000__inbox");
const QString kLive = QStringLiteral("2024-03-05_080000_p");

// The result is relative to the test home: TestHome::writeFile and readFile take it as it is,
// while direct file-system calls prefix it with TestHome::path().
QString itemPath(const QString& id, const QString& name) {
    return QStringLiteral("Vessamoor/sessions/%1/%2").arg(id, name);
}

// A picture that looks like a captured application window.
void writeScreenshot(const QString& id, const QString& name, const QColor& accent) {
    // A 1280×800 picture is 16:10, the ratio the zoom sheet test checks. Each caller passes its
    // own accent, so a test can look for that exact colour to prove the picture was painted.
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 240));
    QPainter painter(&image);
    painter.fillRect(0, 0, 1280, 64, QColor(40, 40, 48));
    painter.fillRect(0, 64, 260, 736, QColor(228, 226, 222));
    painter.fillRect(320, 120, 880, 90, accent);
    for (int i = 0; i < 5; ++i)
        painter.fillRect(320, 250 + i * 90, 700 - i * 80, 40, QColor(210, 208, 204));
    painter.end();
    // QImage::save does not create folders, so the screens folder is made first.
    const auto path = TestHome::path() + u'/' + itemPath(id, "screens/" + name);
    QDir().mkpath(QFileInfo(path).path());
    // ASSERT_TRUE in a void helper only ends the helper; the calling test carries on after a
    // failed save.
    ASSERT_TRUE(image.save(path));
}

// Sets both app and window; tests that need a screenshot without a source reset them afterwards.
Screenshot screen(const QString& file, const QString& app, const QString& window) {
    Screenshot shot;
    shot.file = file;
    shot.app = app;
    shot.window = window;
    return shot;
}

// Start time of the recorded note; each later item starts one day after the one before.
const QDateTime kMarch2 = QDateTime(QDate(2024, 3, 2), QTime(9, 5));

class ItemPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        writeConfig(configWith({project("p", "Sklep internetowy")}));

        // The first screenshot is listed with its "screens/" prefix and the second with its bare
        // file name; both forms resolve inside the screens folder. The duration of 95 matches the
        // durationKnown(95) that the first test emits.
        writeItem(kNote, "p", std::nullopt, kMarch2, [](SessionMeta& meta) {
            meta.kind = "note";
            meta.audioFile = "audio.m4a";
            meta.duration = 95;
            meta.title = "Przegląd koszyka z klientem";
            meta.screens = {screen("screens/001.png", "Firefox", "Koszyk — sklep"),
                screen("002.png", "Firefox", "Płatność")};
        });
        writeScreenshot(kNote, "001.png", QColor(232, 98, 74));
        writeScreenshot(kNote, "002.png", QColor(74, 130, 232));
        // Change request c1 names "001.png", so the first screen column's caption is that
        // request's title. The summary text is what APageFirstPaintsLaidOut searches for among the
        // page's labels.
        TestHome::writeFile(itemPath(kNote, "result.json"), R"({
            "title": "Przegląd koszyka",
            "summary": "Klient chce uprościć koszyk: mniej kroków przed płatnością i wyraźniejszy przycisk zamówienia. Termin wdrożenia to koniec marca.",
            "keyPoints": ["Koszyk ma mieć jeden krok mniej", "Przycisk „Zamawiam” ma być większy i kontrastowy"],
            "changeRequests": [
                {"id": "c1", "title": "Powiększ przycisk „Zamawiam”", "screenshot": "001.png", "priority": "wysoki"},
                {"id": "c2", "title": "Połącz dane dostawy i płatności w jeden krok"},
                {"id": "c3", "title": "Pokaż koszt dostawy już w koszyku"}
            ],
            "openQuestions": ["Czy płatność odroczona zostaje?", "Kto przygotuje nowe teksty?"]
        })");
        // Two seconds of a 220 Hz tone whose amplitude grows from 0.1 to 0.5, saved as AAC; the
        // first lambda argument is ignored. The page's waveform is computed from this file.
        AudioTestSupport::writeSignal(TestHome::path() + u'/' + itemPath(kNote, "audio.m4a"),
            AudioTools::aacFormat(), 2.0,
            [](int, double t) { return float((0.1 + 0.4 * t) * std::sin(2 * M_PI * 220 * t)); });

        // The body contains literal markup, which the page must show as plain text.
        writeItem(kMail, "p", std::nullopt, kMarch2.addDays(1), [](SessionMeta& meta) {
            meta.kind = "email";
            meta.title = "Oferta na nowy sklep";
            meta.email = EmailInfo{
                "Anna Nowak <anna@example.com>", "zespol@example.com", "Oferta", std::nullopt};
        });
        TestHome::writeFile(itemPath(kMail, "body.txt"),
            "Dzień dobry,\n\nw załączeniu przesyłam ofertę na przebudowę sklepu.\n"
            "<b>To nie jest pogrubione</b>: tekst z zewnątrz pokazujemy tak, jak jest.\n\n"
            "Pozdrawiam,\nAnna");

        // Filed in the inbox with no title, so the title field shows the kind's caption "Tekst"
        // and the page shows an assignment card.
        writeItem(kText, "_inbox", std::nullopt, kMarch2.addDays(2),
            [](SessionMeta& meta) { meta.kind = "text"; });
        TestHome::writeFile(itemPath(kText, "text.txt"),
            "Lista rzeczy do sprawdzenia przed startem:\n- przekierowania\n- mapa strony");

        // Names an audio file but none is written and no duration is set; it matters only once the
        // recording state claims it.
        writeItem(kLive, "p", std::nullopt, kMarch2.addDays(3), [](SessionMeta& meta) {
            meta.kind = "note";
            meta.audioFile = "audio.m4a";
        });
        state = std::make_unique<AppState>();
    }

    // Background work is settled after show so that loads started by showing have finished.
    // Resetting owned deletes the page returned by the previous open, so callers must not use an
    // older pointer after opening another page.
    ItemPage* open(const QString& id, int width, int height) {
        auto* page = new ItemPage(*state, id, players.factory());
        page->resize(width, height);
        page->show();
        settleBackgroundWork();
        owned.reset(page);
        return page;
    }

    // Held for the whole test, so every asserted caption is the Polish one unless a test switches
    // the language.
    InterfaceLanguage polish{"pl"};
    std::unique_ptr<AppState> state;
    FakePlaybacks players;
    // Declared after state, so the page is destroyed before the AppState it refers to.
    std::unique_ptr<ItemPage> owned;
};

} // namespace

TEST_F(ItemPageTest, RecordedNoteWithResultAndScreenshots) {
    auto* page = open(kNote, 1070, 1700);
    QSignalSpy waveform(&page->audio(), &AudioPlayerModel::samplesChanged);
    // The samples may already be loaded by the time the spy exists; waiting only when they are
    // still empty avoids waiting for a signal that has already fired.
    if (page->audio().samples().isEmpty()) {
        ASSERT_TRUE(waveform.wait(20000));
    }
    EXPECT_EQ(page->audio().samples().size(), 72);
    ASSERT_EQ(players.lastPath, TestHome::path() + u'/' + itemPath(kNote, "audio.m4a"));
    // Stands in for the playback backend reporting the length of the loaded file.
    emit players.last->durationKnown(95);

    const auto switches = page->findChildren<ColumnsSwitch*>();
    ASSERT_EQ(switches.size(), 1);
    EXPECT_TRUE(switches[0]->isSideBySide());
    const auto columns = page->findChildren<ScreenColumn*>();
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(columns[0]->captionText(), "Powiększ przycisk „Zamawiam”");
    Snapshot::save(page->grab().toImage(), "item_page_note_wide");

    // At 900 points wide the same switch must stack the columns.
    page->resize(900, 2300);
    settleEvents();
    EXPECT_FALSE(switches[0]->isSideBySide());
    Snapshot::save(page->grab().toImage(), "item_page_note_narrow");
}

// Building a page shows nothing on screen by itself.
TEST_F(ItemPageTest, BuildingAPageShowsNoWindow) {
    // Records windows shown from now on; take() returns them and starts a fresh list for the next
    // item.
    WindowsShown shown;
    for (const auto& id : {kNote, kMail, kText, kLive}) {
        const ItemPage page(*state, id, players.factory());
        EXPECT_EQ(shown.take(), QStringList()) << qPrintable(id);
    }
}

TEST_F(ItemPageTest, ColumnsSwitchAtTheirWidth) {
    // Change requests alone need only their own 400 points.
    EXPECT_EQ(ColumnsSwitch(new QWidget, nullptr).sideBySideWidth(), 400);

    auto* screens = new ScreenColumn(*state->item(kNote), 0);
    ColumnsSwitch columns(new QWidget, screens);
    EXPECT_EQ(columns.sideBySideWidth(), 916);
    columns.show();
    // 916 is exactly the threshold and still side by side, while 915 stacks, so the comparison is
    // width >= threshold. The screens column is capped at 460 side by side and at 620 when
    // stacked.
    const std::vector<std::pair<int, bool>> widths = {{916, true}, {915, false}, {1200, true}};
    for (const auto& [width, sideBySide] : widths) {
        columns.resize(width, 600);
        settleEvents();
        EXPECT_EQ(columns.isSideBySide(), sideBySide) << width;
        EXPECT_EQ(screens->maximumWidth(), sideBySide ? 460 : 620) << width;
    }
    // Stacked, whichever way they stood before, the columns ask for no more than the wider
    // one's own minimum: a window too narrow for them side by side never scrolls sideways.
    EXPECT_EQ(columns.minimumSizeHint().width(), screens->minimumSizeHint().width());

    // Change requests alone under 400 points: stacked, as wide as they are given.
    auto* changes = new QLabel(QStringLiteral("Zmiana"));
    // The loop checks 500 (at least 400, so side by side) and 300 (stacked). In both cases the
    // label takes the whole width and the minimum stays below 300.
    ColumnsSwitch alone(changes, nullptr);
    alone.show();
    for (const int width : {500, 300}) {
        alone.resize(width, 200);
        settleEvents();
        EXPECT_EQ(alone.isSideBySide(), width >= 400) << width;
        EXPECT_LT(alone.minimumSizeHint().width(), 300) << width;
        EXPECT_EQ(changes->width(), width);
    }
}

TEST_F(ItemPageTest, PlayerPinsOnceTheHeaderHasScrolledAway) {
    auto* page = open(kNote, 1070, 700);
    auto* bar = page->scrollArea()->verticalScrollBar();
    // The sections are laid out once the event loop has shown them; the header's height
    // settles over more than one pass.
    int lastHeader = -1;
    // std::exchange returns the previous reading, so the wait ends only after two consecutive
    // polls report the same header height and the page can scroll past header + 12.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int header = int(page->headerHeight());
            return bar->maximum() > header + 12 && std::exchange(lastHeader, header) == header;
        },
        5000));
    // The player pins only when the offset is strictly beyond header + 12: the threshold itself
    // leaves it unpinned and one point more pins it.
    const int threshold = int(page->headerHeight()) + 12;
    EXPECT_LT(page->headerHeight(), 400);
    bar->setValue(threshold);
    EXPECT_FALSE(page->isPinned());
    bar->setValue(threshold + 1);
    EXPECT_TRUE(page->isPinned());
    Snapshot::save(page->grab().toImage(), "item_page_note_pinned");
    bar->setValue(0);
    EXPECT_FALSE(page->isPinned());

    // Without audio the player never pins.
    auto* mail = open(kMail, 1070, 300);
    mail->scrollArea()->verticalScrollBar()->setValue(
        mail->scrollArea()->verticalScrollBar()->maximum());
    EXPECT_FALSE(mail->isPinned());
}

TEST_F(ItemPageTest, MailAndTextItems) {
    Snapshot::save(open(kMail, 1070, 760)->grab().toImage(), "item_page_mail");
    Snapshot::save(open(kText, 1070, 600)->grab().toImage(), "item_page_text");
    // Neither a mail nor a text item asks the factory for a playback.
    EXPECT_EQ(players.made, 0);
}

TEST_F(ItemPageTest, RecordingItemShowsTheLiveView) {
    // The recorded item pairs the folder's id and path (with a trailing slash from the empty name)
    // with the meta decoded from its own session.json.
    state->recording.item = RecordedItem{{kLive, TestHome::path() + u'/' + itemPath(kLive, "")},
        *SessionMeta::decode(TestHome::readFile(itemPath(kLive, "session.json")))};
    // Forty level values between 0.2 and 0.8 for the live waveform to draw.
    for (int i = 0; i < 40; ++i)
        state->recording.levelHistory << float(0.2 + 0.6 * std::abs(std::sin(i * 0.4)));
    writeScreenshot(kLive, "001.png", QColor(120, 180, 90));
    state->recording.liveScreens = {TestHome::path() + u'/' + itemPath(kLive, "screens/001.png")};
    state->setRecording(true);
    // The reload is what makes the item's status read as recording, which the assertion below
    // checks.
    state->reloadSessions();
    ASSERT_EQ(state->item(kLive)->status, SessionStatus::recording);

    auto* page = open(kLive, 1070, 760);
    EXPECT_EQ(page->findChildren<AudioPlayerView*>().size(), 0);
    EXPECT_EQ(page->findChildren<QWidget*>("liveWaveform").size(), 1);
    Snapshot::save(page->grab().toImage(), "item_page_recording");

    // The recording ended but the item still says so: no live view.
    state->setRecording(false);
    settleEvents();
    EXPECT_EQ(page->findChildren<QWidget*>("liveWaveform").size(), 0);
}

TEST_F(ItemPageTest, TitleEditsGoThroughAppState) {
    auto* page = open(kText, 1070, 600);
    auto* field = page->title()->findChild<QTextEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->toPlainText(), "Tekst");
    // Return commits the edit: the stored title is trimmed and the field shows the trimmed value.
    field->setPlainText("  Lista startowa ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(state->item(kText)->meta.title, "Lista startowa");
    EXPECT_EQ(field->toPlainText(), "Lista startowa");
}

TEST_F(ItemPageTest, LeavingTheTitleShowsItAsStored) {
    auto* page = open(kNote, 1070, 700);
    // The window must be active for the focus changes below to take effect.
    QApplication::setActiveWindow(page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    auto* field = page->title()->findChild<QTextEdit*>();
    ASSERT_NE(field, nullptr);
    const auto focusTitle = [&] {
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 20000));
    };
    // Leaving the title moves the focus to the description field.
    const auto leaveTitle = [&] {
        page->noteField()->field()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }, 20000));
    };

    // Emptied: the result's title shows, not the placeholder.
    focusTitle();
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    // An emptied title is stored as no title. The field then falls back to the result's title
    // rather than to a placeholder.
    EXPECT_FALSE(state->item(kNote)->meta.title);
    EXPECT_EQ(field->toPlainText(), "Przegląd koszyka");
    leaveTitle();
    EXPECT_EQ(field->toPlainText(), "Przegląd koszyka");

    // Typed and left without Return: stored.
    focusTitle();
    field->setPlainText("Koszyk ");
    leaveTitle();
    EXPECT_EQ(state->item(kNote)->meta.title, "Koszyk");
    EXPECT_EQ(field->toPlainText(), "Koszyk");

    // A title that changed while the field had the focus shows once it is left.
    focusTitle();
    // Clearing the stored title while the field has focus must not overwrite the field; the new
    // value appears only after the focus leaves.
    state->setTitle({}, *state->item(kNote));
    EXPECT_EQ(field->toPlainText(), "Koszyk") << "the field keeps what the user may be typing";
    leaveTitle();
    EXPECT_EQ(field->toPlainText(), "Przegląd koszyka");
}

TEST_F(ItemPageTest, ADescriptionAskedForWithTheNavigationOpensOverTheShownPage) {
    // A stack that builds a plain widget for home and a real ItemPage for item navigation.
    PageStack stack(*state,
        {{Nav::Kind::home, [](AppState&, const Nav&) { return new QWidget; }},
            {Nav::Kind::item, [this](AppState& shown, const Nav& nav) {
                 return new ItemPage(shown, nav.id, players.factory());
             }}});
    stack.resize(1070, 600);
    stack.show();
    // The request switches the stack to the item's page. The sheet opens only later, once the page
    // is on screen, and the pending request is then cleared.
    state->editNote(kText); // as from an item's menu on another page
    auto* page = qobject_cast<ItemPage*>(stack.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->noteSheet(), nullptr) << "not over the page still on screen";
    ASSERT_EVENTUALLY(page->noteSheet() != nullptr, 5000);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(state->editing.noteFor.has_value());
}

namespace {

// Sees every event of the application while it lives.
class EventCatcher : public QObject {
public:
    using Seen = std::function<void(QObject* receiver, QEvent* event)>;
    // The filter is installed on the whole application for the catcher's lifetime and removed in
    // the destructor. Returning false lets every event through unchanged.
    explicit EventCatcher(Seen seen)
        : m_seen(std::move(seen)) {
        qApp->installEventFilter(this);
    }
    ~EventCatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        m_seen(watched, event);
        return false;
    }

private:
    Seen m_seen;
};

// Where the analysis stands on a page, in the page's coordinates: each heading, then the
// summary.
QStringList analysisPlaces(const QWidget& page, const QString& summary) {
    const auto place = [&](const QWidget& widget, const QString& name) {
        const QRect rect(widget.mapTo(&page, QPoint()), widget.size());
        return QStringLiteral("%1 at %2,%3 %4×%5%6")
            .arg(name)
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .arg(widget.isVisible() ? QString() : QStringLiteral(" hidden"));
    };
    QStringList places;
    for (const auto* heading : page.findChildren<SectionTitle*>())
        places.append(place(*heading, heading->title()));
    for (const auto* label : page.findChildren<QLabel*>()) {
        if (label->text() == summary)
            places.append(place(*label, QStringLiteral("summary")));
    }
    return places;
}

} // namespace

// The page a click opens is laid out before it first paints: a frame shows the analysis as it
// stays, never its headings missing or the summary clipped, on a page lower than its content.
TEST_F(ItemPageTest, APageFirstPaintsLaidOut) {
    PageStack stack(*state,
        {{Nav::Kind::home, [](AppState&, const Nav&) { return new QWidget; }},
            {Nav::Kind::item, [this](AppState& shown, const Nav& nav) {
                 return new ItemPage(shown, nav.id, players.factory());
             }}});
    const auto summary = *state->item(kNote)->result->summary;
    // Each size is checked after arriving from both the mail and the text item, with background
    // work settled between the two navigations.
    for (const auto size : {QSize(990, 640), QSize(1300, 900)}) {
        stack.resize(size);
        stack.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
        for (const auto& from : {kMail, kText}) {
            SCOPED_TRACE(QStringLiteral("from %1 at %2").arg(from).arg(size.width()).toStdString());
            state->setNav(Nav::item(from));
            settleBackgroundWork();
            state->setNav(Nav::item(kNote));
            auto* page = stack.currentPage();
            std::optional<QStringList> firstPainted;
            EventCatcher paints([&](QObject* receiver, QEvent* event) {
                auto* widget = qobject_cast<QWidget*>(receiver);
                // Only the first paint of the page or one of its descendants is recorded; later
                // paints leave firstPainted as it is.
                if (event->type() == QEvent::Paint && !firstPainted && widget
                    && (widget == page || page->isAncestorOf(widget)))
                    firstPainted = analysisPlaces(*page, summary);
            });
            ASSERT_EVENTUALLY(firstPainted, 5000);
            settleBackgroundWork();
            const auto laidOut = analysisPlaces(*page, summary);
            // At least one heading plus the summary: the first entry must be the summary heading
            // and the last the summary label. The state at first paint must equal the settled
            // layout.
            ASSERT_GE(laidOut.size(), 3);
            EXPECT_TRUE(laidOut.filter(QStringLiteral("hidden")).isEmpty())
                << laidOut.join(u'\n').toStdString();
            EXPECT_TRUE(laidOut.first().startsWith(QStringLiteral("Podsumowanie at")));
            EXPECT_TRUE(laidOut.last().startsWith(QStringLiteral("summary at")));
            EXPECT_EQ(*firstPainted, laidOut);
        }
    }
}

TEST_F(ItemPageTest, EditingADescriptionContinuesAfterItsText) {
    state->setUserNote("Od Anny", *state->item(kText));
    auto* page = open(kText, 1070, 600);
    state->editNote(kText);
    ASSERT_NE(page->noteSheet(), nullptr);
    auto* sheetField = page->noteSheet()->findChild<NoteField*>();
    ASSERT_NE(sheetField, nullptr);
    // The typed words follow the stored note, so the sheet's cursor starts at the end of the
    // existing text.
    QTest::keyClicks(sheetField->field(), " i Marka");
    static_cast<QDialog*>(page->noteSheet())->accept();
    EXPECT_EQ(state->item(kText)->meta.userNote, "Od Anny i Marka");
}

TEST_F(ItemPageTest, TheZoomSheetShowsTheWholeScreenshotAtItsSize) {
    auto* page = open(kNote, 1070, 1700);
    auto* column = page->findChild<ScreenColumn*>();
    ASSERT_NE(column, nullptr);
    emit column->zoomRequested(TestHome::path() + u'/' + itemPath(kNote, "screens/001.png"));
    auto* sheet = page->findChild<ZoomSheet*>();
    ASSERT_NE(sheet, nullptr);
    const std::vector<QSize> sizes = {{820, 560}, {1300, 900}, {900, 1000}};
    // For every size the picture stays inside the sheet and keeps 1280:800 within 0.01. It either
    // fills the inner width or starts at the inner top, meaning it is limited by one side, and it
    // is centred horizontally within one point.
    for (const auto& size : sizes) {
        sheet->resize(size);
        settleEvents();
        const auto picture = sheet->pictureRect();
        SCOPED_TRACE(std::to_string(size.width()) + "×" + std::to_string(size.height()));
        EXPECT_TRUE(sheet->rect().contains(picture));
        EXPECT_NEAR(double(picture.width()) / picture.height(), 1280.0 / 800, 0.01);
        const auto inside = sheet->rect().marginsRemoved(
            QMargins(SheetFrame::edge, SheetFrame::edge, SheetFrame::edge, SheetFrame::edge));
        EXPECT_TRUE(picture.width() == inside.width() || picture.top() == inside.top())
            << "as large as fits inside the border";
        EXPECT_LE(std::abs(picture.center().x() - sheet->width() / 2), 1);
    }
    // Open while the interface language changes, it speaks the new one.
    for (const bool polish : {false, true}) {
        chooseInterfaceLanguage(*state, polish);
        EXPECT_EQ(sheet->findChild<QPushButton*>()->text(),
            QString::fromUtf8(polish ? "Zamknij" : "Close"));
    }
    sheet->resize(820, 560);
    settleEvents();
    const auto image = sheet->grab().toImage();
    EXPECT_TRUE(Snapshot::showsSheetFrame(image)) << "raised, inside a border";
    Snapshot::save(image, "item_page_zoom_sheet");

    // A file that is no picture leaves only the button.
    TestHome::writeFile(itemPath(kNote, "screens/002.png"), "not a picture");
    emit column->zoomRequested(TestHome::path() + u'/' + itemPath(kNote, "screens/002.png"));
    const auto sheets = page->findChildren<ZoomSheet*>();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(sheets.last()->pictureRect().isEmpty());
}

TEST_F(ItemPageTest, DescriptionRequestsOpenTheSheetOnce) {
    auto* page = open(kText, 1070, 600);
    // A request for another item leaves this page alone and stays pending in editing.noteFor.
    state->editNote(kMail); // another item's request: this page stays as it is
    EXPECT_EQ(page->noteSheet(), nullptr);
    EXPECT_EQ(state->editing.noteFor, kMail);

    state->editNote(kText);
    ASSERT_NE(page->noteSheet(), nullptr);
    EXPECT_FALSE(state->editing.noteFor.has_value());
    const auto image = page->noteSheet()->grab().toImage();
    EXPECT_TRUE(Snapshot::showsSheetFrame(image)) << "raised, inside a border";
    Snapshot::save(image, "item_page_description_sheet");

    // Typed in the sheet and closed at once: kept, and shown under the title.
    auto* sheetField = page->noteSheet()->findChild<NoteField*>();
    ASSERT_NE(sheetField, nullptr);
    QTest::keyClicks(sheetField->field(), "Lista od Anny");
    // Accepting right after typing still stores the text, and the page's own description field
    // shows it too.
    static_cast<QDialog*>(page->noteSheet())->accept();
    EXPECT_EQ(state->item(kText)->meta.userNote, "Lista od Anny");
    EXPECT_EQ(page->noteField()->text(), "Lista od Anny");
}

TEST_F(ItemPageTest, PageTakesDroppedFilesAndImagesOnly) {
    // Plain text, an item reference in text form and a remote URL are refused; a local file URL
    // (the file need not exist) and raw image data are accepted.
    QMimeData text;
    text.setText("Zwykły tekst");
    QMimeData item;
    item.setText("twf-item:" + kMail);
    QMimeData remote;
    remote.setUrls({QUrl("https://example.com/a.png")});
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    const std::vector<std::pair<const QMimeData*, bool>> cases
        = {{&text, false}, {&item, false}, {&remote, false}, {&file, true}, {&image, true}};
    for (const auto& [data, accepted] : cases)
        EXPECT_EQ(ItemPageValues::acceptsDrop(*data), accepted)
            << data->formats().join(",").toStdString();
}

TEST_F(ItemPageTest, InboxItemsShowTheAssignmentCardUntilFiled) {
    auto* page = open(kText, 1070, 700);
    ASSERT_NE(page->assignCard(), nullptr);
    auto* card = page->assignCard();
    // Filing under project "p" with no second part removes the card from the page altogether. A
    // note already filed under "p" never gets one.
    card->choose({"p", std::nullopt});
    card->file();
    settleEvents();
    EXPECT_EQ(state->item(kText)->meta.projectId, "p");
    EXPECT_EQ(page->assignCard(), nullptr);
    EXPECT_EQ(page->findChildren<AssignCard*>().size(), 0);
    EXPECT_EQ(open(kNote, 1070, 700)->assignCard(), nullptr);
}

TEST(ScreenColumnTest, StepsAndWraps) {
    Snapshot::useTheme();
    InterfaceLanguage polish("pl");
    SessionItem item;
    // The folder holds no files; only numbering, captions and stepping are checked.
    item.dir = QDir::home().filePath("item");
    for (const auto* file : {"001.png", "002.png", "003.png"})
        item.meta.screens << screen(file, {}, {});
    item.meta.screens[2].app.reset();
    item.meta.screens[2].window.reset();

    // A start index of 7 with three screenshots is clamped to the last one, index 2. numberText is
    // that index plus one, padded to two digits.
    ScreenColumn column(item, 7);
    EXPECT_EQ(column.index(), 2);
    EXPECT_EQ(column.numberText(), "03");
    // The third screenshot has no app, no window and no matching change request, so it falls back
    // to the generic caption.
    EXPECT_EQ(column.captionText(), "Zrzut");
    EXPECT_TRUE(column.hasArrows());
    // Stepping wraps around: next from the last shows "01", and previous from the first shows
    // "03".
    column.showNext();
    EXPECT_EQ(column.numberText(), "01");
    column.showPrevious();
    EXPECT_EQ(column.numberText(), "03");

    item.meta.screens.resize(1);
    // With one screenshot there is nothing to step to, so no arrows are shown.
    ScreenColumn single(item, 0);
    EXPECT_EQ(single.numberText(), "01");
    EXPECT_FALSE(single.hasArrows());
}

TEST(ScreenColumnTest, ThePictureIsReadInTheBackgroundIntoThePlaceKeptForIt) {
    Snapshot::useTheme();
    const QString id = QStringLiteral("2024-03-02_090500_p");
    writeScreenshot(id, "001.png", QColor(232, 98, 74));
    TestHome::writeFile(itemPath(id, "screens/002.png"), "not a picture");
    SessionItem item;
    item.dir = TestHome::path() + u'/' + itemPath(id, {});
    item.meta.screens = {screen("screens/001.png", {}, {}), screen("screens/002.png", {}, {})};

    ScreenColumn column(item, 0);
    // The size hint taken before the picture is read must equal the hint after reading, so the
    // 16:10 space reserved up front does not jump.
    column.resize(column.sizeHint());
    const auto kept = column.sizeHint();
    settleBackgroundWork();
    EXPECT_EQ(column.sizeHint(), kept) << "the header's 16:10 held the place";
    const auto shown = column.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto accent = QColor(232, 98, 74).rgb();
    bool painted = false;
    // Scans for a pixel of exactly the accent colour written into 001.png.
    for (int y = 0; y < shown.height() && !painted; ++y)
        for (int x = 0; x < shown.width() && !painted; ++x)
            painted = shown.pixel(x, y) == accent;
    EXPECT_TRUE(painted) << "the picture is painted once read";

    // A file that is no picture leaves a 16:9 card, empty.
    column.showNext();
    settleBackgroundWork();
    // A 16:9 card is shorter than a 16:10 one of the same width (0.5625 against 0.625 of the
    // width), so the hint height drops.
    EXPECT_LT(column.sizeHint().height(), kept.height());
}

TEST(ScrollOffsetObserverTest, ReportsTheOffsetOfItsScrollArea) {
    QScrollArea area;
    auto* content = new QWidget;
    content->setFixedSize(200, 2000);
    area.resize(220, 300);
    QList<int> reports, second;

    // Outside a scroll area nothing is reported, until it is placed in one.
    auto* observed = new QWidget(content);
    // Created with the observed widget, which has no scroll area yet, so it is not attached and
    // reports nothing.
    auto* observer = new ScrollOffsetObserver(observed, [&](int offset) { reports << offset; });
    EXPECT_FALSE(observer->isAttached());
    EXPECT_TRUE(reports.isEmpty());
    area.setWidget(content);
    area.show();
    settleEvents();
    ASSERT_TRUE(observer->isAttached());
    // Attaching reports the current offset, 0, once.
    EXPECT_EQ(reports, QList<int>{0});

    area.verticalScrollBar()->setValue(150);
    EXPECT_EQ(reports, (QList<int>{0, 150}));
    // setOnChange replaces the callback, so later offsets reach only the new one.
    observer->setOnChange([&](int offset) { second << offset; });
    area.verticalScrollBar()->setValue(20);
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(second, QList<int>{20});

    delete observed; // the observer goes with the widget it was placed in
    area.verticalScrollBar()->setValue(90);
    EXPECT_EQ(second, QList<int>{20});
}

TEST(SpeakerNameTest, SavesOnlyOnConfirm) {
    // Speaker "me" already has a name; "them" has none.
    const QByteArray stored = R"({"segments":["me","them"],"names":{"me":"Zofia"}})";
    TestHome::writeFile("item/speakers.json", stored);
    const ItemFolder item{"item", TestHome::path() + "/item"};
    QWidget parent;
    AppState state;
    QSignalSpy told(&state, &AppState::speakersChanged);

    // The prompt opens under the given parent, prefilled with the suggested name.
    SpeakerName::ask(state, &parent, item, "them", "Ola");
    auto* prompt = parent.findChild<NamePrompt*>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->field()->text(), "Ola");
    // Open while the interface language changes, it speaks the new one.
    for (const bool polish : {false, true}) {
        chooseInterfaceLanguage(state, polish);
        EXPECT_EQ(
            prompt->windowTitle(), QString::fromUtf8(polish ? "Nazwa mówcy" : "Speaker name"));
        EXPECT_EQ(prompt->field()->placeholderText(),
            QString::fromUtf8(polish ? "np. Ksawery" : "e.g. Ksawery"));
    }
    // Rejecting leaves the file byte-for-byte as it was and emits nothing.
    prompt->reject();
    EXPECT_EQ(TestHome::readFile("item/speakers.json"), stored);
    EXPECT_TRUE(told.isEmpty());
    settleEvents();

    SpeakerName::ask(state, &parent, item, "them", QString());
    prompt = parent.findChild<NamePrompt*>();
    ASSERT_NE(prompt, nullptr);
    // The name is trimmed on accept. The new name is added next to the existing one, written to
    // speakers.json and announced once with the folder and the full speaker set.
    prompt->field()->setText("  Ola ");
    prompt->accept();
    const Speakers saved{{"me", "them"}, {{"me", "Zofia"}, {"them", "Ola"}}};
    EXPECT_EQ(Speakers::load(item.dir), saved);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0][0].value<ItemFolder>(), item);
    EXPECT_EQ(told[0][1].value<Speakers>(), saved);
}
