// AppState::implement and AppState::exportNote: the two links between analysed items and the
// project's code repository.
#include "appstate/app_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"
#include "platform/terminal.h"
#include "processing/claude_code.h"

namespace {

QString terminalProblem(Terminal::Error error) {
    switch (error) {
    case Terminal::Error::noTerminal:
        return L(QStringLiteral(
            "nie znaleziono emulatora terminala (x-terminal-emulator, gnome-terminal, konsole, "
            "xterm…)"));
    case Terminal::Error::cannotStart:
        return L(QStringLiteral("nie udało się uruchomić terminala"));
    }
    return {};
}

QString handOffPrompt(const SessionItem& item) {
    QStringList open;
    for (const auto& request : item.openCRs())
        open.append(request.id);
    const auto which = open.isEmpty()
        ? QStringLiteral("wszystkie zmiany")
        : QStringLiteral("zmiany: ") + open.join(QStringLiteral(", "));
    const auto source = item.outputPath && !item.outputPath->isEmpty()
        ? *item.outputPath
        : item.dir + QStringLiteral("/result.json");
    return QStringLiteral("Przeczytaj ") + source + QStringLiteral(" (zrzuty ekranu są w ")
        + item.dir + QStringLiteral("/screens, kontekst projektu w ") + item.dir
        + QStringLiteral("/context.md) i wdróż ") + which
        + QStringLiteral(". Zacznij od krótkiego planu.");
}

// Where a project's notes go: its notes folder inside the repository ("docs/notes" unless
// set), else ~/Vessamoor/notes/<project id>. Absent when the setting leads outside the
// repository or the id cannot name a folder.
std::optional<QString> notesFolder(const Project& project) {
    if (const auto repository = project.repoPath()) {
        const auto relative = QDir::cleanPath(project.notesDir && !project.notesDir->isEmpty()
                ? *project.notesDir
                : QStringLiteral("docs/notes"));
        if (relative == u".")
            return QDir::cleanPath(*repository);
        // The repository stands where the item folder stands for names read from item files.
        return Paths::resolveInItem(*repository, relative);
    }
    if (!Paths::isPathComponent(project.id))
        return std::nullopt;
    return Paths::root() + QStringLiteral("/notes/") + project.id;
}

// Copies the item's screenshots into `assets`; names already there are left as they are.
void copyScreens(const QString& itemDir, const QString& assets) {
    const QDir screens(itemDir + QStringLiteral("/screens"));
    const auto names = screens.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (names.isEmpty())
        return;
    QDir().mkpath(assets);
    for (const auto& name : names) {
        // Only files that really lie in the item folder: a link to elsewhere is not copied.
        const auto source = Paths::resolveInItem(itemDir, QStringLiteral("screens/") + name);
        if (source && QFileInfo(*source).isFile())
            QFile::copy(*source, assets + u'/' + name);
    }
}

} // namespace

void AppState::implement(const SessionItem& target) {
    const auto owner = project(target.meta.projectId);
    const auto repository = owner ? owner->repoPath() : std::nullopt;
    if (!repository) {
        showError(L(QStringLiteral(
            "Ten temat nie ma ustawionego repozytorium (prawy klik na temacie → Edytuj temat…).")));
        return;
    }
    const auto claude = ClaudeCode::executable();
    if (!claude) {
        showError(
            L(QStringLiteral("Nie udało się otworzyć Claude Code: {}"), {ClaudeCode::notFound()}));
        return;
    }
    const auto script = target.dir + QStringLiteral("/wdroz.command");
    const auto text = ClaudeCode::interactiveScript(*repository, handOffPrompt(target), *claude);
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    if (!FileIO::writeAtomically(script, text.toUtf8())
        || !QFile::setPermissions(script, executable)) {
        showError(L(QStringLiteral("Nie udało się otworzyć Claude Code: {}"),
            {L(QStringLiteral("nie można zapisać pliku {}"), {script})}));
        return;
    }
    if (const auto started = Terminal::run(script); !started)
        showError(L(QStringLiteral("Nie udało się otworzyć Claude Code: {}"),
            {terminalProblem(started.error())}));
}

void AppState::exportNote(const ItemFolder& target, const QString& projectId) const {
    const auto itemDir = QDir::cleanPath(target.dir);
    const auto note = FileIO::readInItem(itemDir, QStringLiteral("note.md"));
    const auto owner = project(projectId);
    // The id names the copy: one read from the item's files must not add path levels.
    if (!note || !owner || !Paths::isPathComponent(target.id))
        return;
    const auto folder = notesFolder(*owner);
    if (!folder)
        return;
    QDir().mkpath(*folder);
    const auto destination = *folder + u'/' + target.id + QStringLiteral(".md");
    // Written beside the old copy and renamed over it: a failed export keeps the old note.
    if (!FileIO::writeAtomically(destination, *note))
        return;
    ::copyScreens(itemDir, *folder + QStringLiteral("/assets/") + target.id);
    FileIO::writeAtomically(itemDir + QStringLiteral("/output.txt"), destination.toUtf8());
}
