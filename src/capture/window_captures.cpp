// AppState: screenshots of the window in front during a recording, and pinned windows.
#include "appstate/app_state.h"

#include <cmath>

#include <QDir>
#include <QPointer>

#include "capture/recording_controller.h"
#include "capture/sounds.h"
#include "library/file_io.h"
#include "library/localization.h"

namespace {

// Every pinned window saves its single picture under this one name in its own folder.
const QString kPinScreen = QStringLiteral("screens/001.png");

// "screens/001.png", "screens/002.png", …, "screens/1000.png".
QString screenFile(int number) {
    // The number is padded to three digits: 7 gives "screens/007.png", while 1000 keeps all four
    // digits.
    return QStringLiteral("screens/%1.png").arg(number, 3, 10, QLatin1Char('0'));
}

// Copies the capture details into a Screenshot. The time t is left unset and is filled in later by
// addLiveScreen.
Screenshot screenshot(const QString& file, const CaptureInfo& info, const QString& source) {
    Screenshot shot;
    shot.file = file;
    shot.app = info.app;
    shot.window = info.window;
    shot.cursorX = info.cursorX;
    shot.cursorY = info.cursorY;
    shot.source = source;
    return shot;
}

} // namespace

// Shows the error only when window pictures are unavailable, and returns false so the caller
// stops.
bool AppState::windowPicturesAvailable() {
    if (m_recorder->windows.available())
        return true;
    showError(L(QStringLiteral("Zrzuty ekranu wymagają dostępu do ekranu w sesji X11. Zaloguj się "
                               "do sesji X11, a potem uruchom aplikację ponownie.")));
    return false;
}

void AppState::captureScreen() {
    // With no running recording or no item, there is nowhere to store a shot, so only the alert
    // plays.
    if (!recording.isRecording || !recording.item) {
        Sounds::play(Sound::alert);
        return;
    }
    if (!windowPicturesAvailable())
        return;
    const auto t = m_recorder->currentTime();
    // The file number and the time are taken at the keypress. The path goes into liveScreens
    // before the capture finishes, so the strip shows a spinner placeholder at once.
    const auto name = screenFile(m_recorder->nextScreenNumber());
    Sounds::play(Sound::tink);
    const auto folder = recording.item->folder;
    const auto path = folder.dir + u'/' + name;
    recording.liveScreens.append(path);
    announceItems(ItemsChange{}); // only the live screenshots

    m_recorder->windows.capture(path,
        [state = QPointer<AppState>(this), folder, name, t, path](std::optional<CaptureInfo> info) {
            if (state)
                state->addLiveScreen(folder, path,
                    info ? std::optional(screenshot(name, *info, QStringLiteral("live")))
                         : std::nullopt,
                    t);
        });
}

void AppState::addLiveScreen(
    const ItemFolder& folder, const QString& path, std::optional<Screenshot> shot, double t) {
    // A failed capture removes its placeholder path from the strip and announces the change.
    if (!shot) {
        recording.liveScreens.removeAll(path);
        announceItems(ItemsChange{}); // only the live screenshots
        return;
    }
    // The time is rounded to a tenth of a second: 12.34 becomes 12.3.
    shot->t = std::round(t * 10) / 10;
    // Read-modify-write, so an edit made meanwhile (a new title) survives; the record kept in
    // memory is written only while its file never came to be.
    const bool running = recording.item && recording.item->folder.dir == folder.dir;
    if (running)
        recording.item->meta.screens.append(*shot);
    if (auto meta = SessionMeta::load(folder.dir)) {
        meta->screens.append(*shot);
        (void)meta->save(folder.dir);
    } else if (running) {
        (void)recording.item->meta.save(folder.dir);
    }
    reloadSessions();
}

void AppState::pinFrontWindow() {
    if (!windowPicturesAvailable())
        return;
    const auto text = m_recorder->takeCopiedText();
    // The copied text and a new inbox folder are taken before the asynchronous capture starts, and
    // both are passed to finishPin.
    const auto folder = newItemDir(kInboxId, QDateTime::currentDateTime());
    Sounds::play(Sound::purr);
    m_recorder->windows.capture(folder.dir + u'/' + kPinScreen,
        [state = QPointer<AppState>(this), folder, text](std::optional<CaptureInfo> info) {
            if (state)
                state->finishPin(folder, text, info);
        });
}

void AppState::finishPin(const ItemFolder& folder, const std::optional<QString>& text,
    const std::optional<CaptureInfo>& info) {
    // If neither text nor a picture came back, the empty folder is removed and the alert plays.
    if (!text && !info) {
        QDir(folder.dir).removeRecursively();
        Sounds::play(Sound::alert);
        return;
    }
    // Empty text writes no file; only non-empty text is saved.
    if (text && !text->isEmpty())
        (void)FileIO::writeAtomically(folder.dir + QStringLiteral("/text.txt"), text->toUtf8());

    SessionMeta meta;
    meta.id = folder.id;
    meta.projectId = kInboxId;
    meta.projectName = L(QStringLiteral("Do przypisania"));
    meta.kind = QStringLiteral("pin");
    meta.startedAt = QDateTime::currentDateTimeUtc();
    meta.audioFile = QString();
    if (info)
        meta.screens = {screenshot(kPinScreen, *info, QStringLiteral("added"))};
    (void)meta.save(folder.dir);
    // Analysis runs unless autoAnalyze was explicitly set to false.
    process(folder, config.autoAnalyze.value_or(true));
}
