#pragma once

#include <optional>

#include <QPointer>
#include <QSet>
#include <QWidget>

#include "itempage/playback_backend.h"
#include "itempage/transcript_lines.h"
#include "library/session_item.h"
#include "library/speakers.h"

class AppState;
class AssignCard;
class AudioPlayerModel;
class InlineNoteField;
class PageTitle;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ScreenColumn;
class ScrollOffsetObserver;

// The page of one item: its editable title over the kind and date, its description, the
// assignment card while it waits in the inbox, the live recording view while it records, the
// player, and the main content (result, body, screenshots). The page lives as long as the
// navigation stays on its item; a reload of the item refreshes it in place and keeps the
// player, the fields being edited, the scroll position and the screenshot shown. Files and
// images dropped onto it go to AppState with the item as the target.
class ItemPage : public QWidget {
    Q_OBJECT
public:
    ItemPage(AppState& state, const QString& itemId,
        PlaybackBackendFactory backends = mediaPlayerBackend, QWidget* parent = nullptr);
    ~ItemPage() override;

    AudioPlayerModel& audio() { return *m_audio; }
    bool isPinned() const { return m_pinned; }
    double headerHeight() const { return m_headerHeight; }
    QScrollArea* scrollArea() const { return m_scroll; }
    PageTitle* title() const { return m_title; }
    InlineNoteField* noteField() const { return m_note; }
    AssignCard* assignCard() const { return m_assignCard; }
    // The description sheet while it is open.
    QWidget* noteSheet() const { return m_noteSheet; }

    void openNoteSheet();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void follow();
    void buildHeader();
    void refresh();
    void refreshAssignCard();
    void commitTitle(const QString& text);
    void showStoredTitle();
    QWidget* headerRest();
    void loadAudio();
    QWidget* playerBlock();
    QWidget* transcriptBlock();
    QWidget* changesColumn();
    QWidget* screenColumn();
    void onScroll(int offset);
    void placePinnedBar();
    void showZoom(const QString& path);
    void takeNoteRequest();

    AppState& m_state;
    QString m_itemId;
    std::optional<SessionItem> m_item;
    AudioPlayerModel* m_audio;
    QScrollArea* m_scroll;
    QWidget* m_frame; // the padded column inside the scroll area
    QVBoxLayout* m_column;
    // The header: title, date and description stay while the page lives.
    QWidget* m_header = nullptr;
    PageTitle* m_title = nullptr;
    QLabel* m_date = nullptr;
    InlineNoteField* m_note = nullptr;
    QVBoxLayout* m_assignSlot = nullptr;
    AssignCard* m_assignCard = nullptr;
    QVBoxLayout* m_restSlot = nullptr;
    QWidget* m_rest = nullptr;
    QWidget* m_sections = nullptr;
    QWidget* m_pinnedBar;
    QWidget* m_fade; // below the pinned bar
    QWidget* m_playerCard = nullptr; // the full player, in the page's flow
    QPointer<ScreenColumn> m_screenColumn;
    QPointer<QWidget> m_noteSheet;
    ScrollOffsetObserver* m_scrollObserver = nullptr;
    std::optional<TranscriptLines::Loaded> m_transcript; // the lines last read
    QSet<QString> m_expanded; // change requests folded out
    bool m_recordingShown = false;
    int m_screenIndex = 0;
    int m_offset = 0;
    bool m_pinned = false;
    bool m_shownBefore = false;
    double m_headerHeight = 400; // until the header is measured
};
