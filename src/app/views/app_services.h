#pragma once

#include <memory>

#include "app/launch.h"
#include "app/updater.h"
#include "phonelink/phone_link.h"

class AppState;
class CallPromptPanel;
class MainWindow;
class MiniRecorder;

// The long-lived services of the running application around its one state and window: the
// updater, the phone link, the call detector, the mini recorder and the prompts they show.
class AppServices : public LaunchSteps {
public:
    AppServices(AppState& state, MainWindow& window, bool startUpdater);
    ~AppServices() override;

    void createMiniRecorder() override;
    void refreshAccount() override;
    void startPhoneLink() override;
    void startCallDetector() override;
    void scheduleTestHooks() override;

    Updater& updater() { return m_updater; }

    // Whether the updater checks by itself: not for "--speakers" runs nor snapshot runs.
    static bool updaterStarts(const QStringList& arguments);

private:
    AppState& m_state;
    MainWindow& m_window;
    Updater m_updater;
    PhoneLink m_phoneLink;
    std::unique_ptr<MiniRecorder> m_miniRecorder;
    std::unique_ptr<CallPromptPanel> m_callPrompt;
};
