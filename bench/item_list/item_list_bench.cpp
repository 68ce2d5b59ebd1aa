// How long a page takes to build and show the item list of a project with 5,000 items: the
// list model over the loaded items, the page's filter, the painted list inside the page frame,
// laid out and drawn once. The library is generated in a temporary home first (not timed).

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QSortFilterProxyModel>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "library/app_config.h"
#include "library/config_store.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/page_scroll.h"
#include "support/bench_home.h"
#include "support/bench_look.h"
#include "support/clocks.h"
#include "support/figures.h"

namespace {

constexpr int kItems = 5000;
constexpr int kRuns = 7;
constexpr double kFloorMs = 100;

void generateLibrary() {
    Project project;
    project.id = QStringLiteral("dom");
    project.name = QStringLiteral("Dom");
    project.groups = QList<ItemGroup>{{QStringLiteral("g-1"), QStringLiteral("Parter"), {}, {}}};
    auto config = AppConfig::defaultDocument();
    config.projects = {project};
    ConfigStore::save(config);

    const QStringList kinds = {"note", "email", "text", "file", "image", "pin"};
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kItems; ++i) {
        SessionMeta meta;
        meta.startedAt = start.addSecs(-600LL * i);
        meta.id = SessionMeta::newId(project.id, meta.startedAt) + u'-' + QString::number(i);
        meta.projectId = project.id;
        meta.projectName = project.name;
        meta.kind = kinds[i % kinds.size()];
        meta.title = QStringLiteral("Rozmowa %1 o postępie prac").arg(i);
        if (i % 3 == 0)
            meta.groupId = QStringLiteral("g-1");
        if (i % 7 == 0)
            meta.userNote = QStringLiteral("oddzwonić");
        const auto dir = Paths::sessions() + u'/' + meta.id;
        QDir().mkpath(dir);
        meta.save(dir);
    }
}

double buildAndShow(AppState& state) {
    const auto started = Clocks::monotonicMs();
    ItemListModel items(state);
    QSortFilterProxyModel page;
    page.setFilterRole(ItemListModel::ProjectIdRole);
    page.setFilterFixedString(QStringLiteral("dom"));
    page.setSourceModel(&items);
    PageScroll frame;
    auto* list = new ItemListView(state, &page, true);
    frame.addContent(list);
    frame.resize(1360 - 260, 860);
    frame.show();
    QCoreApplication::processEvents();
    frame.grab(); // one full paint of what is on screen
    const double elapsed = Clocks::monotonicMs() - started;
    if (page.rowCount() != kItems)
        std::fprintf(stderr, "expected %d rows, got %d\n", kItems, page.rowCount());
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    const BenchHome home;
    QApplication app(argc, argv);
    BenchLook::apply(app);

    generateLibrary();
    AppState state;
    std::printf("library: %lld items loaded\n", static_cast<long long>(state.sessions.size()));

    QList<double> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.append(buildAndShow(state));
    const auto what = QStringLiteral("item list of %1 items built and shown").arg(kItems);
    return Figures::printRunsWithin(qPrintable(what), runs, kFloorMs) ? 0 : 1;
}
