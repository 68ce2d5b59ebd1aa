#pragma once

#include <QObject>
#include <QPointer>

#include "look/window_drag_area.h"

class AppState;
class FloatingPanel;
class HoverButton;
class LevelMeterView;
class QLabel;

// The capsule of the mini recorder: the pulsing dot, the elapsed time, the level meter and the
// screenshot and stop buttons. Dragging its background moves the panel.
class MiniRecorderView : public WindowDragArea {
    Q_OBJECT
public:
    explicit MiniRecorderView(AppState& state, QWidget* parent = nullptr);

    QString elapsedText() const;
    LevelMeterView* levelMeter() const { return m_meter; }
    HoverButton* screenshotButton() const { return m_screenshot; }
    HoverButton* stopButton() const { return m_stop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_state;
    QLabel* m_elapsed;
    LevelMeterView* m_meter;
    HoverButton* m_screenshot;
    HoverButton* m_stop;
};

// The floating mini recorder: shown while a recording runs and the application is not the
// active one, so screenshots of other applications can be taken and the recording ended
// without switching back. It never activates the application. Placed once at the top centre
// of the screen; where the user drags it, it stays for the rest of the run.
class MiniRecorder : public QObject {
    Q_OBJECT
public:
    explicit MiniRecorder(AppState& state, QObject* parent = nullptr);
    ~MiniRecorder() override;

    FloatingPanel* panel() const;
    MiniRecorderView* view() const { return m_view; }

    // Shows the panel while recording in the background, hides it otherwise.
    void update(bool applicationActive);

private:
    AppState& m_state;
    MiniRecorderView* m_view;
    QPointer<FloatingPanel> m_panel;
};
