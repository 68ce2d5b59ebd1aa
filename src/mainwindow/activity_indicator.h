#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>

class AppState;
class ActivityPopover;
class QVariantAnimation;

// The pill that says whether background work runs: a breathing coral dot with the job (or the
// number of jobs) while busy, else a grey dot with how many items wait for analysis. A click
// opens the list of jobs and waiting items; choosing one goes to its page.
class ActivityIndicator : public QAbstractButton {
    Q_OBJECT
public:
    explicit ActivityIndicator(AppState& state, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    // The open popover, or null.
    ActivityPopover* popover() const { return m_popover; }
    // Opens the popover below the pill, or closes it when open.
    void togglePopover();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_state;
    bool m_busy = false;
    QVariantAnimation* m_breath;
    QPointer<ActivityPopover> m_popover;
};

// The list below the pill: running jobs, items waiting for "Analizuj" and a closing note. It
// follows the state while open.
class ActivityPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 360;
    static constexpr int readyShown = 8;

    // Opens below the pill and stays beside it as its rows come and go.
    ActivityPopover(AppState& state, QWidget& pill);

    // The shown lines, top to bottom, for tests: texts, "---" for the divider.
    QStringList lines() const;
    // Clicks the row that shows `text`; false when there is none.
    bool clickRow(const QString& text);

private:
    void rebuild();

    AppState& m_state;
    QWidget* m_rows; // inside the scrolling area
};
