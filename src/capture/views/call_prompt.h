#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QWidget>

class BarButton;
class CallDetector;
class FloatingPanel;
class HoverIconButton;

// The offer to record a call: a phone badge, "Rozmowa — nagrywać?" over the call's name, and
// the record and dismiss buttons.
class CallPrompt : public QWidget {
    Q_OBJECT
public:
    CallPrompt(const QString& app, std::function<void()> record, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    QString subtitle() const;
    BarButton* recordButton() const { return m_record; }
    HoverIconButton* dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_subtitle;
    BarButton* m_record;
    HoverIconButton* m_dismiss;
};

// Shows the detector's offer in a floating panel at the top right of the screen while the
// detector has one, without taking the focus from the application in front.
class CallPromptPanel : public QObject {
    Q_OBJECT
public:
    explicit CallPromptPanel(CallDetector& detector, QObject* parent = nullptr);
    ~CallPromptPanel() override;

    // The panel on screen; null while no offer is shown.
    FloatingPanel* panel() const;
    CallPrompt* prompt() const;

private:
    void follow();

    CallDetector& m_detector;
    QPointer<FloatingPanel> m_panel;
};
