/*
 * Names the call applications among the sound server's recording streams. Each stream is matched
 * first by application id against one table, then by its application, binary or process name
 * against a second, lower-case table, and last against the phone processes and a test process
 * name. usingMic and allMicUsers keep only streams that take input now and list each process id
 * once. The *Now variants feed both with what PulseStreams reports at the moment of the call.
 */
#include "capture/call_apps.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace CallApps {
namespace {

// Browsers cannot be told apart from a call in a tab, so they all share this one tentative name.
const QString kBrowser = QStringLiteral("przeglądarka (Meet?)");
const QString kPhone = QStringLiteral("telefon");

// Application ids (as desktop and sandbox ids name applications) → display name.
const QHash<QString, QString>& byApplicationId() {
    static const QHash<QString, QString> ids{
        {QStringLiteral("com.apple.FaceTime"), QStringLiteral("FaceTime / telefon")},
        {QStringLiteral("com.apple.TelephonyUtilities"), kPhone},
        {QStringLiteral("com.microsoft.teams2"), QStringLiteral("Teams")},
        {QStringLiteral("com.microsoft.teams"), QStringLiteral("Teams")},
        {QStringLiteral("com.github.IsmaelMartinez.teams_for_linux"), QStringLiteral("Teams")},
        {QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom")},
        {QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom")},
        {QStringLiteral("net.whatsapp.WhatsApp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("desktop.WhatsApp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("Slack")},
        {QStringLiteral("com.slack.Slack"), QStringLiteral("Slack")},
        {QStringLiteral("com.hnc.Discord"), QStringLiteral("Discord")},
        {QStringLiteral("com.discordapp.Discord"), QStringLiteral("Discord")},
        {QStringLiteral("com.skype.skype"), QStringLiteral("Skype")},
        {QStringLiteral("com.skype.Client"), QStringLiteral("Skype")},
        {QStringLiteral("com.cisco.webexmeetingsapp"), QStringLiteral("Webex")},
        {QStringLiteral("Cisco-Systems.Spark"), QStringLiteral("Webex")},
        {QStringLiteral("ru.keepcoder.Telegram"), QStringLiteral("Telegram")},
        {QStringLiteral("org.telegram.desktop"), QStringLiteral("Telegram")},
        {QStringLiteral("org.whispersystems.signal-desktop"), QStringLiteral("Signal")},
        {QStringLiteral("org.signal.Signal"), QStringLiteral("Signal")},
        {QStringLiteral("com.google.Chrome"), kBrowser},
        {QStringLiteral("com.apple.Safari"), kBrowser},
        {QStringLiteral("company.thebrowser.Browser"), kBrowser},
        {QStringLiteral("org.mozilla.firefox"), kBrowser},
        {QStringLiteral("com.microsoft.edgemac"), kBrowser},
        {QStringLiteral("com.microsoft.Edge"), kBrowser},
        {QStringLiteral("com.brave.Browser"), kBrowser},
        {QStringLiteral("org.chromium.Chromium"), kBrowser},
    };
    return ids;
}

// Application, binary and process names, in lower case → display name.
const QHash<QString, QString>& byName() {
    static const QHash<QString, QString> names{
        {QStringLiteral("zoom"), QStringLiteral("Zoom")},
        {QStringLiteral("zoom.real"), QStringLiteral("Zoom")},
        {QStringLiteral("zoom voiceengine"), QStringLiteral("Zoom")},
        {QStringLiteral("teams"), QStringLiteral("Teams")},
        {QStringLiteral("teams-for-linux"), QStringLiteral("Teams")},
        {QStringLiteral("microsoft teams"), QStringLiteral("Teams")},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("whatsapp-for-linux"), QStringLiteral("WhatsApp")},
        {QStringLiteral("slack"), QStringLiteral("Slack")},
        {QStringLiteral("discord"), QStringLiteral("Discord")},
        {QStringLiteral("skype"), QStringLiteral("Skype")},
        {QStringLiteral("skypeforlinux"), QStringLiteral("Skype")},
        {QStringLiteral("webex"), QStringLiteral("Webex")},
        {QStringLiteral("ciscocollabhost"), QStringLiteral("Webex")},
        {QStringLiteral("telegram"), QStringLiteral("Telegram")},
        {QStringLiteral("telegram-desktop"), QStringLiteral("Telegram")},
        {QStringLiteral("signal"), QStringLiteral("Signal")},
        {QStringLiteral("signal-desktop"), QStringLiteral("Signal")},
        {QStringLiteral("chrome"), kBrowser},
        {QStringLiteral("google chrome"), kBrowser},
        {QStringLiteral("google-chrome"), kBrowser},
        {QStringLiteral("chromium"), kBrowser},
        {QStringLiteral("chromium-browser"), kBrowser},
        {QStringLiteral("firefox"), kBrowser},
        {QStringLiteral("firefox-esr"), kBrowser},
        {QStringLiteral("msedge"), kBrowser},
        {QStringLiteral("microsoft edge"), kBrowser},
        {QStringLiteral("brave"), kBrowser},
        {QStringLiteral("brave-browser"), kBrowser},
    };
    return names;
}

// Processes of the phone.
const QSet<QString>& phoneProcesses() {
    // Compared with the process name exactly as reported, letter case included.
    static const QSet<QString> names{
        QStringLiteral("gnome-calls"), QStringLiteral("plasmaphonedialer")};
    return names;
}

std::optional<QString> byIdOf(const QString& id) {
    if (id.isEmpty())
        return std::nullopt;
    const auto& ids = byApplicationId();
    if (const auto found = ids.constFind(id); found != ids.cend())
        return *found;
    // A helper process extends its application's id: "org.mozilla.firefox.Tab".
    for (auto entry = ids.cbegin(); entry != ids.cend(); ++entry) {
        // The dot is required, so an id that only shares a key's leading characters, such as a key
        // followed directly by more letters, does not match.
        if (id.startsWith(entry.key() + QLatin1Char('.')))
            return entry.value();
    }
    return std::nullopt;
}

bool takesInput(const PulseStreams::RecordingStream& stream) {
    // A stream without a process id is skipped, which lets usingMic and allMicUsers dereference
    // pid afterwards.
    return stream.pid && !stream.corked && !stream.fromMonitor;
}

} // namespace

std::optional<QString> displayName(const PulseStreams::RecordingStream& stream) {
    if (const auto byId = byIdOf(stream.applicationId))
        return byId;
    // The three names are tried in this order and the first known one wins; an empty name finds no
    // entry.
    for (const auto& name : {stream.applicationName, stream.binary, stream.processName}) {
        if (const auto found = byName().constFind(name.toLower()); found != byName().cend())
            return *found;
    }
    if (phoneProcesses().contains(stream.processName))
        return kPhone;
    // Read on every call, so the test process can be set while the program runs.
    const auto testProcess = qEnvironmentVariable("TWF_CALLTEST_PROC");
    if (!testProcess.isEmpty() && testProcess == stream.processName)
        return kPhone;
    return std::nullopt;
}

QStringList usingMic(const QList<PulseStreams::RecordingStream>& streams, qint64 ownPid) {
    QStringList calls;
    QSet<qint64> seen;
    for (const auto& stream : streams) {
        // Streams of this process, and further streams of a process already named, are skipped.
        if (!takesInput(stream) || *stream.pid == ownPid || seen.contains(*stream.pid))
            continue;
        if (const auto name = displayName(stream)) {
            // The process id is marked as seen only when a name is found, so a process whose first
            // stream is unknown can still be named by a later stream.
            seen.insert(*stream.pid);
            calls.append(*name);
        }
    }
    return calls;
}

QStringList allMicUsers(const QList<PulseStreams::RecordingStream>& streams) {
    QStringList users;
    QSet<qint64> seen;
    for (const auto& stream : streams) {
        if (!takesInput(stream) || seen.contains(*stream.pid))
            continue;
        seen.insert(*stream.pid);
        // For example, process 1234 with no name becomes "1234 ?".
        const auto name = stream.processName.isEmpty() ? QStringLiteral("?") : stream.processName;
        users.append(QStringLiteral("%1 %2").arg(*stream.pid).arg(name));
    }
    return users;
}

QStringList usingMicNow() {
    const auto streams = PulseStreams::recordingStreams();
    // No answer from the sound server gives an empty list, the same as no calls.
    return streams ? usingMic(*streams, QCoreApplication::applicationPid()) : QStringList();
}

QStringList allMicUsersNow() {
    const auto streams = PulseStreams::recordingStreams();
    return streams ? allMicUsers(*streams) : QStringList();
}

} // namespace CallApps
