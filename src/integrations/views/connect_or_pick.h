#pragma once

#include <functional>

#include <QWidget>

class AppState;
class QVBoxLayout;

// A sheet that shows a service's connect step until its account exists and the picker from
// then on, swapping in place whenever the account comes or goes. A change of the interface
// language builds the face on screen again, keeping what the user typed into its fields.
class ConnectOrPick : public QWidget {
    Q_OBJECT
public:
    // The face on screen.
    QWidget* shown() const { return m_shown; }

protected:
    struct Faces {
        std::function<bool()> connected;
        // `again` when the face is built in place of itself, for a new language: what it shows
        // (a sign-in under way, the picker's ticks) goes on rather than starting afresh.
        std::function<QWidget*(bool again)> makeConnectStep;
        std::function<QWidget*(bool again)> makePicker;
    };

    ConnectOrPick(AppState& state, QWidget* parent);
    // Called by the subclass once everything its faces use exists.
    void start(Faces faces);

private:
    void showFace(bool again = false);

    Faces m_faces;
    QVBoxLayout* m_layout;
    QWidget* m_shown = nullptr;
    bool m_showsPicker = false;
};
