#pragma once

#include <functional>

#include <QWidget>

class AppState;
class QVBoxLayout;

// A sheet that shows a service's connect step until its account exists and the picker from
// then on, swapping in place whenever the account comes or goes.
class ConnectOrPick : public QWidget {
    Q_OBJECT
public:
    // The face on screen.
    QWidget* shown() const { return m_shown; }

protected:
    struct Faces {
        std::function<bool()> connected;
        std::function<QWidget*()> makeConnectStep;
        std::function<QWidget*()> makePicker;
    };

    ConnectOrPick(AppState& state, QWidget* parent);
    // Called by the subclass once everything its faces use exists.
    void start(Faces faces);

private:
    void showFace();

    Faces m_faces;
    QVBoxLayout* m_layout;
    QWidget* m_shown = nullptr;
    bool m_showsPicker = false;
};
