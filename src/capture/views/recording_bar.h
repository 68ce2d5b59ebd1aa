#pragma once

#include <QWidget>

class AppState;
class BarButton;
class QLabel;

// The bar across the main window while a recording runs: the pulsing dot, "Nagrywanie" with
// the elapsed time, what is being recorded, and the screenshot and stop buttons, with a line
// under it. It hides itself while nothing records.
class RecordingBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordingBar(AppState& state, QWidget* parent = nullptr);

    QString elapsedText() const;
    QString sourceText() const;
    BarButton* screenshotButton() const { return m_screenshot; }
    BarButton* stopButton() const { return m_stop; }

private:
    void refresh();

    AppState& m_state;
    QLabel* m_elapsed;
    QLabel* m_source;
    BarButton* m_screenshot;
    BarButton* m_stop;
};
