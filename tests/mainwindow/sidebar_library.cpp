/*
 * Builds, before each test that derives from it, the library the header describes. It writes a
 * configuration with three topics, nested groups and three trash entries, then seven items with
 * timestamps one minute apart, plus their statuses and one result, and only then creates the
 * AppState. startTranscribing launches a long-running script through the state's pipeline runner
 * and waits for the status file that script writes. rowCenter turns a sidebar row key into a
 * global screen point for tests that drive the pointer.
 */
#include "sidebar_library.h"

#include <QTest>

#include "appstate/sidebar_model.h"
#include "mainwindow/sidebar_tree.h"
#include "mainwindow/sidebar_view.h"
#include "processing/pipeline_runner.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

void SidebarLibrary::SetUp() {
    auto config = configWith({
        project("alfa", "Alfa & Co",
            {group("g-top", "Klienci"), group("g-mid", "Umowy", QStringLiteral("g-top")),
                group("g-low", "Aneksy", QStringLiteral("g-mid")),
                group("g-off", "Prywatne", std::nullopt, AIMode::off)}),
        project("beta", "Beta"),
        project("gamma", "Gamma"),
    });
    // Index 1 is beta in the list above, so this turns AI off for that topic alone.
    config.projects[1].aiMode = AIMode::off;
    QList<TrashEntry> trash;
    // Three entries, which the trash row later shows as its count.
    for (const auto& name : {"Stary temat", "Stara grupa", "Notatka"})
        trash.append(
            TrashEntry{QString::fromUtf8(name), QStringLiteral("item"), QString::fromUtf8(name),
                QDateTime(QDate(2024, 2, 1), QTime(8, 0), Qt::UTC), {}, {}, {}, {}});
    config.trash = trash;
    writeConfig(config);

    // Each call to add takes the next minute, so items are stamped in the order they are added:
    // i-inbox2 at 9:00, i-inbox1 at 9:01, and so on up to i-done at 9:06.
    int minute = 0;
    const auto add = [&minute](const char* id, const char* projectId,
                         std::optional<QString> groupId, const char* title,
                         const std::function<void(SessionMeta&)>& adjust = {}) {
        // The title is set first and the optional adjuster runs after it, so an adjuster sees the
        // title and may change it.
        writeItem(QString::fromUtf8(id), QString::fromUtf8(projectId), groupId,
            QDateTime(QDate(2024, 3, 2), QTime(9, minute++), Qt::UTC), [&](SessionMeta& meta) {
                meta.title = QString::fromUtf8(title);
                if (adjust)
                    adjust(meta);
            });
    };
    add("i-inbox2", "_inbox", std::nullopt, "Telefon od Marka");
    add("i-inbox1", "_inbox", std::nullopt, "Zrzut z przeglądarki");
    add("i-beta", "beta", std::nullopt, "Notatka o budżecie");
    add("i-ready", "alfa", QStringLiteral("g-low"), "Aneks nr 2");
    add("i-error", "alfa", QStringLiteral("g-mid"), "Umowa ramowa");
    add("i-local", "alfa", QStringLiteral("g-top"), "Rozmowa poufna",
        [](SessionMeta& meta) { meta.aiMode = AIMode::off; });
    add("i-done", "alfa", std::nullopt, "Spotkanie z klientem",
        [](SessionMeta& meta) { meta.kind = QStringLiteral("note"); });
    // Gives i-done two result entries, cr1 and cr2.
    writeResult(QStringLiteral("i-done"), {QStringLiteral("cr1"), QStringLiteral("cr2")});
    writeStatus(QStringLiteral("i-done"), "done");
    writeStatus(QStringLiteral("i-ready"), "ready");
    writeStatus(QStringLiteral("i-error"), "error");
    writeStatus(QStringLiteral("i-beta"), "done");
    state = std::make_unique<AppState>();
}

void SidebarLibrary::startTranscribing(const QString& itemId) {
    // The script writes "transcribing" into the status file under the folder given as its first
    // argument, then replaces itself with a 60-second sleep, so the child stays alive through the
    // test.
    const auto script = TestHome::writeExecutable(
        QStringLiteral("app/busy.sh"), "echo transcribing > \"$1/status\"\nexec sleep 60\n");
    const auto item = state->item(itemId);
    ASSERT_TRUE(item);
    state->pipelineRunner().start(
        item->folder(), script, QProcessEnvironment::systemEnvironment(), {});
    // Polls for up to five seconds until the status file starts with the word, then reloads so the
    // state sees the item as transcribing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/status").arg(itemId))
                .startsWith("transcribing");
        },
        5000));
    state->reloadSessions();
}

QPoint SidebarLibrary::rowCenter(const SidebarView& view, const QString& key) {
    auto& tree = view.tree();
    // A key the model doesn't know gives an invalid index. The test is then marked failed, but a
    // point is still returned.
    const auto index = view.model().indexOf(key);
    EXPECT_TRUE(index.isValid()) << key.toStdString();
    // visualRect is in viewport coordinates, so the viewport, not the tree, maps the point to the
    // screen.
    return tree.viewport()->mapToGlobal(tree.visualRect(index).center());
}
