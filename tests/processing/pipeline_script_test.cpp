#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <nlohmann/json.hpp>

#include "appstate/app_state.h"
#include "library/leftover_files.h"
#include "library/paths.h"
#include "library/speakers.h"
#include "library/srt_reader.h"
#include "pipeline_fixture.h"
#include "processing/claude_code.h"
#include "processing/model_source.h"
#include "processing/pipeline_runner.h"
#include "support/eventually.h"
#include "support/library_fixture.h"
#include "support/notification_server.h"
#include "support/test_home.h"

using namespace LibraryFixture;
using namespace PipelineFixture;

namespace {

// One fixed start time for every item, so nothing the script writes depends on the clock.
const QDateTime kStart(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC);

// A JSON object followed by a line of prose. The text test expects the script to take the object
// from such an answer, and the call test expects speakerNames.them ("Anna") to end up in the
// speakers file.
const QByteArray answer = R"({
  "title": "Oferta na stronę",
  "summary": "Klient prosi o wycenę.",
  "keyPoints": ["Budżet 12 000 zł"],
  "changeRequests": [{"id": "CR-1", "title": "Przygotuj wycenę", "what": "Wycena strony"}],
  "openQuestions": ["Termin?"],
  "speakerNames": {"them": "Anna"}
}
Daj znać, jeśli coś zmienić.)";

class PipelineScript : public ::testing::Test {
protected:
    // Every test starts with the model present, named in the configuration by its ~ form, and with
    // both tools in place. Tests that need something else remove or rewrite it before start().
    void SetUp() override {
        installModel();
        auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
        config.whisperModel = QStringLiteral("~/models/ggml-test.bin");
        writeConfig(config);
        installClaude(answer);
        installWhisper();
    }

    // A fresh AppState whose resources point at the shipped folder, where process() finds the
    // pipeline script. Tests call this after writing their items and configuration.
    void start() {
        state = std::make_unique<AppState>();
        state->resources().setPath(resourceFolder());
    }

    static QString itemDir(const QString& id) { return Paths::sessions() + u'/' + id; }

    // Read as UTF-8 because the script's messages are Polish text with non-ASCII letters.
    static QString log(const QString& id) {
        return QString::fromUtf8(
            TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/process.log").arg(id)));
    }

    // Finished items are announced: never on the desktop of whoever runs the tests.
    PrivateSessionBus bus;
    std::unique_ptr<AppState> state;
};

TEST_F(PipelineScript, TextItemIsAnalysedByClaudeCode) {
    // A plain text item has no audio file, so whisper is skipped and the analysis reads text.txt.
    const auto dir = writeItem(QStringLiteral("text"), QStringLiteral("web"), std::nullopt, kStart);
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/text/text.txt"), "Wycena strony.");
    start();
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("text"), dir}, true));

    const auto item = state->item(QStringLiteral("text"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, SessionStatus::done) << log(QStringLiteral("text")).toStdString();
    ASSERT_TRUE(item->result);
    EXPECT_EQ(item->title(), u"Oferta na stronę");
    EXPECT_EQ(item->result->summary, QStringLiteral("Klient prosi o wycenę."));
    EXPECT_EQ(item->openCRs().size(), 1);
    // No transcript is written for a text item.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/transcript.srt")));

    const auto note = TestHome::readFile(QStringLiteral("Vessamoor/sessions/text/note.md"));
    EXPECT_TRUE(note.startsWith("# Oferta na stronę\n")) << note.toStdString();
    EXPECT_TRUE(note.contains("## Podsumowanie\n\nKlient prosi o wycenę."));
    EXPECT_TRUE(note.contains("## Do zrobienia\n\n- [ ] CR-1 Przygotuj wycenę — Wycena strony"));

    // The application's one command form: the prompt on standard input.
    const auto arguments = claudeArguments();
    // Nine arguments in all: "-p" followed by the eight of the tool and directory list. The inbox
    // test expects the model flags to follow from index nine.
    ASSERT_EQ(arguments.size(), 9);
    EXPECT_EQ(arguments.mid(0, 1), QStringList{QStringLiteral("-p")});
    EXPECT_EQ(arguments.mid(1),
        (QStringList{"--allowedTools", "Read", "Glob", "Grep", "--add-dir", dir,
            "--permission-mode", "default"}));
    const auto prompt = claudeRecord(QStringLiteral("prompt"));
    EXPECT_TRUE(prompt.contains(dir + QStringLiteral("/text.txt")));
    EXPECT_TRUE(prompt.contains(dir + QStringLiteral("/session.json")));
    EXPECT_TRUE(prompt.contains(u"Write every text value in Polish"));
    EXPECT_TRUE(prompt.contains(u"Leave out the fields \"suggestedProjectId\""));
    EXPECT_FALSE(prompt.contains(u"{{"));
    EXPECT_EQ(claudeRecord(QStringLiteral("pwd")).trimmed(), dir);
}

TEST_F(PipelineScript, InboxItemIsAskedForASuggestionInEnglish) {
    auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
    config.uiLanguage = QStringLiteral("en");
    config.claudeModel = QStringLiteral("opus");
    writeConfig(config);
    const auto dir = writeItem(QStringLiteral("mail"), kInboxId, std::nullopt, kStart,
        [](SessionMeta& meta) { meta.kind = QStringLiteral("email"); });
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/mail/body.txt"), "Hello");
    start();
    // The analyze flag is false here, yet an inbox item with AI is still analysed. The prompt then
    // asks for a suggested project and its confidence.
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("mail"), dir}, false))
        << "an inbox item with AI is analysed";

    EXPECT_EQ(
        state->item(QStringLiteral("mail"))->result->title, QStringLiteral("Oferta na stronę"));
    const auto prompt = claudeRecord(QStringLiteral("prompt"));
    EXPECT_TRUE(prompt.contains(u"Write every text value in English"));
    EXPECT_TRUE(prompt.contains(u"\"suggestionConfidence\" (number from 0 to 1)"));
    EXPECT_TRUE(prompt.contains(dir + QStringLiteral("/body.txt")));
    // With claudeModel set, "--model opus" comes after the nine fixed arguments.
    EXPECT_EQ(claudeArguments().mid(9), (QStringList{"--model", "opus"}));
    EXPECT_TRUE(TestHome::readFile(QStringLiteral("Vessamoor/sessions/mail/note.md"))
                    .contains("## Summary"));
}

TEST_F(PipelineScript, VoiceNoteIsTranscribedThenAnalysed) {
    // A stand-in mv notes the temporary file each write renames into place.
    TestHome::writeExecutable(QStringLiteral("bin/mv"), R"sh(#!/bin/bash
printf '%s\n' "${@: -2:1}" >>"$HOME/mv-run"
exec /bin/mv "$@"
)sh");
    const auto dir = writeItem(
        QStringLiteral("note"), QStringLiteral("web"), std::nullopt, kStart, [](SessionMeta& meta) {
            meta.kind = QStringLiteral("note");
            meta.audioFile = QStringLiteral("audio.m4a");
        });
    ASSERT_TRUE(writeAudio(dir));
    start();
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("note"), dir}, true));

    const auto item = state->item(QStringLiteral("note"));
    EXPECT_EQ(item->status, SessionStatus::done) << log(QStringLiteral("note")).toStdString();
    EXPECT_EQ(item->transcriptLang(), QStringLiteral("pl"));
    EXPECT_FALSE(TestHome::readFile(QStringLiteral("Vessamoor/sessions/note/transcript.srt"))
                     .contains('\r'));
    const auto cues = parseSRT(dir + QStringLiteral("/transcript.srt"));
    ASSERT_EQ(cues.size(), 2);
    EXPECT_EQ(cues[1].time, QStringLiteral("1:05"));
    EXPECT_EQ(cues[1].text, u"Witam.");
    ASSERT_TRUE(item->result);
    EXPECT_EQ(item->title(), u"Oferta na stronę");

    const auto whisper = whisperArguments();
    // The configured "~/models/…" path reaches whisper with ~ replaced by the home path.
    EXPECT_EQ(whisper.mid(0, 2),
        (QStringList{"-m", TestHome::path() + QStringLiteral("/models/ggml-test.bin")}));
    // With no language in this configuration the language slot holds "auto". The import test shows
    // a configured language in that slot instead.
    EXPECT_EQ(whisper.mid(4, 2), (QStringList{"-l", "auto"}));
    // nproc gives the core count that the -t value must equal.
    QProcess nproc;
    nproc.start(QStringLiteral("nproc"));
    ASSERT_TRUE(nproc.waitForFinished());
    EXPECT_EQ(whisper.mid(whisper.indexOf(QStringLiteral("-t")), 2),
        (QStringList{"-t", QString::fromUtf8(nproc.readAllStandardOutput().trimmed())}))
        << "every core, not whisper.cpp's own four";
    EXPECT_TRUE(
        claudeRecord(QStringLiteral("prompt")).contains(dir + QStringLiteral("/transcript.srt")));

    // Each file was written through a temporary that the start-up clean-up knows.
    QStringList written;
    QStringList leftovers;
    // Each recorded temporary must lie in the item folder and must no longer exist, because it was
    // renamed. The file name between the first and last dot gives the target. For example, a name
    // such as ".note.md.Ab12" splits into "", "note", "md", "Ab12", and fields 1 to -2 give
    // "note.md".
    for (const auto& line : QString::fromUtf8(TestHome::readFile(QStringLiteral("mv-run")))
                                .split(u'\n', Qt::SkipEmptyParts)) {
        const QFileInfo temporary(line);
        EXPECT_EQ(temporary.path(), dir);
        EXPECT_FALSE(temporary.exists()) << line.toStdString();
        written.append(temporary.fileName().section(u'.', 1, -2));
        leftovers.append(line);
    }
    // A file such as status is written more than once, each time through its own temporary, so
    // names repeat.
    written.removeDuplicates();
    written.sort();
    EXPECT_EQ(written,
        (QStringList{"note.md", "result.json", "status", "transcript.lang", "transcript.srt"}));
    leftovers.removeDuplicates();
    leftovers.sort();
    // What a kill between a write and its rename would leave, as the next start finds it.
    for (const auto& path : leftovers)
        TestHome::makeOld(TestHome::writeFile(QDir(TestHome::path()).relativeFilePath(path), "x"));
    // A cutoff of one minute ago for project "web" must remove exactly those paths. That shows the
    // script's temporary names match what the start-up clean-up looks for.
    auto removed = Leftovers::removeTemporaries(
        QDateTime::currentDateTimeUtc().addSecs(-60), {QStringLiteral("web")});
    removed.sort();
    EXPECT_EQ(removed, leftovers);
    // The files keep the mode a plain redirection gives, as before.
    EXPECT_EQ(QFileInfo(dir + QStringLiteral("/status")).permissions(),
        QFileInfo(dir + QStringLiteral("/process.log")).permissions());
}

TEST_F(PipelineScript, CallWithBothTracksIsAnalysedWithSpeakerNames) {
    const auto dir = writeItem(
        QStringLiteral("call"), QStringLiteral("web"), std::nullopt, kStart, [](SessionMeta& meta) {
            meta.kind = QStringLiteral("note");
            meta.audioFile = QStringLiteral("audio.m4a");
        });
    ASSERT_TRUE(writeAudio(dir));
    // The other side speaks after half a second of quiet; the microphone stays silent.
    ASSERT_TRUE(writeAudio(dir, QStringLiteral("system.m4a"),
        QStringLiteral("aevalsrc=if(gt(t\\,0.5)\\,0.5*sin(2*PI*440*t)\\,0):s=48000:d=2")));
    ASSERT_TRUE(
        writeAudio(dir, QStringLiteral("mic.m4a"), QStringLiteral("anullsrc=r=48000:cl=mono")));
    start();
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("call"), dir}, true));

    EXPECT_EQ(state->item(QStringLiteral("call"))->status, SessionStatus::done)
        << log(QStringLiteral("call")).toStdString();
    const auto lines = QString::fromUtf8(
        TestHome::readFile(QStringLiteral("Vessamoor/sessions/call/transcript.speakers.txt")));
    EXPECT_EQ(lines, u"[0:00] Rozmówca: Dzień dobry.\n[1:05] Ty: Witam.");
    EXPECT_TRUE(claudeRecord(QStringLiteral("prompt"))
                    .contains(dir + QStringLiteral("/transcript.speakers.txt")));
    // Speakers::load reads the names saved in the item folder after the analysis.
    const auto speakers = Speakers::load(dir);
    ASSERT_TRUE(speakers);
    EXPECT_EQ(speakers->names.value(QStringLiteral("them")), u"Anna")
        << "the name the analysis recognised";
}

TEST_F(PipelineScript, TranscriptionAloneWaitsForTheAnalysis) {
    const auto dir = writeItem(
        QStringLiteral("rec"), QStringLiteral("web"), std::nullopt, kStart, [](SessionMeta& meta) {
            meta.kind = QStringLiteral("import");
            meta.audioFile = QStringLiteral("audio.m4a");
        });
    ASSERT_TRUE(writeAudio(dir));
    auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
    config.whisperModel = QStringLiteral("~/models/ggml-test.bin");
    config.language = QStringLiteral("de");
    writeConfig(config);
    start();
    // Transcription alone, with no analysis asked for: the item stops at ready and has no
    // result.json.
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("rec"), dir}, false));

    EXPECT_EQ(state->item(QStringLiteral("rec"))->status, SessionStatus::ready);
    EXPECT_EQ(state->item(QStringLiteral("rec"))->transcriptLang(), QStringLiteral("de"));
    EXPECT_EQ(whisperArguments().mid(4, 2), (QStringList{"-l", "de"}));
    EXPECT_TRUE(claudeArguments().isEmpty()) << "no analysis was asked for";
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/result.json")));
}

TEST_F(PipelineScript, MissingToolOrModelEndsInErrorAndTouchesNothingElse) {
    const struct {
        const char* id;
        bool whisper;
        bool model;
        const char* says;
    } cases[] = {
        {"no-whisper", false, true, "whisper-cli"},
        {"no-model", true, false, "models/ggml-test.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto id = QString::fromLatin1(c.id);
        // Each case installs or removes the tool and the model itself, so nothing from the
        // previous case carries over. The first case removes whisper-cli and the second puts it
        // back.
        if (c.whisper)
            installWhisper();
        else
            QFile::remove(TestHome::path() + QStringLiteral("/bin/whisper-cli"));
        if (c.model)
            installModel();
        else
            QFile::remove(TestHome::path() + QStringLiteral("/models/ggml-test.bin"));
        const auto dir
            = writeItem(id, QStringLiteral("web"), std::nullopt, kStart, [](SessionMeta& meta) {
                  meta.kind = QStringLiteral("note");
                  meta.audioFile = QStringLiteral("audio.m4a");
              });
        ASSERT_TRUE(writeAudio(dir));
        // The listing taken before the run. Afterwards only status and process.log may have been
        // added.
        const auto before = listing(dir);
        start();
        ASSERT_TRUE(processToEnd(*state, {id, dir}, false));

        EXPECT_EQ(state->item(id)->status, SessionStatus::error);
        const auto text = log(id);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
        // Exactly one newline, so the log holds a single line.
        EXPECT_EQ(text.count(u'\n'), 1) << "one plain sentence: " << text.toStdString();
        auto after = listing(dir);
        after.removeAll(QStringLiteral("status"));
        after.removeAll(QStringLiteral("process.log"));
        EXPECT_EQ(after, before);
        EXPECT_TRUE(claudeArguments().isEmpty());
    }
}

// After the first start the application fetches no model: the log says where the one the settings
// name comes from, where it belongs, and the other way out, in the interface's language. The
// settings' texts are only shown, never run.
TEST_F(PipelineScript, AMissingModelIsNamedWithWhereItComesFromAndWhereItGoes) {
    // The model address the log should name when the settings name no other model.
    const auto published
        = QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/"
                         "ggml-large-v3-turbo.bin");
    // A command substitution inside the address: the log must show it verbatim, and the "ran"
    // checks below prove it never ran.
    const auto other = QStringLiteral("https://example.test/ggml-small.bin?v=$(touch $HOME/ran)");
    const struct {
        const char* id;
        const char* language;
        bool otherModel; // the settings name another model than the published one
        const char* whisperModel;
        QStringList says;
    } cases[] = {
        {"published", "pl", false, "~/models/ggml-test.bin",
            {"Brak modelu rozpoznawania mowy " + TestHome::path() + "/models/ggml-test.bin.",
                "tylko przy pierwszym uruchomieniu", "pobierz go z " + published,
                "(1,6 GB, 1624555275 B, SHA-1 4af2b29d7ec73d781377bfd1758ca957a807e941)",
                "zapisz jako " + TestHome::path() + "/models/ggml-test.bin",
                "„Wybierz…” w Ustawieniach → Przetwarzanie."}},
        {"published-en", "en", false, "~/models/ggml-test.bin",
            {"download it from " + published,
                "(1.6 GB, 1624555275 B, SHA-1 4af2b29d7ec73d781377bfd1758ca957a807e941)",
                "save it as " + TestHome::path() + "/models/ggml-test.bin",
                "“Choose…” in Settings → Processing."}},
        {"other", "pl", true, "~/Modele i inne/$(touch ran).bin",
            {"pobierz go z " + other,
                "(488 MB, 487601967 B, SHA-1 0123456789abcdef0123456789abcdef01234567)",
                "zapisz jako " + TestHome::path() + "/Modele i inne/$(touch ran).bin"}},
        {"not-set", "pl", false, "",
            {"Nie ustawiono modelu rozpoznawania mowy: pobierz go z " + published,
                "„Wybierz…” w Ustawieniach → Przetwarzanie."}},
    };
    // Removed once, so every case meets a missing model.
    QFile::remove(TestHome::path() + QStringLiteral("/models/ggml-test.bin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto id = QString::fromLatin1(c.id);
        auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
        config.uiLanguage = QString::fromLatin1(c.language);
        config.whisperModel = QString::fromUtf8(c.whisperModel);
        writeConfig(config);
        // Cleared in each case, so the other-model keys from the third case do not reach the
        // fourth.
        QSettings settings;
        settings.clear();
        if (c.otherModel) {
            settings.setValue(ModelSource::urlKey, other);
            // 487601967 B is shown as "488 MB": 487601967 / 10^6 = 487.6, which rounds to 488. The
            // published 1624555275 B becomes "1,6 GB" in Polish and "1.6 GB" in English.
            settings.setValue(ModelSource::sizeKey, 487601967);
            settings.setValue(
                ModelSource::sha1Key, QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        }
        settings.sync();
        const auto dir
            = writeItem(id, QStringLiteral("web"), std::nullopt, kStart, [](SessionMeta& meta) {
                  meta.kind = QStringLiteral("note");
                  meta.audioFile = QStringLiteral("audio.m4a");
              });
        ASSERT_TRUE(writeAudio(dir));
        start();
        ASSERT_TRUE(processToEnd(*state, {id, dir}, false));

        EXPECT_EQ(state->item(id)->status, SessionStatus::error);
        const auto text = log(id);
        for (const auto& part : c.says)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(u"przy pierwszym uruchomieniu Vessamoor albo"))
            << text.toStdString();
        EXPECT_EQ(text.count(u'\n'), 1) << "one line: " << text.toStdString();
        // whisper-cli was never called.
        EXPECT_TRUE(whisperArguments().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(TestHome::path() + QStringLiteral("/ran")));
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/ran")));
    }
}

TEST_F(PipelineScript, UnusableAnswersEndInErrorWithoutAResult) {
    // Claude Code's own words, which it gives on standard output, reach the log too.
    const struct {
        const char* id;
        QByteArray answer;
        int exitCode;
        QStringList says;
    } cases[] = {
        {"prose", "Nie mogę przeanalizować tego materiału.", 0,
            {"Nie mogę przeanalizować tego materiału.", "nie zawiera wyniku JSON"}},
        {"no-title", R"({"changeRequests": [{"id": "CR-1"}]})", 0, {"nie ma postaci result.json"}},
        {"wrong-type", R"({"suggestionConfidence": "wysoka"})", 0, {"nie ma postaci result.json"}},
        {"signed-out", "Not logged in · Please run /login", 1,
            {"Not logged in · Please run /login", "Claude Code zakończył się błędem"}},
    };
    // One AppState serves every case. installClaude swaps the answer before each item's run.
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto id = QString::fromLatin1(c.id);
        // The signed-out case exits with 1, so its printed words and the script's own failure line
        // must both reach the log.
        installClaude(c.answer, c.exitCode);
        const auto dir = writeItem(id, QStringLiteral("web"), std::nullopt, kStart);
        ASSERT_TRUE(processToEnd(*state, {id, dir}, true));
        EXPECT_EQ(state->item(id)->status, SessionStatus::error);
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/result.json")));
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/note.md")));
        for (const auto& words : c.says)
            EXPECT_TRUE(log(id).contains(words)) << log(id).toStdString();
    }
}

// Ended with what it started, also a helper that outlives it by ignoring SIGTERM.
TEST_F(PipelineScript, AHungClaudeCodeIsEndedAtItsTimeLimit) {
    start();
    int attempt = 0;
    // The helper calls the lambda with a time limit in seconds, and the counter gives each call
    // its own item id. The returned process group must be positive.
    const auto group = runPastTheLimitWithStubbornHelper([&](int seconds) {
        auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
        config.claudeTimeLimit = seconds;
        writeConfig(config);
        const auto id = QStringLiteral("hung-%1").arg(++attempt);
        const auto dir = writeItem(id, QStringLiteral("web"), std::nullopt, kStart);
        ASSERT_TRUE(processToEnd(*state, {id, dir}, true));
        EXPECT_EQ(state->item(id)->status, SessionStatus::error);
        EXPECT_TRUE(log(id).contains(QStringLiteral("nie skończył w ciągu %1 s i").arg(seconds)))
            << log(id).toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/result.json")));
    });
    ASSERT_GT(group, 0);
    // The helper, which ignores SIGTERM, must still be gone within 30 s.
    EXPECT_EVENTUALLY(stubbornHelperEnded(), 30000);
}

// Claude Code chosen in the settings but found nowhere: the analysis says so.
TEST_F(PipelineScript, AnAnalysisOnClaudeWithoutClaudeCodeSaysItIsMissing) {
    auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
    config.aiBackend = QStringLiteral("claude");
    writeConfig(config);
    QFile::remove(TestHome::path() + u'/' + StandInPrograms::claudePlace);
    if (const auto found = ClaudeCode::executable())
        GTEST_SKIP() << found->toStdString() << " is installed on this machine";
    const auto dir = writeItem(QStringLiteral("text"), QStringLiteral("web"), std::nullopt, kStart);
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/text/text.txt"), "Wycena strony.");
    start();
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("text"), dir}, true));
    EXPECT_EQ(state->item(QStringLiteral("text"))->status, SessionStatus::error);
    // The whole log is exactly this one line.
    EXPECT_EQ(log(QStringLiteral("text")),
        QStringLiteral("Brak Claude Code: zainstaluj go (claude.ai/code) albo wybierz serwer "
                       "Vessamoor w Ustawieniach.\n"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/result.json")));
}

TEST_F(PipelineScript, RecordingsProcessedTogetherAreTranscribedOneAtATime) {
    // The stand-in notes when a second one starts while another still runs.
    ASSERT_TRUE(QFile::rename(TestHome::path() + QStringLiteral("/bin/whisper-cli"),
        TestHome::path() + QStringLiteral("/bin/whisper-real")));
    // mkdir either creates ~/whisper-busy or fails because it already exists. A second run
    // starting while one is still inside therefore touches ~/whisper-overlap. The sleep widens
    // that window.
    TestHome::writeExecutable(QStringLiteral("bin/whisper-cli"), R"sh(#!/bin/bash
mkdir "$HOME/whisper-busy" 2>/dev/null || touch "$HOME/whisper-overlap"
echo run >>"$HOME/whisper-runs"
sleep 0.3
"$HOME/bin/whisper-real" "$@"
status=$?
rmdir "$HOME/whisper-busy"
exit $status
)sh");
    QList<ItemFolder> items;
    for (const auto* id : {"rec-1", "rec-2", "rec-3", "rec-4"}) {
        const auto dir = writeItem(QString::fromLatin1(id), QStringLiteral("web"), std::nullopt,
            kStart, [](SessionMeta& meta) {
                meta.kind = QStringLiteral("import");
                meta.audioFile = QStringLiteral("audio.m4a");
            });
        ASSERT_TRUE(writeAudio(dir));
        items.append({QString::fromLatin1(id), dir});
    }
    start();
    for (const auto& item : items)
        state->process(item, false);
    // All four scripts are running at once, so the one-at-a-time rule has to hold inside the
    // scripts' transcription step, not in the runner.
    EXPECT_EQ(state->pipelineRunner().runningIds().size(), 4) << "the scripts run side by side";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->pipelineRunner().runningIds().isEmpty(); }, 120000));

    for (const auto& item : items) {
        EXPECT_EQ(state->item(item.id)->status, SessionStatus::ready) << log(item.id).toStdString();
        EXPECT_TRUE(QFileInfo::exists(item.dir + QStringLiteral("/transcript.srt")));
    }
    // Four runs happened and none overlapped another.
    EXPECT_EQ(TestHome::readFile(QStringLiteral("whisper-runs")).count('\n'), 4);
    EXPECT_FALSE(QFileInfo::exists(TestHome::path() + QStringLiteral("/whisper-overlap")));
}

TEST_F(PipelineScript, AudioOutsideTheItemFolderIsNotRead) {
    TestHome::writeFile(QStringLiteral("secret.m4a"), "x");
    const auto dir = writeItem(QStringLiteral("escape"), QStringLiteral("web"), std::nullopt,
        kStart, [](SessionMeta& meta) {
            meta.kind = QStringLiteral("note");
            // The relative audio path climbs out of the item folder to ~/secret.m4a. The item must
            // end in error before whisper is called.
            meta.audioFile = QStringLiteral("../../../secret.m4a");
        });
    start();
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("escape"), dir}, true));
    EXPECT_EQ(state->item(QStringLiteral("escape"))->status, SessionStatus::error);
    EXPECT_TRUE(whisperArguments().isEmpty());
}

// Runs the shipped script by hand on an item folder anywhere, as the application would.
int runScript(const QString& dir) {
    // The backend variables are set directly, and the executable variable gets the found Claude
    // Code path or an empty string. Output is merged, so a test can read a single stream.
    QProcess script;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TWF_AI_MODE"), QStringLiteral("claude"));
    environment.insert(QStringLiteral("TWF_AI_BACKEND"), QStringLiteral("claude"));
    environment.insert(
        ClaudeCode::executableVariable, ClaudeCode::executable().value_or(QString()));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(resourceFolder() + QStringLiteral("/pipeline/process.sh"), {dir});
    script.waitForFinished(60000);
    // A crash or a kill gives -1 instead of an exit code.
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

QString makeTextItem(const QString& parent) {
    // A minimal text item under parent/item: a session.json of kind "text" and a text.txt file.
    const auto dir = parent + QStringLiteral("/item");
    QDir().mkpath(dir);
    QFile meta(dir + QStringLiteral("/session.json"));
    EXPECT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write(R"({"id":"item","projectId":"web","projectName":"Strona","kind":"text",)"
               R"("startedAt":"2024-03-02T09:05:00Z","audioFile":"","screens":[]})");
    meta.close();
    QFile text(dir + QStringLiteral("/text.txt"));
    EXPECT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Wycena strony.");
    return dir;
}

TEST_F(PipelineScript, AnyCharacterInTheFolderPathReachesClaudeUnchanged) {
    // Each name holds shell-sensitive characters or a newline. "trailing\n" ends the path in a
    // newline, which a shell $(…) would strip.
    for (const auto* name :
        {"a&b", "back\\slash", "$(touch pwned)", "it's \"quoted\"", "line\nfeed", "trailing\n"}) {
        SCOPED_TRACE(name);
        const auto parent = TestHome::path() + QStringLiteral("/odd/") + QString::fromUtf8(name);
        const auto dir = makeTextItem(parent);
        ASSERT_EQ(runScript(dir), 0)
            << TestHome::readFile(QStringLiteral("claude-run/prompt")).toStdString();
        EXPECT_TRUE(
            claudeRecord(QStringLiteral("prompt")).contains(dir + QStringLiteral("/text.txt")));
        // status holds "done" with no newline after it.
        EXPECT_EQ(TestHome::readFile(QStringLiteral("odd/") + QString::fromUtf8(name)
                      + QStringLiteral("/item/status")),
            QByteArray("done"));
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned")));
        EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
    }
}

TEST_F(PipelineScript, SessionJsonThatIsNotOneObjectStopsTheRun) {
    // jq takes an empty file for no input at all, and an object after a NUL for a valid one.
    const QByteArray object = R"({"id":"item","projectId":"web","kind":"text"})";
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"empty", {}},
        {"nul-led", QByteArray(1, '\0') + object},
        {"two-objects", object + object},
        {"array", "[" + object + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto name = QString::fromLatin1(c.name);
        const auto dir = makeTextItem(TestHome::path() + QStringLiteral("/bad/") + name);
        TestHome::writeFile(QStringLiteral("bad/%1/item/session.json").arg(name), c.contents);
        // Each bad session.json makes the script exit with 1 and write "error" as the status.
        EXPECT_EQ(runScript(dir), 1);
        EXPECT_EQ(TestHome::readFile(QStringLiteral("bad/%1/item/status").arg(name)), "error");
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/result.json")));
    }
    // Across all four cases Claude Code was never started.
    EXPECT_EQ(claudeRuns(), 0);
}

TEST_F(PipelineScript, StatusThatCannotBeWrittenFailsTheRun) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only file system for the item needs root to mount";
    const auto parent = TestHome::path() + QStringLiteral("/readonly");
    QDir().mkpath(parent);
    // A 1 MB tmpfs is mounted and the item is created on it. It is then remounted read-only, so
    // the script cannot write status.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(parent), "tmpfs", 0, "size=1m"), 0);
    const auto dir = makeTextItem(parent);
    ASSERT_EQ(
        ::mount(nullptr, QFile::encodeName(parent), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(resourceFolder() + QStringLiteral("/pipeline/process.sh"), {dir});
    script.waitForFinished(60000);
    const auto output = QString::fromUtf8(script.readAll());
    ::umount2(QFile::encodeName(parent), MNT_DETACH);
    EXPECT_NE(script.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"Nie można zapisać pliku „status”")) << output.toStdString();
    // The success message must not be printed after the failed status write.
    EXPECT_FALSE(output.contains(u"Gotowe.")) << output.toStdString();
}

} // namespace
