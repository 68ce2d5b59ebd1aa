#include "app/views/app_services.h"

#include <QApplication>

#include "app/views/update_prompt.h"
#include "mainwindow/main_window.h"
#include "phonelink/views/pairing_prompt.h"
#include "processing/account.h"

AppServices::AppServices(AppState& state, MainWindow& window, bool startUpdater)
    : m_state(state)
    , m_window(window)
    , m_updater(startUpdater) {
    new UpdatePrompt(m_updater, &m_window);
    new PairingPrompt(m_phoneLink, &m_window);
    QObject::connect(&m_phoneLink, &PhoneLink::attentionWanted, &m_window,
        [this] { QApplication::alert(&m_window); });
}

bool AppServices::updaterStarts(const QStringList& arguments) {
    return !arguments.contains(QStringLiteral("--speakers"))
        && !qEnvironmentVariableIsSet("TWF_SNAPSHOT");
}

void AppServices::refreshAccount() {
    Account::shared().refreshAndReport();
}

void AppServices::startPhoneLink() {
    m_phoneLink.start(m_state);
}
