/*
 * Runs scripted developer scenarios, each turned on by an environment variable, against the live
 * application state. schedule reads each variable and passes its text to a scenario function,
 * which parses it and queues its work through afterLoad, so the work runs only once the library
 * listing has finished. Scenarios that report print lines, then either poll the state with every
 * until an asynchronous result shows up, or end the process at once; a failure prints its line and
 * exits with status 1. Every timer and connection uses the state as its context, so queued work is
 * dropped together with the state. runMixTest is checked on its own because it ends the process
 * straight away.
 */
#include "app/test_hooks.h"

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <nlohmann/json.hpp>

#include "app/batch_modes.h"
#include "appstate/app_state.h"
#include "appstate/item_drag.h"
#include "audio/audio_tools.h"
#include "library/srt_reader.h"

namespace TestHooks {
namespace {

using BatchModes::printLine;

// A variable that is set to empty text still counts as set, so it turns its scenario on with an
// empty value; only an unset variable gives nullopt.
std::optional<QString> variable(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A plain delay that does not wait for loading, used for steps inside a scenario that has already
// passed afterLoad.
void after(AppState& state, int milliseconds, std::function<void()> run) {
    QTimer::singleShot(milliseconds, &state, std::move(run));
}

// A failure line of a scenario that reports: printed, and the process ends with status 1.
void fail(const QString& line) {
    printLine(line);
    // endProcess only queues the exit, so every caller must still return; any statements after it
    // would otherwise run before the event loop turns.
    endProcess(1);
}

// Checks `done` every `milliseconds` until it returns true; the timer lives as long as the state.
void every(AppState& state, int milliseconds, std::function<bool()> done) {
    // The timer is parented to the state, so it is deleted with the state. Once it is stopped it
    // stays allocated until then, and a check that never returns true keeps polling for the life
    // of the process.
    auto* timer = new QTimer(&state);
    // The timer itself is the connection's context, so the check cannot fire after the timer is
    // gone.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, done = std::move(done)] {
        if (done())
            timer->stop();
    });
    timer->start(milliseconds);
}

// The number of strings in a translation file; -1 when it is missing or not a list of strings.
int translatedCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Parsing runs with exceptions turned off, so malformed JSON yields a discarded value, which
    // is not an array and therefore gives -1. For example, ["a","b"] gives 2, and an empty array
    // gives 0.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_array())
        return -1;
    for (const auto& line : json) {
        if (!line.is_string())
            return -1;
    }
    return static_cast<int>(json.size());
}

// "TWF_SELECT": project|group|item ":" id, or inbox; anything else is the home page.
Nav selection(const QString& value) {
    // Cut at the first ":" only, empty pieces dropped.
    const auto colon = value.indexOf(u':');
    // For example, "item:abc:def" gives kind "item" and id "abc:def". ":x" drops its empty first
    // piece, which leaves kind "x" with no id and leads to the home page.
    QStringList pieces{colon < 0 ? value : value.left(colon)};
    if (colon >= 0)
        pieces.append(value.mid(colon + 1));
    pieces.removeAll(QString());
    const auto kind = pieces.value(0);
    const auto id = pieces.value(1);
    if (kind == QLatin1String("inbox"))
        return Nav::inbox();
    // A known kind with no id, such as "project" or "project:", also falls back to the home page.
    if (id.isEmpty())
        return Nav::home();
    if (kind == QLatin1String("project"))
        return Nav::project(id);
    if (kind == QLatin1String("group"))
        return Nav::group(id);
    if (kind == QLatin1String("item"))
        return Nav::item(id);
    return Nav::home();
}

// The drop "TWF_DROP" simulates for its first piece: an item of this process for
// "twf-item:<id>", the file's address for a readable file, else nothing; with "TWF_DROP_PROMISE"
// the file's bytes as data that exists only during the drop. The caller owns it.
QMimeData* dropData(const QString& piece, bool promised) {
    // A promise always carries the audio/mp4 format; an unreadable file gives that format with
    // empty bytes.
    if (promised) {
        // Only the data itself, as another program's file promise would hand it over.
        auto* data = new QMimeData;
        QFile file(piece);
        data->setData(QStringLiteral("audio/mp4"),
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        return data;
    }
    // The text after the prefix is taken as the item id, with nothing checked.
    if (piece.startsWith(ItemDrag::textPrefix()))
        return ItemDrag::encode({piece.mid(ItemDrag::textPrefix().size())});
    auto* data = new QMimeData;
    // A path that cannot be read yields data with no formats at all, so the drop line prints an
    // empty type list.
    if (QFileInfo(piece).isReadable())
        data->setUrls({QUrl::fromLocalFile(QFileInfo(piece).absoluteFilePath())});
    return data;
}

// The loaded item of that folder; a folder outside the list goes by its folder name.
ItemFolder folderAt(const AppState& state, const QString& dir) {
    // Both sides are cleaned, so "/x/notes/" matches a stored "/x/notes". The fallback builds the
    // folder from the last path component, giving "notes" with the path "/x/notes".
    const auto path = QDir::cleanPath(dir);
    for (const auto& entry : state.sessions) {
        if (QDir::cleanPath(entry.dir) == path)
            return entry.folder();
    }
    return {QFileInfo(path).fileName(), path};
}

void select(AppState& state, const QString& value) {
    // The value is parsed when the scenario is scheduled and the page is captured by value; it is
    // applied 1.5 s later, or once loading ends.
    afterLoad(state, 1500, [&state, page = selection(value)] { state.setNav(page); });
}

void import(AppState& state, const QString& value) {
    // For "a.m4a|b.m4a|topic", the last piece is the topic and the rest are files. A value with no
    // "|" becomes the topic alone, with an empty file list.
    auto files = value.split(u'|');
    const auto topic = files.takeLast();
    afterLoad(
        state, 1000, [&state, files, topic] { state.importFiles(files, topic, std::nullopt); });
}

// The value is "scope|question". A scope of "project:<id>" asks within that project; any other
// scope asks from the home page.
void ask(AppState& state, const QString& value) {
    const auto pieces = value.split(u'|');
    afterLoad(state, 0, [&state, pieces] {
        // A question that asks nothing would never get an answer to wait for.
        if (pieces.value(1).trimmed().isEmpty()) {
            fail(QStringLiteral("ASK: brak pytania"));
            return;
        }
        // The number 8 is the length of "project:", so what follows it is the project id.
        const auto scope = pieces[0].startsWith(QLatin1String("project:"))
            ? Nav::project(pieces[0].mid(8))
            : Nav::home();
        state.ask(pieces[1], scope);
        // The poll waits while no entry exists under askKey(scope) or while that entry is still
        // running. It then prints the answer (empty text when there is none) and exits with 0.
        every(state, 1000, [&state, key = AppState::askKey(scope)] {
            const auto entry = state.processing.asks.constFind(key);
            if (entry == state.processing.asks.cend() || entry->running)
                return false;
            printLine(QStringLiteral("ANSWER:\n") + entry->answer.value_or(QString()));
            endProcess(0);
            return true;
        });
    });
}

// The value is "path|projectId" with an optional "|groupId". Fewer than two pieces schedule
// nothing and print nothing.
void drop(AppState& state, const QString& value, bool promised) {
    const auto pieces = value.split(u'|');
    if (pieces.size() < 2)
        return;
    afterLoad(state, 1000, [&state, pieces, promised] {
        // unique_ptr takes ownership of what dropData returns, so the data is freed when the
        // lambda ends.
        const std::unique_ptr<QMimeData> data(dropData(pieces[0], promised));
        printLine(QStringLiteral("DROP types=") + BatchModes::listText(data->formats()));
        const auto group = pieces.size() > 2 ? std::optional(pieces[2]) : std::nullopt;
        const bool accepted = state.handleDrop(*data, true, pieces[1], group);
        printLine(QStringLiteral("DROP accepted=Optional(%1)").arg(boolText(accepted)));
    });
}

void figma(AppState& state, const QString& projectId) {
    afterLoad(state, 1000, [&state, projectId] {
        // Without the topic nothing is fetched and no message comes.
        if (!state.project(projectId)) {
            fail(QStringLiteral("FIGMA: brak tematu"));
            return;
        }
        state.syncFigma(projectId);
        // Only a message for the project ends the wait; the poll continues while a sync for it is
        // still listed.
        every(state, 2000, [&state, projectId] {
            const auto& figma = state.integrations;
            if (figma.figmaSyncing.contains(projectId) || !figma.figmaMessage.contains(projectId))
                return false;
            printLine(QStringLiteral("FIGMA: ") + figma.figmaMessage.value(projectId));
            endProcess(0);
            return true;
        });
    });
}

// -1 stands for no proposal or a proposal without a change list, and "-" for no error. The process
// exits with 0 even when an error is printed.
void printStateLine(qsizetype changes, const QString& error) {
    printLine(QStringLiteral("STATE: proposal=%1 err=%2").arg(changes).arg(error));
    endProcess(0);
}

void rebuild(AppState& state, const QString& projectId) {
    afterLoad(state, 1000, [&state, projectId] {
        state.rebuildState(projectId);
        const auto& states = state.projectStates;
        // A run reports through running, then a proposal or an error; when none started (no
        // analysed item of the topic has its AI on, or there is no such topic) nothing will.
        if (!states.running.contains(projectId) && !states.errors.contains(projectId)) {
            printStateLine(-1, QStringLiteral("brak materiałów do przebudowy"));
            return;
        }
        every(state, 2000, [&state, projectId] {
            const auto& states = state.projectStates;
            // The poll waits while the run is listed as running, and also while neither a proposal
            // nor an error exists yet.
            if (states.running.contains(projectId)
                || (!states.proposals.contains(projectId) && !states.errors.contains(projectId)))
                return false;
            const auto proposal = states.proposals.constFind(projectId);
            // For example, a proposal with 3 changes and no error prints "STATE: proposal=3
            // err=-".
            const auto changes = proposal != states.proposals.cend() && proposal->changes
                ? proposal->changes->size()
                : -1;
            printStateLine(changes, states.errors.value(projectId, QStringLiteral("-")));
            return true;
        });
    });
}

// Prints nothing and stays silent when the item is missing or has no suggestion; otherwise the
// item is assigned to the suggested project and group.
void accept(AppState& state, const QString& itemId) {
    afterLoad(state, 1000, [&state, itemId] {
        const auto found = state.item(itemId);
        if (!found)
            return;
        if (const auto place = state.suggestion(*found))
            state.assign(*found, place->projectId, place->groupId);
    });
}

void share(AppState& state, const QString& itemId) {
    afterLoad(state, 1000, [&state, itemId] {
        // The call is made only for its own effect: its result is discarded and nothing is
        // printed.
        if (const auto found = state.item(itemId))
            (void)state.exportableAudio(*found);
    });
}

void translate(AppState& state, const QString& value) {
    const auto pieces = value.split(u'|');
    // split always returns at least one piece, so pieces[0] exists; a missing language becomes
    // empty and fails the check below.
    afterLoad(state, 1000, [&state, itemId = pieces[0], language = pieces.value(1)] {
        const auto found = state.item(itemId);
        if (!found || language.isEmpty()) {
            fail(QStringLiteral("TRANSLATE: brak"));
            return;
        }
        QStringList lines;
        for (const auto& line : parseSRT(found->dir + QStringLiteral("/transcript.srt")))
            lines.append(line.text);
        state.translate(*found, lines, language);
        // For example, dir "/x/n1" with language "en" gives "/x/n1/transcript.en.json".
        const auto output = found->dir + QStringLiteral("/transcript.") + language + ".json";
        every(state, 2000,
            [&state, key = AppState::translationKey(itemId, language), sent = lines.size(),
                output] {
                // Once the translation key leaves the translating set, the line reports how many
                // lines were sent and how many strings the output file holds, or -1 when the file
                // is missing or not valid.
                if (state.processing.translating.contains(key))
                    return false;
                printLine(QStringLiteral("TRANSLATE: lines=%1 out=%2")
                              .arg(sent)
                              .arg(translatedCount(output)));
                endProcess(0);
                return true;
            });
    });
}

void recordingTest(AppState& state, const QString& projectId) {
    const auto toggle = [&state](bool here) {
        // A start or stop that fails shows an alert (no microphone, for one) and waits in it until
        // it is closed. No one is there to close it, so the test does, from within that wait,
        // and the alert's text is the outcome.
        const auto reported = QObject::connect(&state, &AppState::errorShown, &state,
            [](const QString& message) { fail(QStringLiteral("RECTEST: błąd: ") + message); });
        // The zero-delay timer fires only if start or stop spins a nested event loop, as an open
        // alert does. The shared flag is reset once the toggle returns, so a later firing closes
        // nothing.
        const auto toggling = std::make_shared<bool>(true);
        QTimer::singleShot(0, &state, [toggling] {
            if (auto* alert = QGuiApplication::modalWindow(); alert && *toggling)
                alert->close();
        });
        if (state.recording.isRecording)
            state.stopNote();
        else
            state.startNote(here);
        *toggling = false;
        // Errors from steps after the toggle are no longer reported as test failures.
        QObject::disconnect(reported);
    };
    // The steps are: open the project page, start recording with here set to true, wait 12 s,
    // print whether system audio is captured, stop, wait 6 s, then exit with 0.
    afterLoad(state, 1000, [&state, projectId, toggle] {
        state.setNav(Nav::project(projectId));
        toggle(true);
        after(state, 12000, [&state, toggle] {
            printLine(QStringLiteral("RECTEST: system=")
                + boolText(state.recording.capturingSystemAudio));
            toggle(false);
            after(state, 6000, [] { endProcess(0); });
        });
    });
}

void trashTest(AppState& state, const QString& projectId) {
    afterLoad(state, 1000, [&state, projectId] {
        // The test uses the first loaded item of the project. It nests the group "TestPod" inside
        // "TestGrupa", moves the item into the inner group, and then moves the outer group to the
        // trash.
        const auto first = std::find_if(state.sessions.cbegin(), state.sessions.cend(),
            [&](const SessionItem& entry) { return entry.meta.projectId == projectId; });
        const auto tested = first == state.sessions.cend() ? std::nullopt : std::optional(*first);
        const auto outer = tested
            ? state.addGroup(projectId, std::nullopt, QStringLiteral("TestGrupa"))
            : std::nullopt;
        const auto inner
            = outer ? state.addGroup(projectId, *outer, QStringLiteral("TestPod")) : std::nullopt;
        // inner is absent when the project has no item or when either addGroup returns nothing.
        if (!inner) {
            fail(QStringLiteral("TRASHTEST: brak danych"));
            return;
        }
        const auto itemId = tested->id;
        state.move(*tested, projectId, *inner);
        state.reloadSessions();
        state.trashGroup(*outer);

        // hidden requires all of these: the item is gone from the list, it appears among the
        // trashed items, and both groups are gone.
        const bool hidden = !state.item(itemId)
            && std::any_of(state.trashedItems.cbegin(), state.trashedItems.cend(),
                [&](const SessionItem& entry) { return entry.id == itemId; })
            && !state.group(*inner) && !state.group(*outer);
        // The entry of "TestGrupa": what the user had in the trash before stays there.
        const auto trash = state.config.trash.value_or(QList<TrashEntry>());
        const auto entry = std::find_if(trash.cbegin(), trash.cend(), [&](const TrashEntry& e) {
            const auto groups = e.groups.value_or(QList<ItemGroup>());
            return std::any_of(groups.cbegin(), groups.cend(),
                [&](const ItemGroup& group) { return group.id == *outer; });
        });
        if (entry == trash.cend()) {
            fail(QStringLiteral("TRASHTEST: brak wpisu"));
            return;
        }
        state.restore(*entry);
        const auto restoredItem = state.item(itemId);
        const auto restoredGroup = state.group(*inner);
        // Restoring counts only when the item is back in the inner group and the inner group's
        // parent is again the outer group.
        const bool restored = restoredItem && restoredItem->meta.groupId == inner && restoredGroup
            && restoredGroup->group.parentId == outer;
        printLine(QStringLiteral("TRASHTEST: ukryte=%1 przywrócone=%2 kosz=%3")
                      .arg(boolText(hidden), boolText(restored))
                      .arg(state.config.trash.value_or(QList<TrashEntry>()).size()));

        // Back where it was, in its own group.
        if (restoredItem)
            state.move(*restoredItem, projectId, tested->meta.groupId);
        // The inner group is dissolved before the outer one, and the process exits with 0 whatever
        // the outcome.
        state.dissolveGroup(*inner);
        state.dissolveGroup(*outer);
        endProcess(0);
    });
}

// analyze is false for TWF_RETRANSCRIBE and true for TWF_PROCESS.
void process(AppState& state, const QString& dir, bool analyze) {
    afterLoad(
        state, 1000, [&state, dir, analyze] { state.process(folderAt(state, dir), analyze); });
}

} // namespace

// Loading is checked when the timer fires, not when the call is made. If the state is still
// loading, run waits for one loadFinished, so it runs exactly once. For example, with a delay of
// 1000 ms and loading that ends at 3 s, run happens at 3 s; if loading ended at 0.5 s, run happens
// at 1 s.
void afterLoad(AppState& state, int milliseconds, std::function<void()> run) {
    QTimer::singleShot(milliseconds, &state, [&state, run = std::move(run)] {
        if (state.isLoading())
            QObject::connect(
                &state, &AppState::loadFinished, &state, run, Qt::SingleShotConnection);
        else
            run();
    });
}

// The folder must hold mic.m4a and system.m4a; the mix goes to TWF_MIXOUT, or to /tmp/mix.m4a when
// that is unset.
bool runMixTest() {
    const auto folder = variable("TWF_MIXTEST");
    if (!folder)
        return false;
    const auto output = variable("TWF_MIXOUT").value_or(QStringLiteral("/tmp/mix.m4a"));
    const QDir dir(*folder);
    const auto system = dir.filePath(QStringLiteral("system.m4a"));
    const bool mixed = AudioTools::mix(dir.filePath(QStringLiteral("mic.m4a")), system, output);
    // The output's extension (after its last dot in the file name) becomes "conv.m4a".
    auto converted = output;
    const auto dot = converted.lastIndexOf(u'.');
    // Only a dot after the last slash is cut. So "/tmp/mix.m4a" becomes "/tmp/mix.conv.m4a", while
    // "/tmp/a.b/out" becomes "/tmp/a.b/out.conv.m4a".
    if (dot > converted.lastIndexOf(u'/'))
        converted.truncate(dot);
    converted += QStringLiteral(".conv.m4a");
    const bool convert = AudioTools::convertToM4A(system, converted);
    // The exit status is 0 either way; the two results appear only in the printed line.
    printLine(QStringLiteral("MIXTEST: mix=%1 convert=%2").arg(boolText(mixed), boolText(convert)));
    endProcess(0);
    return true;
}

// Each variable is checked on its own, so several scenarios can be scheduled together, each with
// its own delay.
void schedule(AppState& state) {
    if (const auto value = variable("TWF_SELECT"))
        select(state, *value);
    if (const auto value = variable("TWF_IMPORT"))
        import(state, *value);
    if (const auto value = variable("TWF_ASK"))
        ask(state, *value);
    if (const auto value = variable("TWF_DROP"))
        drop(state, *value, qEnvironmentVariableIsSet("TWF_DROP_PROMISE"));
    if (const auto value = variable("TWF_FIGMA"))
        figma(state, *value);
    if (const auto value = variable("TWF_REBUILD"))
        rebuild(state, *value);
    if (const auto value = variable("TWF_ACCEPT"))
        accept(state, *value);
    if (const auto value = variable("TWF_SHARE"))
        share(state, *value);
    if (const auto value = variable("TWF_TRANSLATE"))
        translate(state, *value);
    if (const auto value = variable("TWF_RECTEST"))
        recordingTest(state, *value);
    if (const auto value = variable("TWF_TRASHTEST"))
        trashTest(state, *value);
    if (const auto value = variable("TWF_RETRANSCRIBE"))
        process(state, *value, false);
    if (const auto value = variable("TWF_PROCESS"))
        process(state, *value, true);
}

void endProcess(int status) {
    // stdout is flushed first, so printed lines reach a pipe before the process exits.
    std::fflush(stdout);
    // The exit is queued so that it takes effect once the event loop runs; an exit requested
    // before exec starts would otherwise have no effect.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [status] { QCoreApplication::exit(status); },
        Qt::QueuedConnection);
}

QString navText(const Nav& page) {
    return AppState::askKey(page);
}

} // namespace TestHooks
