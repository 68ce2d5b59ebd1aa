/*
 * Checks the pure value functions behind the item page: audio presence, the kind's caption,
 * duration words against the player clock, the long date line, the folder note, the pin threshold,
 * screenshot captions, sources and stepping, screenshot path containment and change-request
 * references. The two helpers build a finished item in the home sessions folder and a screenshot
 * whose app and window are optional.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "appstate/app_state.h"
#include "itempage/item_page_values.h"
#include "support/interface_language.h"
#include "support/test_home.h"

using namespace ItemPageValues;

namespace {

// Defaults to a finished item with no audio file, always with the same id and start time.
SessionItem itemOf(const QString& kind, const QString& audioFile = {},
    SessionStatus status = SessionStatus::done) {
    SessionItem item;
    item.id = QStringLiteral("2024-03-02_090500_p");
    item.dir = QDir::home().filePath(QStringLiteral("Vessamoor/sessions/") + item.id);
    item.meta.kind = kind;
    item.meta.audioFile = audioFile;
    item.meta.startedAt = QDateTime(QDate(2024, 3, 2), QTime(9, 5));
    item.status = status;
    return item;
}

Screenshot shot(
    const QString& file, std::optional<QString> app = {}, std::optional<QString> window = {}) {
    Screenshot s;
    s.file = file;
    s.app = std::move(app);
    s.window = std::move(window);
    return s;
}

} // namespace

TEST(ItemPageValues, AudioAndKicker) {
    InterfaceLanguage polish("pl");
    // Notes and imports count as having audio only when they name an audio file and are not
    // recording; an email does not count even when it names one.
    EXPECT_TRUE(hasAudio(itemOf("note", "audio.m4a")));
    EXPECT_TRUE(hasAudio(itemOf("import", "audio.m4a")));
    EXPECT_FALSE(hasAudio(itemOf("import", "")));
    EXPECT_FALSE(hasAudio(itemOf("note", "audio.m4a", SessionStatus::recording)));
    EXPECT_FALSE(hasAudio(itemOf("email", "audio.m4a")));

    // Each kind has its own caption.
    const std::vector<std::pair<QString, QString>> kickers = {{"note", "Notatka głosowa"},
        {"import", "Nagranie rozmowy"}, {"email", "Mail"}, {"pin", "Przypięte z ekranu"},
        {"image", "Zrzut ekranu"}, {"file", "Plik"}, {"text", "Tekst"}, {"figma", "Materiał"}};
    for (const auto& [kind, caption] : kickers)
        EXPECT_EQ(kicker(itemOf(kind)), caption) << kind.toStdString();
}

// The date line counts the length as the player's clock does: whole seconds, never rounded up.
TEST(ItemPageValues, DurationWordsCountTheSecondsThePlayerShows) {
    // Seconds are truncated, never rounded: 13.6 shows 13 and 59.6 shows 59. Polish uses "sekunda"
    // for 1, "sekundy" for 2 and 22, and "sekund" for 0 and 12. From 60 only whole minutes are
    // shown, and from 3600 hours and minutes. Negative values and 1e300 show zero. The clock keeps
    // counting minutes past an hour: 3725.9 is 62:05.
    const std::vector<std::tuple<double, QString, QString, QString>> cases = {
        {0.4, "0 sekund", "0 seconds", "0:00"},
        {1, "1 sekunda", "1 second", "0:01"},
        {2, "2 sekundy", "2 seconds", "0:02"},
        {12, "12 sekund", "12 seconds", "0:12"},
        {13.6, "13 sekund", "13 seconds", "0:13"},
        {20.5, "20 sekund", "20 seconds", "0:20"},
        {22.9, "22 sekundy", "22 seconds", "0:22"},
        {59.6, "59 sekund", "59 seconds", "0:59"},
        {60, "1 min", "1 min", "1:00"},
        {119.9, "1 min", "1 min", "1:59"},
        {3600, "1 h 0 min", "1 h 0 min", "60:00"},
        {3725.9, "1 h 2 min", "1 h 2 min", "62:05"},
        {3900, "1 h 5 min", "1 h 5 min", "65:00"},
        {-3, "0 sekund", "0 seconds", "0:00"},
        {1e300, "0 sekund", "0 seconds", "0:00"},
    };
    for (const auto& [seconds, polish, english, clock] : cases) {
        EXPECT_EQ(durationText(seconds, true), polish) << seconds;
        EXPECT_EQ(durationText(seconds, false), english) << seconds;
        EXPECT_EQ(AppState::format(seconds), clock) << seconds;
    }
}

TEST(ItemPageValues, DateLine) {
    auto item = itemOf("note", "audio.m4a");
    EXPECT_EQ(longDate(item, true), "2 marca 2024 · 09:05");
    EXPECT_EQ(longDate(item, false), "2 March 2024 · 09:05");
    // Once a duration is set it is appended after a wider separator; while recording it is left
    // out again.
    item.meta.duration = 22;
    EXPECT_EQ(longDate(item, true), "2 marca 2024 · 09:05  ·  22 sekundy");
    item.meta.duration = 13.6;
    EXPECT_EQ(longDate(item, false), "2 March 2024 · 09:05  ·  13 seconds");
    item.status = SessionStatus::recording;
    EXPECT_EQ(longDate(item, true), "2 marca 2024 · 09:05");
}

// An item listed under its folder's name, another folder keeping its record's id, says so.
TEST(ItemPageValues, FolderNoteOfACopiedFolder) {
    // When the folder name equals the record's own id there is nothing to say. A copied folder is
    // named in each language's quotation marks.
    auto item = itemOf("note");
    item.meta.id = item.id;
    EXPECT_EQ(folderNote(item), QString());
    item.id = QStringLiteral("2024-03-02_090500_p (kopia)");
    item.dir += QStringLiteral(" (kopia)");
    const InterfaceLanguage polish("pl");
    EXPECT_EQ(folderNote(item), "folder „2024-03-02_090500_p (kopia)”");
    const InterfaceLanguage english("en");
    EXPECT_EQ(folderNote(item), "folder “2024-03-02_090500_p (kopia)”");
}

TEST(ItemPageValues, PinningThreshold) {
    // Pinned only when the offset exceeds header + 12: with a header of 300, 312 stays and 312.5
    // pins. Without audio nothing ever pins.
    const std::vector<std::tuple<bool, double, double, bool>> cases = {
        {true, 300, 312, false},
        {true, 300, 312.5, true},
        {true, 400, 412, false},
        {true, 400, 413, true},
        {false, 300, 5000, false},
    };
    for (const auto& [audio, header, offset, pinned] : cases)
        EXPECT_EQ(pinsPlayer(audio, header, offset), pinned) << header << " " << offset;
}

TEST(ItemPageValues, ScreenshotCaptionsAndStepping) {
    InterfaceLanguage polish("pl");
    auto item = itemOf("note");
    item.meta.screens = {shot("screens/001.png", "Firefox", "Koszyk"), shot("003.png"),
        shot("screens/004.png", "Terminal")};
    NoteResult result;
    NoteResult::ChangeRequest first, second;
    first.id = "a";
    first.title = "Przycisk za mały";
    first.screenshot = "3.png";
    second.id = "b";
    second.title = "Drugi";
    second.screenshot = "003.png";
    result.changeRequests = QList{first, second};
    item.result = result;

    // The window name is preferred when present; a bare app name is used otherwise.
    EXPECT_EQ(screenCaption(item, item.meta.screens[0]), "Koszyk");
    // "003.png" is matched by the first request's suffix "3.png" before the exact "003.png" of the
    // second, so the first matching request gives the caption.
    EXPECT_EQ(screenCaption(item, item.meta.screens[1]), "Przycisk za mały");
    EXPECT_EQ(screenCaption(item, item.meta.screens[2]), "Terminal");
    EXPECT_EQ(screenCaption(itemOf("image"), shot("x.png")), "Zrzut");
    // The source is "app / window" in lower case, and empty when there is no app.
    EXPECT_EQ(screenSource(item.meta.screens[0]), "firefox / koszyk");
    EXPECT_EQ(screenSource(item.meta.screens[1]), "");

    // A start index past the end clamps to the last screenshot; with no screenshots there is no
    // index. Stepping wraps, and with one screenshot next stays at 0.
    EXPECT_EQ(screenIndex(item, 7), 2);
    EXPECT_EQ(screenIndex(itemOf("note"), 0), std::nullopt);
    EXPECT_EQ(nextScreen(2, 3), 0);
    EXPECT_EQ(previousScreen(0, 3), 2);
    EXPECT_EQ(nextScreen(0, 1), 0);
}

// A screenshot's file name comes from session.json: only a file inside the item's "screens"
// folder is ever shown.
TEST(ItemPageValues, ScreenshotPathsStayInsideTheScreensFolder) {
    const auto item = itemOf("image");
    const auto screens = QDir(item.dir).filePath("screens");
    TestHome::writeFile("Vessamoor/sessions/" + item.id + "/screens/003.png", "png");
    TestHome::writeFile("Vessamoor/sessions/" + item.id + "/session.json", "{}");
    TestHome::writeFile("secret.png", "png");
    ASSERT_TRUE(QFile::link(QDir::home().filePath("secret.png"), screens + "/link.png"));

    // Both a "screens/" prefix and a bare name resolve into the screens folder. Any path that
    // climbs out, an absolute path, a symlink leading outside, or an empty name gives no path.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"screens/003.png", screens + "/003.png"},
        {"003.png", screens + "/003.png"},
        {"../session.json", std::nullopt},
        {"screens/../session.json", std::nullopt},
        {"screens/../../../../secret.png", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"link.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [file, expected] : cases)
        EXPECT_EQ(screenPath(item, shot(file)), expected) << file.toStdString();
}

// A change request names a screenshot by a suffix of its file; an empty reference names none
// (every name ends with the empty text), for the caption and for the request's link alike.
TEST(ItemPageValues, ChangeRequestScreenReferences) {
    auto item = itemOf("note");
    item.meta.screens = {shot("screens/001.png", "Firefox"), shot("screens/003.png")};
    NoteResult::ChangeRequest empty;
    empty.id = "e";
    empty.title = "Bez zrzutu";
    empty.screenshot = "";
    NoteResult result;
    result.changeRequests = QList{empty};
    item.result = result;
    // The request with an empty reference does not claim the first screenshot, so its caption
    // stays the app name.
    EXPECT_EQ(screenCaption(item, item.meta.screens[0]), "Firefox");

    // "3.png" is a suffix of screens/003.png and finds index 1. An empty reference, no reference,
    // or a name that matches nothing finds no screenshot.
    const std::vector<std::pair<std::optional<QString>, std::optional<int>>> cases = {
        {"003.png", 1},
        {"3.png", 1},
        {"screens/001.png", 0},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"005.png", std::nullopt},
    };
    for (const auto& [reference, index] : cases)
        EXPECT_EQ(requestScreen(item, reference), index)
            << reference.value_or("(none)").toStdString();
}
