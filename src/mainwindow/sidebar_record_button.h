#pragma once

#include "look/hover_button.h"

class AppState;
class QSequentialAnimationGroup;

// The sidebar's full-width record button: starts a voice note into the inbox (the topic is
// suggested once it is processed) and, while a recording runs, shows its running time and
// stops it. The record circle breathes while a recording that started after the button
// appeared runs.
class SidebarRecordButton : public HoverButton {
    Q_OBJECT
public:
    explicit SidebarRecordButton(AppState& state, QWidget* parent = nullptr);

    // The text at the right: the running time while recording, else the shortcut.
    QString trailingText() const;
    QString caption() const;

    // What the button shows at its width: the caption and the trailing text. The shortcut gives
    // way to the caption: it shrinks, and when even then there is no room it is left out. While
    // recording, the running time stays and the caption shortens to "Zakończ" when it must.
    struct Texts {
        QString caption;
        QString trailing; // empty when left out
        int trailingSize = 0; // pixel size of the trailing text
    };
    Texts shownTexts() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followRecording();

    AppState& m_state;
    bool m_wasRecording;
    qreal m_pulse = 0; // 0 → 1 grows the circle by a tenth
    QSequentialAnimationGroup* m_breathing;
};
