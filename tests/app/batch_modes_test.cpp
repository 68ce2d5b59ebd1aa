/*
 * Checks the argument parsing and line formatting of BatchModes directly, and the speakers mode
 * through a child process with no display. A switch counts only after the program name, only in
 * its exact spelling, and only at its first occurrence. The arguments after it are taken as
 * written, even when they look like switches. select picks one mode in a fixed order and skips a
 * mode that lacks its arguments.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/batch_modes.h"
#include "support/app_process.h"
#include "support/test_home.h"

namespace {

TEST(BatchModes, AnalyzeNeedsThreeArgumentsAfterTheFirstSwitch) {
    using A = BatchModes::Analyze;
    // With "/d --analyze /a /b /c", the first switch wins and the second one becomes the prompt
    // path. Arguments before the switch and extra ones after it are ignored.
    const struct {
        QStringList arguments;
        std::optional<A> job;
    } cases[] = {
        {{"vessamoor", "--analyze", "/d", "/p.md", "-"}, A{"/d", "/p.md", "-"}},
        {{"vessamoor", "-x", "--analyze", "/d", "/p.md", "/o.md", "extra"},
            A{"/d", "/p.md", "/o.md"}},
        {{"vessamoor", "--analyze", "/d", "/p.md"}, std::nullopt},
        {{"vessamoor", "--analyze", "/d", "--analyze", "/a", "/b", "/c"},
            A{"/d", "--analyze", "/a"}},
        {{"vessamoor", "--analyze", "/d", "/p"}, std::nullopt},
        {{"--analyze", "/d", "/p.md", "-"}, std::nullopt},
        {{"vessamoor", "--Analyze", "/d", "/p.md", "-"}, std::nullopt},
        {{"vessamoor"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchModes::analyze(c.arguments), c.job) << c.arguments.join(' ').toStdString();
}

TEST(BatchModes, SpeakersNeedsTheFolderAfterTheFirstSwitch) {
    // In "--speakers --speakers" the second switch is taken as the folder.
    const struct {
        QStringList arguments;
        std::optional<QString> dir;
    } cases[] = {
        {{"vessamoor", "--speakers", "/d"}, "/d"},
        {{"vessamoor", "--speakers", "/d", "--speakers", "/e"}, "/d"},
        {{"vessamoor", "--speakers", "--speakers"}, "--speakers"},
        {{"vessamoor", "/d", "--speakers"}, std::nullopt},
        {{"--speakers", "/d"}, std::nullopt},
        {{"vessamoor"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchModes::speakers(c.arguments), c.dir) << c.arguments.join(' ').toStdString();
}

TEST(BatchModes, OneModeIsChosenInTheOrderAnalyzeAITestMicProbeSpeakers) {
    using namespace BatchModes;
    // The first case holds every switch, and analyze wins. With analyze left incomplete, speakers
    // is chosen in the fourth case. Misspelled switches give no mode.
    const struct {
        QStringList arguments;
        std::optional<Mode> mode;
    } cases[] = {
        {{"vessamoor", "--speakers", "/d", "--micprobe", "--aitest", "--analyze", "/d", "/p", "/o"},
            Analyze{"/d", "/p", "/o"}},
        {{"vessamoor", "--micprobe", "--aitest"}, AITest{}},
        {{"vessamoor", "--speakers", "/d", "--micprobe"}, MicProbe{}},
        {{"vessamoor", "--speakers", "/s", "--analyze", "/d", "/p"}, WriteSpeakers{"/s"}},
        // A mode without its arguments is skipped and the windows start.
        {{"vessamoor", "--analyze", "/d", "/p"}, std::nullopt},
        {{"vessamoor", "/d", "--speakers"}, std::nullopt},
        {{"vessamoor", "--AITEST", "-micprobe"}, std::nullopt},
        {{"--aitest"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(select(c.arguments), c.mode) << c.arguments.join(' ').toStdString();
}

TEST(BatchModes, AnalyzeEndsWithTheAnalysersStatusOnlyWhenItFitsAnExitStatus) {
    // Statuses 0 to 255 pass through unchanged; 256 and -1 do not fit an exit status and become 1.
    for (const auto& [status, exit] : {std::pair{0, 0}, {2, 2}, {255, 255}, {256, 1}, {-1, 1}})
        EXPECT_EQ(BatchModes::analyzeExitStatus(status), exit) << status;
}

TEST(BatchModes, SelfTestTranslationLineDecodesTheArrayInsideTheAnswer) {
    using BatchModes::translationLine;
    // The string array is found inside surrounding words. An answer with no array, an array of
    // numbers, or an unclosed array becomes a one-element array holding "(błąd) " and the raw
    // answer.
    EXPECT_EQ(translationLine(R"(Oto: ["Hello, Marek here.", "The button is too small."] gotowe)"),
        R"(TŁUMACZENIE: ["Hello, Marek here.", "The button is too small."])");
    EXPECT_EQ(translationLine("Nie umiem."), R"(TŁUMACZENIE: ["(błąd) Nie umiem."])");
    EXPECT_EQ(translationLine("[1, 2]"), R"(TŁUMACZENIE: ["(błąd) [1, 2]"])");
    EXPECT_EQ(translationLine("[\"a\""), R"(TŁUMACZENIE: ["(błąd) [\"a\""])");
}

TEST(BatchModes, SpeakersWritesTheTranscriptForTheAIWithoutADisplay) {
    const auto dir = QDir(TestHome::path()).filePath("item");
    // The start times 00:00:04,000 and 00:00:09,000 are printed as [0:04] and [0:09]. The segments
    // "me" and "them" label the entries in order as Ty and Rozmówca, and the end times "x" do not
    // stop the output.
    TestHome::writeFile("item/transcript.srt",
        "1\n00:00:04,000 --> x\nDzień dobry.\n\n"
        "2\n00:00:09,000 --> x\nWitam.\n");
    TestHome::writeFile("item/speakers.json", R"({"segments":["me","them"],"names":{}})");
    const auto run = runApp({"--speakers", dir}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardOutput, QByteArray());
    EXPECT_EQ(TestHome::readFile("item/transcript.speakers.txt"),
        "[0:04] Ty: Dzień dobry.\n[0:09] Rozmówca: Witam.");

    // A folder without anything to work on still ends the process normally.
    EXPECT_EQ(runApp({"--speakers", dir + "/missing"}).exitCode, 0);
}

TEST(BatchModes, MicProbePrintsBothListsInTheArrayForm) {
    EXPECT_EQ(BatchModes::micProbeLine({}, {}), "MIC: [] CALL: []");
    EXPECT_EQ(BatchModes::micProbeLine({"12 zoom", "40 say \"hi\\"}, {"Zoom"}),
        R"(MIC: ["12 zoom", "40 say \"hi\\"] CALL: ["Zoom"])");
}

} // namespace
