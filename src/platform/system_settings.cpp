#include "platform/system_settings.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr auto kScheme = "vessamoor-settings";

// Receives the settings links that QDesktopServices::openUrl is given.
class SettingsLinks : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) {
        if (url.path() == QLatin1String("sound-input"))
            SystemSettings::openSoundInput();
    }
};

} // namespace

namespace SystemSettings {

QString soundInputUrl() {
    static SettingsLinks* links = [] {
        auto* handler = new SettingsLinks;
        QDesktopServices::setUrlHandler(QString::fromLatin1(kScheme), handler, "open");
        return handler;
    }();
    Q_UNUSED(links);
    return QString::fromLatin1(kScheme) + QStringLiteral(":sound-input");
}

bool openSoundInput() {
    const std::pair<const char*, QStringList> candidates[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
        {"systemsettings5", {QStringLiteral("kcm_pulseaudio")}},
        {"pavucontrol", {QStringLiteral("--tab=4")}},
        {"pavucontrol-qt", {QStringLiteral("--tab=4")}},
    };
    for (const auto& [program, arguments] : candidates) {
        const auto path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, arguments))
            return true;
    }
    return false;
}

} // namespace SystemSettings

#include "system_settings.moc"
