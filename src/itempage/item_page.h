#pragma once

#include <optional>

#include <QWidget>

#include "itempage/playback_backend.h"
#include "library/session_item.h"

class AppState;
class AudioPlayerModel;
class ItemTitle;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ScrollOffsetObserver;

// The page of one item: its editable title over the kind and date, the live recording view
// while it records, the player, and the main content (result, body, screenshots). The page
// lives as long as the navigation stays on its item; a reload of the item rebuilds its
// sections in place and keeps the player, the scroll position and the screenshot shown.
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void rebuild();
    QWidget* headerBlock();
    QWidget* playerBlock();
    QWidget* screenColumn();
    void onScroll(int offset);
    void placePinnedBar();
    void showZoom(const QString& path);

    AppState& m_state;
    QString m_itemId;
    std::optional<SessionItem> m_item;
    AudioPlayerModel* m_audio;
    QScrollArea* m_scroll;
    QWidget* m_frame; // the padded column inside the scroll area
    QVBoxLayout* m_column;
    ItemTitle* m_title = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_sections = nullptr;
    QWidget* m_pinnedBar;
    QWidget* m_fade; // below the pinned bar
    QWidget* m_playerCard = nullptr; // the full player, in the page's flow
    ScrollOffsetObserver* m_scrollObserver = nullptr;
    bool m_recordingShown = false;
    int m_screenIndex = 0;
    int m_offset = 0;
    bool m_pinned = false;
    double m_headerHeight = 400; // until the header is measured
};
