/*
 * Holds the application-wide services around the main window: the updater, the phone link, the
 * mini recorder and the call prompt. The constructor creates the update and pairing prompts, and
 * the separate start methods bring each remaining service up when the caller chooses.
 * scheduleTestHooks runs the mixing test alone, or else schedules the state and view scenarios.
 */
#include "app/views/app_services.h"

#include <QApplication>

#include "app/test_hooks.h"
#include "app/views/test_hook_views.h"
#include "app/views/update_prompt.h"
#include "appstate/app_state.h"
#include "capture/call_detector.h"
#include "capture/views/call_prompt.h"
#include "capture/views/mini_recorder.h"
#include "mainwindow/main_window.h"
#include "phonelink/views/pairing_prompt.h"
#include "processing/account.h"

AppServices::AppServices(AppState& state, MainWindow& window, bool startUpdater)
    : m_state(state)
    , m_window(window)
    , m_updater(startUpdater) {
    // Both prompts are parented to the window, which owns and deletes them.
    new UpdatePrompt(m_updater, &m_window);
    new PairingPrompt(m_phoneLink, m_state, &m_window);
    QObject::connect(&m_phoneLink, &PhoneLink::attentionWanted, &m_window,
        [this] { QApplication::alert(&m_window); });
}

AppServices::~AppServices() = default;

bool AppServices::updaterStarts(const QStringList& arguments) {
    // The updater is off when started with --speakers or when TWF_SNAPSHOT is set.
    return !arguments.contains(QStringLiteral("--speakers"))
        && !qEnvironmentVariableIsSet("TWF_SNAPSHOT");
}

void AppServices::createMiniRecorder() {
    m_miniRecorder = std::make_unique<MiniRecorder>(m_state);
}

void AppServices::refreshAccount() {
    // The usage report counts the items, so it waits until they are loaded.
    if (!m_state.isLoading()) {
        // Reporting goes ahead at once when loading has already ended; otherwise it waits for one
        // loadFinished.
        Account::shared().refreshAndReport();
        return;
    }
    QObject::connect(
        &m_state, &AppState::loadFinished, &m_state, [] { Account::shared().refreshAndReport(); },
        Qt::SingleShotConnection);
}

void AppServices::startPhoneLink() {
    m_phoneLink.start(m_state);
}

void AppServices::startCallDetector() {
    CallDetector::shared().start(m_state);
    // The prompt is made after the detector starts; calling this again replaces, and so destroys,
    // the previous prompt.
    m_callPrompt = std::make_unique<CallPromptPanel>(CallDetector::shared());
}

void AppServices::scheduleTestHooks() {
    // The mixing test ends the process at once: nothing else may run beside it.
    if (TestHooks::runMixTest())
        return;
    TestHooks::schedule(m_state);
    TestHookViews::schedule(m_state);
}
