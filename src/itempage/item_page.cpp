/*
 * Shows one item as a scrolling page whose column is at most 1168 points wide. The header is built
 * once; refresh updates it in place, so focus and typed text survive. Everything below it is
 * rebuilt from each fresh item. follow() turns each itemsChanged into a refresh only when the
 * stored item differs. The scroll offset and header height decide whether a compact player bar
 * with a fade floats over the top. The transcript is read off the GUI thread on the first build,
 * then reused while its version holds. Note-editing requests open a sheet only after the page has
 * been shown once.
 */
#include "itempage/item_page.h"

#include <utility>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "appstate/app_state.h"
#include "appstate/language_changes.h"
#include "capture/views/live_recording.h"
#include "itempage/actions_row.h"
#include "itempage/assign_card.h"
#include "itempage/audio_player_model.h"
#include "itempage/changes_column.h"
#include "itempage/item_page_values.h"
#include "itempage/main_content.h"
#include "itempage/note_field.h"
#include "itempage/player_row.h"
#include "itempage/screen_column.h"
#include "itempage/scroll_offset_observer.h"
#include "itempage/transcript_lines.h"
#include "itempage/transcript_section.h"
#include "itempage/zoom_sheet.h"
#include "library/background_pool.h"
#include "library/localization.h"
#include "library/paths.h"
#include "library/when_finished.h"
#include "look/plain_text.h"
#include "look/sheet_frame.h"
#include "look/theme.h"
#include "mainwindow/page_title.h"

namespace {

// Side, top and bottom padding of the column, the fade's height below the pinned bar, and the gap
// after the main content when the item has extra content.
constexpr int kSide = 64;
constexpr int kTop = 44;
constexpr int kBottom = 90;
constexpr int kMaxWidth = 1168;
constexpr int kFade = 28;
constexpr int kBelowMainContent = 40;

// Fills the widget's background with the page colour rather than leaving it transparent.
void fillWithPage(QWidget* widget) {
    widget->setAutoFillBackground(true);
    auto palette = widget->palette();
    palette.setColor(QPalette::Window, Theme::page());
    widget->setPalette(palette);
}

// Hides what scrolls under the pinned player: the page colour fading out downwards.
class Fade : public QWidget {
public:
    // Ignores mouse events, so clicks over the fade still reach the content scrolling beneath it.
    explicit Fade(QWidget* parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Theme::page());
        gradient.setColorAt(1, Theme::withOpacity(Theme::page(), 0));
        painter.fillRect(rect(), gradient);
    }
};

// The padded column of the page, at most 1168 points wide, on the left of the scroll area.
class PageColumn : public QWidget {
public:
    // Placed with stretch 1 beside a zero stretch, so the column grows up to 1168 points and any
    // extra width goes to its right.
    PageColumn() { setMaximumWidth(kMaxWidth); }
};

// The column and header use zero spacing, so each gap above a widget comes from a holder with a
// top margin.
QWidget* spaced(QWidget* widget, int above) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, above, 0, 0);
    layout->addWidget(widget);
    return holder;
}

} // namespace

// m_pinnedBar and m_fade are children of the page itself, not of the scroll area, so they float
// above the scrolled content.
ItemPage::ItemPage(
    AppState& state, const QString& itemId, PlaybackBackendFactory backends, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_itemId(itemId)
    , m_audio(new AudioPlayerModel(std::move(backends), this))
    , m_scroll(new QScrollArea)
    , m_frame(new PageColumn)
    , m_column(new QVBoxLayout(m_frame))
    , m_pinnedBar(new QWidget(this))
    , m_fade(new Fade(this)) {
    fillWithPage(this);
    setAcceptDrops(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    fillWithPage(canvas);
    auto* row = new QHBoxLayout(canvas);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_frame, 1);
    row->addStretch(0);
    m_column->setContentsMargins(kSide, kTop, kSide, kBottom);
    m_column->setSpacing(0);
    m_scroll->setWidget(canvas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // The pinned player: the compact row on the page colour, with the fade below it.
    fillWithPage(m_pinnedBar);
    auto* pinnedRow = new QVBoxLayout(m_pinnedBar);
    pinnedRow->setContentsMargins(0, 10, 0, 10);
    // The compact row and the full card are both views on the same AudioPlayerModel, so playback
    // continues when one takes over from the other.
    pinnedRow->addWidget(new PlayerRow(*m_audio, true));
    m_pinnedBar->hide();
    m_fade->hide();

    m_scrollObserver = new ScrollOffsetObserver(m_frame, [this](int offset) { onScroll(offset); });

    connect(&m_state, &AppState::itemsChanged, this, &ItemPage::follow);
    // Only a flip of the recording state against what the page last showed triggers a rebuild.
    connect(&m_state, &AppState::recordingChanged, this, [this] {
        if (m_state.recording.isRecording != m_recordingShown)
            refresh();
    });
    connect(&m_state, &AppState::editingChanged, this, &ItemPage::takeNoteRequest);
    // Pairs with the check on finishing in loadAudio: once the recording is stored, the audio is
    // opened for this item.
    connect(&m_state, &AppState::noteRecorded, this, [this](const ItemFolder& folder) {
        if (m_item && folder.id == m_itemId && ItemPageValues::hasAudio(*m_item))
            loadAudio();
    });
    // Leaving the title hands on what was typed there; reloads meanwhile kept the user's text.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Acts only when focus moves from inside the title to somewhere outside it.
        if (!m_title || !m_title->isAncestorOf(old) || m_title->isAncestorOf(now))
            return;
        // Text that differs from the shown title is committed; otherwise the stored title is put
        // back.
        if (m_title->value() != m_title->text())
            commitTitle(m_title->value());
        else
            showStoredTitle();
    });
    // The first build goes through follow, as later reloads do.
    follow();
}

ItemPage::~ItemPage() {
    // The fields below save what was typed as they go; the page no longer follows the item.
    disconnect(&m_state, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    // Stops playback so the model does not keep playing for a page that is gone.
    m_audio->stop();
}

// A missing item or an unchanged one leaves the page as it is; only a different stored item
// triggers a rebuild.
void ItemPage::follow() {
    auto item = m_state.item(m_itemId);
    if (!item || item == m_item)
        return;
    m_item = std::move(item);
    refresh();
}

// Built once per page. refresh fills it in and swaps only the widgets in its two slots. The event
// filter reports the header's height, which decides pinning.
void ItemPage::buildHeader() {
    const auto& item = *m_item;
    m_header = new QWidget;
    m_header->installEventFilter(this);
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    m_title = new PageTitle(ItemPageValues::kicker(item), item.title(), true,
        [this](const QString& text) { commitTitle(text); });
    header->addWidget(m_title);
    m_date = plainLabel({}, Theme::text(17), Theme::inkSoft(), true);
    header->addWidget(spaced(m_date, 10));
    m_note = new InlineNoteField(m_state, item);
    header->addWidget(spaced(m_note, 8));
    m_assignSlot = new QVBoxLayout;
    m_assignSlot->setContentsMargins(0, 0, 0, 0);
    header->addLayout(m_assignSlot);
    m_restSlot = new QVBoxLayout;
    m_restSlot->setContentsMargins(0, 0, 0, 0);
    header->addLayout(m_restSlot);
    m_column->addWidget(m_header);
}

void ItemPage::refresh() {
    if (!m_item)
        return;
    const auto& item = *m_item;
    // Recorded so the recordingChanged handler can tell a real change of state.
    m_recordingShown = m_state.recording.isRecording;
    if (!m_header)
        buildHeader();
    // A title being edited keeps the user's text.
    if (!m_title->isAncestorOf(QApplication::focusWidget()))
        m_title->setText(item.title());
    auto dateLine = ItemPageValues::longDate(item, UILang::isPolish());
    if (const auto folder = ItemPageValues::folderNote(item); !folder.isEmpty())
        dateLine += QStringLiteral("  ·  ") + folder;
    m_date->setText(dateLine);
    m_note->setItem(item);
    refreshAssignCard();

    // Everything else is rebuilt from the fresh item; the old widgets go once the event that
    // led here (perhaps a click on one of them) is over.
    if (m_rest) {
        m_restSlot->removeWidget(m_rest);
        m_rest->hide();
        m_rest->deleteLater();
    }
    // The rest of the header is rebuilt on every refresh.
    m_rest = headerRest();
    m_restSlot->addWidget(m_rest);
    if (m_sections) {
        m_column->removeWidget(m_sections);
        m_sections->hide();
        m_sections->deleteLater();
    }
    m_sections = new QWidget;
    // Cleared before the rebuild because playerBlock sets it only when the item has audio;
    // otherwise onScroll would reach a card that is being deleted.
    m_playerCard = nullptr;
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    if (ItemPageValues::hasAudio(item))
        sections->addWidget(playerBlock());
    sections->addWidget(mainContent(item,
        {.changes = [this] { return changesColumn(); },
            .screens = [this] { return screenColumn(); }}));
    if (ItemPageValues::hasExtraContent(item))
        sections->addSpacing(kBelowMainContent);
    if (auto* transcript = transcriptBlock())
        sections->addWidget(transcript);
    sections->addStretch();
    m_column->addWidget(m_sections, 1);
    // Re-evaluates pinning against the new content at the kept offset.
    onScroll(m_offset);
}

// Works on the stored item at the moment of commit, not on the copy the page holds.
void ItemPage::commitTitle(const QString& text) {
    if (const auto current = m_state.item(m_itemId))
        m_state.setTitle(text.trimmed(), *current);
    // An emptied title shows the fallback it now has, not the field's placeholder.
    showStoredTitle();
}

void ItemPage::showStoredTitle() {
    if (const auto current = m_state.item(m_itemId))
        m_title->setText(current->title());
}

// Shown only for items in the inbox that are not recording. The slot's 22-point top margin exists
// only while the card does, so no gap is left without it.
void ItemPage::refreshAssignCard() {
    const auto& item = *m_item;
    const bool shown = item.meta.projectId == kInboxId && item.status != SessionStatus::recording;
    if (!shown) {
        if (m_assignCard) {
            m_assignSlot->removeWidget(m_assignCard);
            m_assignSlot->setContentsMargins(0, 0, 0, 0);
            m_assignCard->hide();
            m_assignCard->deleteLater();
            m_assignCard = nullptr;
        }
        return;
    }
    if (m_assignCard) {
        m_assignCard->setItem(item);
        return;
    }
    m_assignCard = new AssignCard(m_state, item, false);
    m_assignSlot->setContentsMargins(0, 22, 0, 0);
    m_assignSlot->addWidget(m_assignCard);
}

// A live waveform and screens while this item is the one recording. The actions row sits here only
// when there is no audio; otherwise playerBlock places it under the player.
QWidget* ItemPage::headerRest() {
    const auto& item = *m_item;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (item.status == SessionStatus::recording && m_state.recording.isRecording) {
        column->addWidget(spaced(new LiveWaveform(m_state, 64), 22));
        column->addWidget(spaced(new LiveScreens(m_state), 22));
    } else if (!ItemPageValues::hasAudio(item)) {
        column->addWidget(spaced(new ActionsRow(m_state, item, this), 20));
    }
    return block;
}

void ItemPage::loadAudio() {
    const auto& item = *m_item;
    // A recording just stopped is opened once its file is complete (noteRecorded): opened
    // while being written it would play nothing.
    if (m_state.recording.finishing.contains(item.id))
        return;
    // When the audio file does not resolve inside the item's folder, nothing is loaded. The
    // waveform is looked for beside it in the item's folder.
    if (const auto audio = Paths::resolveInItem(item.dir, item.meta.audioFile))
        m_audio->load(*audio, QDir(item.dir).filePath(QStringLiteral("waveform.json")));
}

// Also loads the audio, so each rebuild with audio points the shared model at the item's file.
QWidget* ItemPage::playerBlock() {
    const auto& item = *m_item;
    loadAudio();
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 22, 0, 8);
    column->setSpacing(8);
    m_playerCard = new AudioPlayerView(*m_audio);
    // While pinned the compact row stands in for the card, which keeps its place.
    auto policy = m_playerCard->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_playerCard->setSizePolicy(policy);
    // Shown only once in the block: a widget without a parent would show as a window.
    column->addWidget(m_playerCard);
    m_playerCard->setVisible(!m_pinned);
    column->addWidget(new ActionsRow(m_state, item, this));
    return block;
}

// The first build with a transcript file returns an empty slot and fills it when the background
// read ends. Later builds return the section directly.
QWidget* ItemPage::transcriptBlock() {
    const auto& item = *m_item;
    const auto version = TranscriptLines::version(item);
    if (version.exists && !m_transcript) {
        // The page's first build reads the file off the GUI thread; the section follows the rest.
        auto* slot = new QWidget;
        auto* layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        whenFinished(
            QtConcurrent::run(BackgroundPool::instance(), TranscriptLines::loadWithVersion, item),
            slot, [this, layout](const TranscriptLines::Loaded& loaded) {
                // Kept with its version, so later rebuilds can skip reading the file.
                m_transcript = loaded;
                // make may return null; the slot then stays empty.
                if (auto* section
                    = TranscriptSection::make(m_state, *m_audio, *m_item, loaded.lines, this))
                    layout->addWidget(section);
            });
        return slot;
    }
    // A long call's transcript has thousands of lines: a rebuild reads the file again only when
    // it has changed, and then at once, so that the transcript never leaves the page meanwhile.
    // Lines that come from the item itself are taken afresh.
    if (!version.exists || m_transcript->version != version)
        m_transcript = TranscriptLines::loadWithVersion(item);
    return TranscriptSection::make(m_state, *m_audio, item, m_transcript->lines, this);
}

// The expanded set is kept on the page, so a rebuilt column opens the same entries.
QWidget* ItemPage::changesColumn() {
    auto* column = new ChangesColumn(*m_item, m_expanded);
    connect(column, &ChangesColumn::doneToggled, this, [this](const QString& requestId) {
        // The tick shows once the reloaded item carries it, that is once it is stored.
        if (const auto current = m_state.item(m_itemId))
            m_state.toggleDone(requestId, *current);
    });
    connect(column, &ChangesColumn::expandedChanged, this,
        [this](const QSet<QString>& expanded) { m_expanded = expanded; });
    // Forwarded to the current screen column, when there is one, and remembered for the next
    // build.
    connect(column, &ChangesColumn::screenRequested, this, [this](int index) {
        m_screenIndex = index;
        if (m_screenColumn)
            m_screenColumn->setIndex(index);
    });
    return column;
}

// The column is remembered so that requests from the changes column can move it.
QWidget* ItemPage::screenColumn() {
    auto* column = new ScreenColumn(*m_item, m_screenIndex);
    m_screenColumn = column;
    connect(
        column, &ScreenColumn::indexChanged, this, [this](int index) { m_screenIndex = index; });
    connect(column, &ScreenColumn::zoomRequested, this, &ItemPage::showZoom);
    return column;
}

// Each header resize updates the height used for pinning and re-checks it at the current offset.
bool ItemPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::Resize) {
        m_headerHeight = m_header->height();
        onScroll(m_offset);
    }
    return QWidget::eventFilter(watched, event);
}

// Returns early when the pinned state is unchanged, so visibility and geometry are touched only on
// a flip.
void ItemPage::onScroll(int offset) {
    m_offset = offset;
    const bool pinned = m_item
        && ItemPageValues::pinsPlayer(ItemPageValues::hasAudio(*m_item), m_headerHeight, offset);
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    m_pinnedBar->setVisible(pinned);
    m_fade->setVisible(pinned);
    if (m_playerCard)
        m_playerCard->setVisible(!pinned);
    placePinnedBar();
}

void ItemPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePinnedBar();
}

// The bar lines up with the column's inner edge: with the frame at x 0 and 1168 wide, it starts at
// 64 and is 1040 wide, and the fade lies just below it, 28 tall. Both are raised above the scroll
// area.
void ItemPage::placePinnedBar() {
    const auto left = m_frame->mapTo(this, QPoint(kSide, 0)).x();
    const int width = std::max(m_frame->width() - 2 * kSide, 0);
    const int height = m_pinnedBar->sizeHint().height();
    m_pinnedBar->setGeometry(left, 0, width, height);
    m_fade->setGeometry(left, height, width, kFade);
    m_pinnedBar->raise();
    m_fade->raise();
}

// The same test as dropEvent, so only drops that would be handled show as acceptable.
void ItemPage::dragEnterEvent(QDragEnterEvent* event) {
    if (m_item && event->mimeData() && ItemPageValues::acceptsDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Repeated on every move, since each move can also refuse the drag.
void ItemPage::dragMoveEvent(QDragMoveEvent* event) {
    if (m_item && event->mimeData() && ItemPageValues::acceptsDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Checks again against the stored item. A non-null source tells handleDrop that the drag started
// inside this application.
void ItemPage::dropEvent(QDropEvent* event) {
    const auto* data = event->mimeData();
    const auto current = m_state.item(m_itemId);
    if (!current || !data || !ItemPageValues::acceptsDrop(*data)) {
        event->ignore();
        return;
    }
    if (m_state.handleDrop(*data, event->source() != nullptr, current->meta.projectId,
            current->meta.groupId, current))
        event->acceptProposedAction();
    else
        event->ignore();
}

// std::exchange returns the old value, so only the first show schedules the check, and the
// zero-delay timer runs it after the show has completed.
void ItemPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A request made together with the navigation that built this page opens its sheet over
    // the page, once the page is there.
    if (!std::exchange(m_shownBefore, true))
        QTimer::singleShot(0, this, &ItemPage::takeNoteRequest);
}

void ItemPage::takeNoteRequest() {
    // Until the page is first shown, the sheet would open over the page it replaces.
    if (!m_shownBefore || m_state.editing.noteFor != m_itemId || !m_item)
        return;
    // Reports the request as taken before the sheet opens.
    m_state.noteEditorOpened();
    openNoteSheet();
}

void ItemPage::openNoteSheet() {
    // Guards against a second sheet while one is open. WA_DeleteOnClose deletes the dialog when it
    // closes.
    if (m_noteSheet || !m_item)
        return;
    auto* sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedWidth(520);
    SheetFrame::apply(*sheet);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* title = plainLabel(QString(), Theme::display(18, Theme::Weight::bold), Theme::ink());
    column->addWidget(title);
    auto* field = new NoteField(m_state, *m_item);
    column->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* done = new QPushButton;
    done->setDefault(true);
    connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    row->addWidget(done);
    column->addLayout(row);
    // Run once now and again whenever the language changes, so the sheet's texts follow it.
    const auto texts = [sheet, title, done] {
        sheet->setWindowTitle(L("Opis"));
        title->setText(L("Opis"));
        done->setText(L("Gotowe"));
    };
    texts();
    LanguageChanges::follow(m_state, sheet, texts);
    // The field follows descriptions stored meanwhile, like the one under the title.
    connect(&m_state, &AppState::itemsChanged, field, [this, field] {
        if (const auto current = m_state.item(m_itemId))
            field->setItem(*current);
    });
    m_noteSheet = sheet;
    // open() shows the window-modal sheet without blocking; focus is then moved to the end of the
    // note.
    sheet->open();
    field->focusAtEnd();
}

// Each zoom request opens its own sheet, deleted when it closes.
void ItemPage::showZoom(const QString& path) {
    auto* sheet = new ZoomSheet(m_state, path, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}
