#pragma once

#include <chrono>
#include <optional>

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

// Asks whether a phone may pair. It takes the keyboard from the program the user is typing in,
// and its yes lets a device in, so only a click gives it: no key or shortcut presses "Zezwól",
// no button is the default, and Return, Enter and Space answer nothing. "Zezwól" takes a click
// only once the question has been on screen for a second. Escape refuses once the question has
// had the keyboard for a second, when pressed anew rather than held down from before, and so does
// the window manager's close (Alt+F4 is typed for another program as easily); a click on "Odrzuć"
// refuses at any time. A click into it counts as the user turning to the application only once it
// has been on screen for a second (see KeyboardLoan).
class PairingQuestion : public QDialog {
    Q_OBJECT
public:
    PairingQuestion(const QString& device, const QString& peerAddress, QWidget* parent);

    // How long the question is on screen before "Zezwól" takes a click, and has the keyboard
    // before Escape answers: long enough to see what is asked.
    static constexpr std::chrono::milliseconds hold{1000};

    // Whether Escape answers now: the question has had the keyboard for the hold.
    bool takesKeys() const;
    // Whether the question has been on screen for the hold: "Zezwól" takes a click.
    bool hasBeenSeen() const;
    // Its texts in the interface language as it is now.
    void showTexts();

    // For tests.
    QLabel* questionLabel() const { return m_question; }
    QPushButton* allowButton() const { return m_allow; }
    QPushButton* refuseButton() const { return m_refuse; }

    // Gives back the keyboard it took from another program (KeyboardLoan) as it leaves the screen.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Holds "Zezwól" back again whenever the question leaves the screen.
    void followExposure();
    // Whether the X input focus is still on the question: the toolkit counts it inactive also
    // while a keyboard grab holds the keys.
    bool stillHasInputFocus() const;
    // Whether the key went down anew rather than repeating while held.
    bool isPressedAnew(const QKeyEvent& event) const;

    QString m_asking; // the device and its address
    QLabel* m_question;
    QLabel* m_explanation;
    QPushButton* m_allow;
    QPushButton* m_refuse;
    QTimer m_onScreen; // from when the question is on screen until "Zezwól" takes a click
    std::optional<std::chrono::steady_clock::time_point> m_keyboardSince;
    struct KeyUp {
        int key;
        quint64 time;
    };
    std::optional<KeyUp> m_lastKeyUp;
};
