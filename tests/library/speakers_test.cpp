/*
 * Checks Speakers. attribute labels each cue "me" or "them" from per-window loudness of the system
 * track and the microphone. seconds turns cue times into seconds, and encode, decode, save and
 * load handle the JSON form. rename and name handle display names in the interface language. A
 * fixture folder with a two-cue transcript and ffmpeg-made tracks exercises compute, available and
 * writeForAI, which writes transcript.speakers.txt.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "library/localization.h"
#include "library/speakers.h"
#include "support/test_home.h"

namespace {

// Used as cue starts to check that starts which are not finite are placed at the edges.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Expands (count, value) runs into one flat list of window levels; for example, {{5, 0.01f}, {5,
// 0.05f}} gives five windows at 0.01 followed by five at 0.05.
std::vector<float> windows(std::initializer_list<std::pair<int, float>> runs) {
    std::vector<float> values;
    for (const auto& [count, value] : runs)
        values.insert(values.end(), size_t(count), value);
    return values;
}

TEST(Speakers, AttributionCases) {
    const struct {
        const char* name;
        std::vector<float> system;
        std::vector<float> mic;
        QList<std::optional<double>> starts;
        QStringList labels;
    } cases[] = {
        {"silent system track", windows({{50, 0.004f}}), {}, {0.0, 2.0}, {"me", "me"}},
        {"digital silence", windows({{50, 0.0f}}), {}, {0.0}, {"me"}},
        // Floor (20 % point) 0.01 gives the threshold 0.04.
        {"floor 0.01: half the windows above 0.04", windows({{5, 0.01f}, {5, 0.05f}}), {}, {0.0},
            {"them"}},
        {"floor 0.01: windows at 0.04 are not above it", windows({{5, 0.01f}, {5, 0.04f}}), {},
            {0.0}, {"me"}},
        {"louder microphone", windows({{5, 0.01f}, {5, 0.05f}}), windows({{10, 0.07f}}), {0.0},
            {"me"}},
        {"microphone just quiet enough", windows({{5, 0.01f}, {5, 0.05f}}), windows({{10, 0.059f}}),
            {0.0}, {"them"}},
        {"exactly 30 % active is me", windows({{3, 0.1f}, {7, 0.0f}}), {}, {0.0}, {"me"}},
        {"40 % active is them", windows({{4, 0.1f}, {6, 0.0f}}), {}, {0.0}, {"them"}},
        {"start beyond the end", windows({{3, 0.0f}, {7, 0.1f}}), {}, {0.5, 100.0}, {"them", "me"}},
        // The second cue's start is unknown: it is measured from 0 to the next known start.
        {"unknown start", windows({{50, 0.1f}, {50, 0.0f}}), {}, {0.0, std::nullopt, 5.0},
            {"them", "them", "me"}},
        {"span ends at the next known start", windows({{50, 0.0f}, {50, 0.1f}}), {},
            {0.0, std::nullopt, 5.0}, {"me", "me", "them"}},
        {"microphone shorter than the span", windows({{3, 0.0f}, {7, 0.1f}}), windows({{2, 1.0f}}),
            {0.0}, {"me"}},
        {"microphone ends before the span", windows({{5, 0.0f}, {15, 0.1f}}), windows({{5, 1.0f}}),
            {0.0, 1.0}, {"me", "them"}},
        // Not finite or huge starts are placed at the edges instead of overflowing an index.
        {"starts that are not finite", windows({{3, 0.0f}, {7, 0.1f}}), {},
            {nan, inf, -inf, 1e300, -1e300}, {"them", "me", "them", "me", "them"}},
        {"negative start", windows({{3, 0.0f}, {7, 0.1f}}), {}, {-5.0}, {"them"}},
        {"a loud floor raises the threshold", windows({{10, 0.1f}}), {}, {0.0}, {"me"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Speakers::attribute(c.system, c.mic, c.starts), c.labels) << c.name;
}

// The last field counts as seconds, the one before as minutes and the one before that as hours, so
// "75:03" gives 75 × 60 + 3 = 4503. A field that does not read as a number adds nothing, as "x" in
// "x:5" and " 1" in " 1:05". A time with no number at all gives nullopt.
TEST(Speakers, SecondsFromCueTimes) {
    const struct {
        QString time;
        std::optional<double> seconds;
    } cases[] = {
        {"0:04", 4},
        {"75:03", 4503},
        {"1:02:03", 3723},
        {"1,5", 1.5},
        {"::7:", 7},
        {"x:5", 5},
        {"", std::nullopt},
        {"a:b", std::nullopt},
        {" 1:05", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Speakers::seconds(c.time), c.seconds) << c.time.toStdString();
    // "inf" reads as a number, so the result is infinite rather than absent.
    EXPECT_TRUE(std::isinf(*Speakers::seconds("inf:00")));
}

// The stored form is compact JSON with "segments" before "names". decode refuses a missing key,
// null names, a segment that is not a string, a top-level array and text that is not JSON.
TEST(Speakers, StoredFormIsCompactWithBothKeysRequired) {
    const Speakers value{{"me", "them"}, {{"them", "Pani Zofia"}}};
    EXPECT_EQ(value.encode(), R"({"segments":["me","them"],"names":{"them":"Pani Zofia"}})");
    EXPECT_EQ(Speakers::decode(value.encode()), value);
    for (const char* broken :
        {R"({"segments":["me"]})", R"({"names":{}})", R"({"segments":["me"],"names":null})",
            R"({"segments":[1],"names":{}})", R"(["me"])", "not json"})
        EXPECT_FALSE(Speakers::decode(broken)) << broken;

    // save writes into the given folder; load from a folder that lacks the file gives nothing.
    const auto dir = TestHome::path();
    ASSERT_TRUE(value.save(dir));
    EXPECT_EQ(Speakers::load(dir), value);
    EXPECT_FALSE(Speakers::load(dir + "/missing"));
}

// Only spaces are trimmed: "\nAnna " keeps its leading line break, and an all-space name becomes
// empty. The other label's name and the segments are untouched.
TEST(Speakers, RenameTrimsSpacesOnly) {
    const Speakers speakers{{"me", "them"}, {{"me", "Zofia"}, {"them", "Ola"}}};
    const std::vector<std::pair<QString, QString>> cases
        = {{"  Anna  ", "Anna"}, {"\nAnna ", "\nAnna"}, {"", ""}, {"   ", ""}};
    for (const auto& [typed, stored] : cases) {
        auto renamed = speakers;
        renamed.rename("them", typed);
        EXPECT_EQ(renamed.names.value("them"), stored) << typed.toStdString();
        EXPECT_EQ(renamed.names.value("me"), "Zofia");
        EXPECT_EQ(renamed.segments, speakers.segments);
    }
    // An empty name shows the label's default again.
    UILang::setSetting("pl");
    // An emptied name makes name() fall back to the default for "them", read in the current
    // interface language.
    auto emptied = speakers;
    emptied.rename("them", "");
    EXPECT_EQ(emptied.name("them"), "Rozmówca");
    // Resets the language so later tests do not inherit Polish.
    UILang::setSetting(QString());
}

// A stored non-empty name wins. An empty or missing one gives the default, and any label other
// than "me" gets the default of "them", as "someone" does. The language is read at each call, so
// switching to English changes the defaults at once.
TEST(Speakers, DisplayNamesFollowTheInterfaceLanguage) {
    const Speakers value{{}, {{"me", "Kierownik"}, {"them", ""}}};
    UILang::setSetting("pl");
    EXPECT_EQ(value.name("me"), "Kierownik");
    EXPECT_EQ(value.name("them"), "Rozmówca");
    EXPECT_EQ(Speakers{}.name("me"), "Ty");
    EXPECT_EQ(Speakers{}.name("someone"), "Rozmówca");
    UILang::setSetting("en");
    EXPECT_EQ(Speakers{}.name("me"), "You");
    EXPECT_EQ(value.name("them"), "Other party");
}

// An item folder with a two-cue transcript (at 0 s and 2 s).
class SpeakersFolder : public ::testing::Test {
protected:
    // dir is the item folder that holds transcript.srt, and the tracks are written into it.
    void SetUp() override {
        dir = QFileInfo(TestHome::writeFile("item/transcript.srt",
                            "1\n00:00:00,000 --> 00:00:02,000\nDzień dobry.\n\n"
                            "2\n00:00:02,000 --> 00:00:04,000\nWitam.\n"))
                  .path();
    }

    // Four seconds of AAC made by ffmpeg: a tone where `toneFirst` says, silence elsewhere.
    void writeTrack(const char* name, bool toneFirst) {
        // lt(t,2) puts the 440 Hz tone in the first two seconds and gte(t,2) puts it in the last
        // two.
        const auto condition = toneFirst ? "lt(t,2)" : "gte(t,2)";
        const auto source = QStringLiteral("aevalsrc=exprs='if(%1,0.5*sin(2*PI*440*t),0)'"
                                           ":s=48000:d=4")
                                .arg(QLatin1String(condition));
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-c:a", "aac",
                dir + "/" + name});
        // A failed ASSERT here returns only from writeTrack; gtest still marks the test as failed.
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    // Reads a file of the item folder through TestHome, relative to its root.
    QByteArray read(const char* name) const { return TestHome::readFile(QString("item/") + name); }

    QString dir;
};

// The system tone covers 0–2 s and the microphone tone covers 2–4 s, so starts {0, 2} give "them",
// "me". Reversed starts give reversed labels, and no starts give no result.
TEST_F(SpeakersFolder, ToneOnTheSystemTrackIsThemAndOnTheMicrophoneMe) {
    writeTrack("system.m4a", true);
    writeTrack("mic.m4a", false);
    EXPECT_EQ(Speakers::compute(dir, {0.0, 2.0}), (Speakers{{"them", "me"}, {}}));
    EXPECT_EQ(Speakers::compute(dir, {2.0, 0.0}), (Speakers{{"me", "them"}, {}}));
    EXPECT_FALSE(Speakers::compute(dir, {}));

    // The old file had another number of cues: recomputed, its names kept.
    Speakers{{"me"}, {{"me", "Kierownik"}, {"them", "Pani Zofia"}}}.save(dir);
    // The stored file holds one segment for two cues, so writeForAI recomputes the segments but
    // keeps the stored names. Each line reads "[m:ss] name: text", and the name of "me" is
    // followed by its default in parentheses.
    Speakers::writeForAI(dir);
    EXPECT_EQ(read("transcript.speakers.txt"),
        "[0:00] Pani Zofia: Dzień dobry.\n[0:02] Kierownik (Ty): Witam.");
    EXPECT_EQ(Speakers::load(dir),
        (Speakers{{"them", "me"}, {{"me", "Kierownik"}, {"them", "Pani Zofia"}}}));
}

// A microphone file that cannot be decoded counts as silence, so the system track alone decides,
// giving the same labels as the real tracks.
TEST_F(SpeakersFolder, UnreadableMicrophoneCountsAsSilent) {
    writeTrack("system.m4a", true);
    TestHome::writeFile("item/mic.m4a", "not audio");
    EXPECT_EQ(Speakers::compute(dir, {0.0, 2.0}), (Speakers{{"them", "me"}, {}}));
}

// Without system.m4a nothing is available and writeForAI writes no file.
TEST_F(SpeakersFolder, WithoutASystemTrackNothingIsComputed) {
    writeTrack("mic.m4a", false);
    EXPECT_FALSE(Speakers::available(dir));
    EXPECT_FALSE(Speakers::compute(dir, {0.0, 2.0}));
    Speakers::writeForAI(dir);
    EXPECT_FALSE(QFile::exists(dir + "/transcript.speakers.txt"));

    // An undecodable system.m4a still makes available() true, since only its presence is checked,
    // yet compute gives nothing.
    TestHome::writeFile("item/system.m4a", "not audio");
    EXPECT_TRUE(Speakers::available(dir));
    EXPECT_FALSE(Speakers::compute(dir, {0.0, 2.0}));
}

// A stored file whose segment count matches the transcript is used as it is and is not rewritten.
// An empty stored name shows the default, and a label with no stored name shows only the default,
// with no parentheses.
TEST_F(SpeakersFolder, StoredSpeakersWithTheRightCountAreUsedAsTheyAre) {
    UILang::setSetting("en");
    const auto stored = R"({"segments":["them","me"],"names":{"them":""}})";
    TestHome::writeFile("item/speakers.json", stored);
    Speakers::writeForAI(dir);
    EXPECT_EQ(read("transcript.speakers.txt"), "[0:00] Rozmówca: Dzień dobry.\n[0:02] Ty: Witam.");
    EXPECT_EQ(read("speakers.json"), stored);
}

// A stored count that does not match, with no audio to recompute from, leaves
// transcript.speakers.txt unwritten.
TEST_F(SpeakersFolder, StoredSpeakersWithAnotherCountAndNoAudioWriteNothing) {
    TestHome::writeFile("item/speakers.json", R"({"segments":["them"],"names":{}})");
    Speakers::writeForAI(dir);
    EXPECT_FALSE(QFile::exists(dir + "/transcript.speakers.txt"));
}

// Without a transcript there is nothing to label, so stored speakers alone write nothing.
TEST_F(SpeakersFolder, NoTranscriptWritesNothing) {
    QFile::remove(dir + "/transcript.srt");
    TestHome::writeFile("item/speakers.json", R"({"segments":[],"names":{}})");
    Speakers::writeForAI(dir);
    EXPECT_FALSE(QFile::exists(dir + "/transcript.speakers.txt"));
}

} // namespace
