#pragma once

#include <QWidget>

class AppState;
class QLabel;
class QScrollArea;

// The sound level of the running recording as a row of bars under "Dźwięk na żywo": the
// newest level is the rightmost bar once `bars` levels have come in.
class LiveWaveform : public QWidget {
    Q_OBJECT
public:
    LiveWaveform(AppState& state, int bars, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& m_state;
    int m_bars;
};

// The screenshots taken during the running recording under "Zrzuty ekranu" with their count,
// or the hint how to take one.
class LiveScreens : public QWidget {
    Q_OBJECT
public:
    explicit LiveScreens(AppState& state, QWidget* parent = nullptr);

    // "1 zrzut", "3 zrzuty", "5 zrzutów"; "1 screenshot", "3 screenshots" in English.
    static QString countText(qsizetype count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_state;
    QLabel* m_count;
    QLabel* m_hint;
    QWidget* m_strip; // the row of thumbnails
    QScrollArea* m_stripArea; // scrolls the row sideways
};
