// How long the item page of a recorded call takes to open with a transcript of 3,000 lines and
// their speakers: the page built, laid out and drawn once offscreen. The item is generated in
// a temporary home first (not timed).

#include <cstdio>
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

// A player that never plays: the benchmark measures the page, not the audio.
class SilentPlayback : public PlaybackBackend {
public:
    void play() override { }
    void pause() override { }
    void seek(double) override { }
};

QString generateItem() {
    Project project;
    project.id = QStringLiteral("dom");
    project.name = QStringLiteral("Dom");
    auto config = AppConfig::defaultDocument();
    config.projects = {project};
    ConfigStore::save(config);

    SessionMeta meta;
    meta.startedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
    meta.id = SessionMeta::newId(project.id, meta.startedAt);
    meta.projectId = project.id;
    meta.projectName = project.name;
    meta.kind = QStringLiteral("import");
    meta.audioFile = QStringLiteral("audio.m4a");
    meta.duration = kLines * 4.0;
    meta.title = QStringLiteral("Długa rozmowa o budowie");
    const auto dir = Paths::sessions() + u'/' + meta.id;
    QDir().mkpath(dir);
    meta.save(dir);

    QByteArray srt;
    QByteArray segments;
    for (int i = 0; i < kLines; ++i) {
        const int start = i * 4;
        srt += QStringLiteral("%1\n%2:%3:%4,000 --> 00:00:00,000\nLinijka %1: rozmawiamy o "
                              "fundamentach, terminach dostaw i o tym, kto odbiera beton w "
                              "piątek rano, zanim przyjedzie ekipa od zbrojenia.\n\n")
                   .arg(i + 1)
                   .arg(start / 3600, 2, 10, QLatin1Char('0'))
                   .arg(start / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(start % 60, 2, 10, QLatin1Char('0'))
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

double openPage(AppState& state, const QString& id) {
    const auto started = Clocks::monotonicMs();
    ItemPage page(state, id, [](const QString&) { return std::make_unique<SilentPlayback>(); });
    page.resize(1360 - 260, 860);
    page.show();
    QCoreApplication::processEvents();
    page.grab(); // one full paint of what is on screen
    const double elapsed = Clocks::monotonicMs() - started;
    const auto* section = page.findChild<TranscriptSection*>();
    if (!section || section->rows()->rows().size() != kLines)
        std::fprintf(stderr, "expected %d transcript lines\n", kLines);
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    const BenchHome home;
    QApplication app(argc, argv);
    BenchLook::apply(app);

    const auto id = generateItem();
    AppState state;

    QList<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.append(openPage(state, id));
    const auto what = QStringLiteral("item page with a transcript of %1 lines opened").arg(kLines);
    return Figures::printRunsWithin(qPrintable(what), runs, kFloorMs) ? 0 : 1;
}
