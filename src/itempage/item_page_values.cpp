/*
 * Pure helpers that turn a SessionItem into what the item page shows and decides: whether it has
 * playable audio, its caption, date line and folder note, whether content follows the header,
 * whether a drop is taken, when the player pins, and which screenshot is shown with its path,
 * caption and source. None keeps state beyond a static caption table and prefix; each reads only
 * its arguments. The screenshot helpers share namesScreen, so a change request's reference picks
 * out a screenshot the same way for its caption and for requestScreen.
 */
#include "itempage/item_page_values.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMimeData>
#include <QUrl>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "library/paths.h"

namespace ItemPageValues {

bool hasAudio(const SessionItem& item) {
    // Only note and import kinds carry audio for the player, and not while the item's status is
    // still recording.
    return (item.meta.kind == u"note" || item.meta.kind == u"import")
        && !item.meta.audioFile.isEmpty() && item.status != SessionStatus::recording;
}

QString kicker(const SessionItem& item) {
    static const QMap<QString, QString> captions{
        {QStringLiteral("note"), QStringLiteral("Notatka głosowa")},
        {QStringLiteral("import"), QStringLiteral("Nagranie rozmowy")},
        {QStringLiteral("email"), QStringLiteral("Mail")},
        {QStringLiteral("pin"), QStringLiteral("Przypięte z ekranu")},
        {QStringLiteral("image"), QStringLiteral("Zrzut ekranu")},
        {QStringLiteral("file"), QStringLiteral("Plik")},
        {QStringLiteral("text"), QStringLiteral("Tekst")},
    };
    // A kind missing from the table, including an empty one, falls back to the generic caption,
    // which also goes through L.
    return L(captions.value(item.meta.kind, QStringLiteral("Materiał")));
}

QString durationText(double seconds, bool polish) {
    // Counted as the player counts its time, so the page never says "14 seconds" beside 0:13.
    const auto n = AppState::wholeSeconds(seconds);
    // Example: 3900 seconds gives 3900 / 3600 = 1 and (3900 % 3600) / 60 = 5, so "1 h 5 min"; 125
    // gives "2 min", dropping the last 5 seconds; below a minute Localization::counted picks the
    // noun form for n.
    if (n >= 3600)
        return QStringLiteral("%1 h %2 min").arg(n / 3600).arg((n % 3600) / 60);
    if (n >= 60)
        return QStringLiteral("%1 min").arg(n / 60);
    return Localization::counted(QStringLiteral("{} sekund"), n, {QString::number(n)}, polish);
}

QString longDate(const SessionItem& item, bool polish) {
    auto text = UILang::locale(polish).toString(
        item.meta.startedAt.toLocalTime(), QStringLiteral("d MMMM yyyy · HH:mm"));
    // The length is appended only when it is known, finite (not NaN or infinite) and the recording
    // has ended.
    if (item.meta.duration && std::isfinite(*item.meta.duration)
        && item.status != SessionStatus::recording)
        text += QStringLiteral("  ·  ") + durationText(*item.meta.duration, polish);
    return text;
}

QString folderNote(const SessionItem& item) {
    // Empty unless listedByFolder holds; the name shown is the last component of the item's
    // directory.
    if (!item.listedByFolder())
        return {};
    return L(QStringLiteral("folder „{}”"), {QFileInfo(item.dir).fileName()});
}

bool hasExtraContent(const SessionItem& item) {
    return item.result.has_value() || !item.meta.screens.isEmpty() || item.bodyText().has_value();
}

bool acceptsDrop(const QMimeData& data) {
    // Any image payload is taken; otherwise a single local-file URL among the URLs is enough, so
    // remote URLs alone are refused.
    if (data.hasImage())
        return true;
    const auto urls = data.urls();
    return std::any_of(
        urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool pinsPlayer(bool hasAudio, double headerHeight, double scrollOffset) {
    // Example: with a 400-point header the player pins from an offset of 413, not at 412; without
    // audio it never pins.
    return hasAudio && headerHeight + 12 < scrollOffset;
}

std::optional<int> screenIndex(const SessionItem& item, int requested) {
    const auto count = int(item.meta.screens.size());
    if (count == 0)
        return std::nullopt;
    // Example: with 3 screenshots a request for 5 gives 2 and -1 gives 0.
    return std::clamp(requested, 0, count - 1);
}

std::optional<QString> screenPath(const SessionItem& item, const Screenshot& shot) {
    static const auto prefix = QStringLiteral("screens/");
    // A leading "screens/" is dropped once, so "screens/a.png" and "a.png" name the same file
    // inside the folder.
    const auto name = shot.file.startsWith(prefix) ? shot.file.mid(prefix.size()) : shot.file;
    // Resolved inside the screens folder, so a name from session.json can never show a file
    // from elsewhere in the item or outside it.
    return Paths::resolveInItem(QDir(item.dir).filePath(QStringLiteral("screens")), name);
}

QString screenCaption(const SessionItem& item, const Screenshot& shot) {
    // Change requests win over the window and app names, in their listed order.
    if (item.result && item.result->changeRequests) {
        for (const auto& request : *item.result->changeRequests) {
            if (namesScreen(request.screenshot, shot.file))
                return request.title;
        }
    }
    if (shot.window)
        return *shot.window;
    if (shot.app)
        return *shot.app;
    return L("Zrzut");
}

bool namesScreen(const std::optional<QString>& reference, const QString& file) {
    // Every file ends with the empty text: an empty reference names none.
    return reference && !reference->isEmpty() && file.endsWith(*reference);
}

std::optional<int> requestScreen(const SessionItem& item, const std::optional<QString>& reference) {
    // Because matching is by suffix, a short reference such as ".png" names the first screenshot
    // ending that way.
    for (int i = 0; i < item.meta.screens.size(); ++i) {
        if (namesScreen(reference, item.meta.screens[i].file))
            return i;
    }
    return std::nullopt;
}

QString screenSource(const Screenshot& shot) {
    QStringList parts;
    if (shot.app)
        parts << *shot.app;
    if (shot.window)
        parts << *shot.window;
    // Example: app "Mail" and window "Inbox" give "mail / inbox"; with only one present there is
    // no separator.
    return parts.join(QStringLiteral(" / ")).toLower();
}

int previousScreen(int index, int count) {
    // Adding count before subtracting keeps the value non-negative: index 0 of 4 gives (0 + 4 - 1)
    // % 4 = 3. A count of zero yields 0 instead of taking a remainder by zero.
    return count > 0 ? (index + count - 1) % count : 0;
}

int nextScreen(int index, int count) {
    // Index 3 of 4 wraps to (3 + 1) % 4 = 0.
    return count > 0 ? (index + 1) % count : 0;
}

} // namespace ItemPageValues
