// How long the item page of a recorded call takes to open with a long transcript: 3,000 spaced
// lines with their speakers, and transcripts of the same size made of long runs without spaces
// (Chinese and Japanese lines as whisper writes them, and lines holding a 3,000-character
// link). The page is built, laid out and drawn once offscreen; the items are generated in a
// temporary home first (not timed). A transcript of long runs may cost at most twice the
// processor time of the spaced one.

#include <cstdio>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>

#include "appstate/app_state.h"
#include "itempage/item_page.h"
#include "itempage/transcript_rows.h"
#include "itempage/transcript_section.h"
#include "library/app_config.h"
#include "library/config_store.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "support/bench_home.h"
#include "support/bench_look.h"
#include "support/clocks.h"
#include "support/figures.h"

namespace {

constexpr int kLines = 3000;
constexpr int kRuns = 7;
constexpr double kFloorMs = 1000;
constexpr double kMostTimesSpaced = 2;

// A player that never plays: the benchmark measures the page, not the audio.
class SilentPlayback : public PlaybackBackend {
public:
    void play() override { }
    void pause() override { }
    void seek(double) override { }
};

Project project() {
    Project made;
    made.id = QStringLiteral("dom");
    made.name = QStringLiteral("Dom");
    return made;
}

const QString kSpacedLine = QStringLiteral(
    "rozmawiamy o fundamentach, terminach dostaw i o tym, kto odbiera beton w piątek rano, "
    "zanim przyjedzie ekipa od zbrojenia.");

// `text` repeated and cut to `length` characters.
QString repeatedTo(const QString& text, qsizetype length) {
    return text.repeated(int(length / text.size()) + 1).left(length);
}

// One transcript: its lines' texts, all of them kSpacedLine's size or, for the link, together as
// large as the spaced transcript.
struct Transcript {
    const char* what;
    std::function<QString(int)> line;
    int lines = kLines;
};

QList<Transcript> transcripts() {
    const auto size = QStringLiteral("Linijka 1000: ").size() + kSpacedLine.size();
    const auto chinese = QStringLiteral(
        "我们今天讨论了地基的施工进度，混凝土周五早上到货，钢筋队伍到达之前需要有人验收。");
    const auto japanese = QStringLiteral("来週の打ち合わせでは基礎工事の進み具合と資材の納品日を"
                                         "確認してから、次の段取りを決めましょう。");
    const auto address = QStringLiteral("https://example.com/projekt/dom?ref=");
    const auto link
        = address + repeatedTo(QStringLiteral("a1b2c3d4e5f6g7h8i9j0"), 3000 - address.size());
    return {
        {"spaced", [](int i) { return QStringLiteral("Linijka %1: ").arg(i + 1) + kSpacedLine; }},
        {"CJK without spaces", [=](int i) { return repeatedTo(i % 2 ? japanese : chinese, size); }},
        {"3,000-character link", [=](int) { return QStringLiteral("Zobacz ") + link; },
            int(kLines * size / (link.size() + 7))},
    };
}

QString generateItem(const Transcript& transcript, int index) {
    SessionMeta meta;
    meta.startedAt = QDateTime(QDate(2024, 1, 1), QTime(8, index));
    meta.id = SessionMeta::newId(project().id, meta.startedAt);
    meta.projectId = project().id;
    meta.projectName = project().name;
    meta.kind = QStringLiteral("import");
    meta.audioFile = QStringLiteral("audio.m4a");
    meta.duration = transcript.lines * 4.0;
    meta.title = QStringLiteral("Długa rozmowa o budowie");
    const auto dir = Paths::sessions() + u'/' + meta.id;
    QDir().mkpath(dir);
    meta.save(dir);

    QByteArray srt;
    QByteArray segments;
    for (int i = 0; i < transcript.lines; ++i) {
        const int start = i * 4;
        srt += QStringLiteral("%1\n%2:%3:%4,000 --> 00:00:00,000\n%5\n\n")
                   .arg(i + 1)
                   .arg(start / 3600, 2, 10, QLatin1Char('0'))
                   .arg(start / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(start % 60, 2, 10, QLatin1Char('0'))
                   .arg(transcript.line(i))
                   .toUtf8();
        segments += (i ? "," : "") + QByteArray(i / 3 % 2 ? "\"them\"" : "\"me\"");
    }
    FileIO::writeAtomically(dir + QStringLiteral("/transcript.srt"), srt);
    FileIO::writeAtomically(
        dir + QStringLiteral("/speakers.json"), "{\"segments\":[" + segments + "],\"names\":{}}");
    FileIO::writeAtomically(dir + QStringLiteral("/audio.m4a"), "none");
    FileIO::writeAtomically(
        dir + QStringLiteral("/waveform.json"), "[" + QByteArray("0.5,").repeated(71) + "0.5]");
    FileIO::writeAtomically(dir + QStringLiteral("/status"), "done");
    return meta.id;
}

struct Opening {
    double ms = 0;
    double cpuMs = 0;
};

Opening openPage(AppState& state, const QString& id, int lines) {
    const auto started = Clocks::monotonicMs();
    const auto startedCpu = Clocks::processCpuMs();
    ItemPage page(state, id, [](const QString&) { return std::make_unique<SilentPlayback>(); });
    page.resize(1360 - 260, 860);
    page.show();
    QCoreApplication::processEvents();
    page.grab(); // one full paint of what is on screen
    const Opening opening{Clocks::monotonicMs() - started, Clocks::processCpuMs() - startedCpu};
    const auto* section = page.findChild<TranscriptSection*>();
    if (!section || section->rows()->rows().size() != lines)
        std::fprintf(stderr, "expected %d transcript lines\n", lines);
    return opening;
}

} // namespace

int main(int argc, char** argv) {
    const BenchHome home;
    QApplication app(argc, argv);
    BenchLook::apply(app);

    auto config = AppConfig::defaultDocument();
    config.projects = {project()};
    ConfigStore::save(config);
    const auto kinds = transcripts();
    QStringList ids;
    for (int i = 0; i < kinds.size(); ++i)
        ids.append(generateItem(kinds[i], i));
    AppState state;

    bool within = true;
    double spacedCpu = 0;
    for (int i = 0; i < kinds.size(); ++i) {
        QList<double> runs;
        QList<double> cpu;
        for (int run = 0; run < kRuns; ++run) {
            const auto opening = openPage(state, ids[i], kinds[i].lines);
            runs.append(opening.ms);
            cpu.append(opening.cpuMs);
        }
        const auto what = QStringLiteral("item page with a transcript of %1 lines, %2, opened")
                              .arg(kinds[i].lines)
                              .arg(QString::fromUtf8(kinds[i].what));
        within = Figures::printRunsWithin(qPrintable(what), runs, kFloorMs) && within;
        const auto medianCpu = Figures::median(cpu);
        if (i == 0) {
            spacedCpu = medianCpu;
            std::printf("processor time: median %.1f ms\n", medianCpu);
            continue;
        }
        const auto ratio = medianCpu / spacedCpu;
        std::printf("processor time: median %.1f ms, ×%.2f of the spaced transcript's "
                    "(at most ×%.0f: %s)\n",
            medianCpu, ratio, kMostTimesSpaced, ratio <= kMostTimesSpaced ? "within" : "OVER");
        within = ratio <= kMostTimesSpaced && within;
    }
    return within ? 0 : 1;
}
