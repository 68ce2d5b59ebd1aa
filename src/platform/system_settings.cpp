/*
 * Builds and follows links to the desktop's sound input settings. soundInputUrl joins kScheme and
 * kSoundInput with a colon, so the parsed link's scheme is kScheme and its path is kSoundInput.
 * open follows only a link with exactly that scheme and path, and then hands over to
 * openSoundInput.
 */
#include "platform/system_settings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kScheme = QStringLiteral("vessamoor-settings");
const QString kSoundInput = QStringLiteral("sound-input");

} // namespace

namespace SystemSettings {

QString soundInputUrl() {
    return kScheme + u':' + kSoundInput;
}

bool isSettingsLink(const QUrl& url) {
    return url.scheme() == kScheme;
}

bool open(const QUrl& url) {
    return isSettingsLink(url) && url.path() == kSoundInput && openSoundInput();
}

bool openSoundInput() {
    const std::pair<const char*, QStringList> candidates[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
        {"systemsettings5", {QStringLiteral("kcm_pulseaudio")}},
        {"pavucontrol", {QStringLiteral("--tab=4")}},
        {"pavucontrol-qt", {QStringLiteral("--tab=4")}},
    };
    // Candidates are tried in order: one that is missing, or found but fails to start, falls
    // through to the next.
    for (const auto& [program, arguments] : candidates) {
        const auto path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, arguments))
            return true;
    }
    return false;
}

} // namespace SystemSettings
