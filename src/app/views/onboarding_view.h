#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "library/app_config.h"

class AppState;
class BarButton;
class GhostButton;
class HoverRow;
class ModelDownloader;
class QLabel;
class QStackedWidget;
class SymbolView;

// The first-run sheet: microphone access, whether the AI may analyse recordings, and how to
// record, in three steps; under every step a line about the one-time download of the
// transcription model. It shows what it is given and calls back; nothing more.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    enum Step { welcome = 0, aiChoice = 1, finish = 2 };

    // What the line under the steps tells about the model.
    struct ModelStatus {
        bool installed = false;
        bool running = false;
        double progress = 0; // 0…1
        std::optional<QString> error;
        qint64 size = 0; // bytes of the model being fetched
        bool operator==(const ModelStatus&) const = default;
    };
    struct Actions {
        // Each time the sheet comes on screen.
        std::function<void()> shown;
        // Asks for microphone access; the answer comes back on the GUI thread.
        std::function<void(std::function<void(bool granted)>)> requestMicrophone;
        // The default AI mode of topics, as chosen on the second step.
        std::function<void(AIMode)> chooseAIMode;
        std::function<void()> retryDownload;
        // The last step's button.
        std::function<void()> done;
    };

    OnboardingView(int step, Actions actions, QWidget* parent = nullptr);
    // Bound to the application: the configuration through `state`, the shared model download,
    // the sound server's inputs for microphone access. Starts the download when the sheet
    // comes on screen and the model is missing.
    static OnboardingView* over(AppState& state, ModelDownloader& model, int step,
        std::function<void()> done, QWidget* parent = nullptr);

    int step() const { return m_step; }
    bool micGranted() const { return m_micGranted; }
    void setMicGranted(bool granted);
    // The configuration's default AI mode; unset counts as on.
    void setAIMode(const std::optional<AIMode>& mode);
    // The option outlined as chosen.
    AIMode markedAIMode() const;
    void setModelStatus(const ModelStatus& status);

    // For tests: the controls and texts the state changes.
    QLabel* micGrantedLabel() const { return m_micGrantedLabel; }
    BarButton* nextButton() const { return m_next; }
    BarButton* allowMicButton() const { return m_allowMic; }
    GhostButton* skipButton() const { return m_skip; }
    HoverRow* aiOnRow() const { return m_aiOn; }
    HoverRow* aiOffRow() const { return m_aiOff; }
    BarButton* startButton() const { return m_start; }
    QLabel* statusText() const { return m_statusText; }
    GhostButton* retryButton() const { return m_retry; }
    QWidget* progressLine() const { return m_progressLine; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildWelcome();
    QWidget* buildAIChoice();
    QWidget* buildFinish();
    QWidget* buildModelStatus();
    void setStep(int step);

    int m_step;
    bool m_micGranted = false;
    Actions m_actions;

    QWidget* m_indicator;
    QStackedWidget* m_steps;
    QWidget* m_micGrantedRow;
    QLabel* m_micGrantedLabel;
    BarButton* m_next;
    BarButton* m_allowMic;
    GhostButton* m_skip;
    HoverRow* m_aiOn;
    HoverRow* m_aiOff;
    BarButton* m_start;

    SymbolView* m_readyIcon;
    SymbolView* m_errorIcon;
    QLabel* m_statusText;
    GhostButton* m_retry;
    QWidget* m_progressLine;
};
