// AppState::writeContext: the context.md brief that tells an analysis by Claude where an item
// belongs. Its texts are fixed Polish words of the brief, never translated.
#include "appstate/app_state.h"

#include <QLocale>

#include "library/file_io.h"
#include "library/graphemes.h"
#include "library/localization.h"

namespace {

// Items listed per project in the inbox brief.
constexpr int inboxItemsPerProject = 8;
// Other items described in a project's context.
constexpr int projectItems = 40;
// Length passed to Graphemes::cut for the body excerpt of an item that is not a recording.
constexpr int bodyExcerpt = 1500;

QString quoted(const QString& text) {
    return QStringLiteral("„") + text + QStringLiteral("”");
}

// Keeps a reference to the AppState, so it must not outlive it; the interface locale is read once,
// when the writer is made.
class ContextWriter {
public:
    explicit ContextWriter(const AppState& state)
        : m_state(state)
        , m_locale(UILang::locale()) { }

    // Only projects whose aiMode is AIMode::claude are listed. The projectId and groupId are
    // spelled out so the brief names each target, followed by the project's claude groups and up
    // to 8 of its items.
    QString projectsList() const {
        QString text = QStringLiteral("# Projekty (do przypisania elementu)\n\n");
        for (const auto& project : m_state.config.projects) {
            if (m_state.aiMode(project.id) != AIMode::claude)
                continue;
            text += QStringLiteral("## ") + project.name + QStringLiteral(" (projectId: ")
                + project.id + QStringLiteral(")\n") + project.description + u'\n';
            for (const auto& group : claudeGroups(project))
                text += QStringLiteral("- grupa: ") + m_state.pathName(project.id, group.id)
                    + QStringLiteral(" (groupId: ") + group.id + QStringLiteral(")\n");
            for (const auto& item : material(project.id, {}, inboxItemsPerProject))
                text += QStringLiteral("- materiał: [") + item.kindLabel() + QStringLiteral("] ")
                    + quoted(item.title()) + u'\n';
            text += u'\n';
        }
        return text;
    }

    // The context of the item `itemId`, whose record is `meta`.
    QString projectContext(const QString& itemId, const SessionMeta& meta) const {
        const auto project = m_state.project(meta.projectId);
        // A project that no longer exists gives empty text, and writeContext still writes it to
        // context.md.
        if (!project)
            return {};
        QString text = QStringLiteral("# Kontekst projektu ") + project->name
            + QStringLiteral("\n\n") + project->description + QStringLiteral("\n\n");
        text += QStringLiteral("Element jest w: ") + m_state.pathName(meta.projectId, meta.groupId)
            + QStringLiteral("\n\n");
        QStringList groupLines;
        for (const auto& group : claudeGroups(*project))
            groupLines.append(QStringLiteral("- ") + m_state.pathName(project->id, group.id));
        // The groups heading is left out when no group of the project is in claude mode.
        if (!groupLines.isEmpty())
            text += QStringLiteral("## Grupy\n") + groupLines.join(u'\n') + QStringLiteral("\n\n");
        text += QStringLiteral("## Inne materiały w projekcie (najnowsze najpierw)\n\n");
        for (const auto& item : material(project->id, itemId, projectItems)) {
            // Recordings get a limit of 0, so describe leaves out their body; other items get an
            // excerpt.
            text += describe(item, item.meta.isRecording() ? 0 : bodyExcerpt);
        }
        return text;
    }

private:
    QList<ItemGroup> claudeGroups(const Project& project) const {
        QList<ItemGroup> groups;
        // A project without a groups list is treated as having none.
        for (const auto& group : project.groups.value_or(QList<ItemGroup>{}))
            if (m_state.aiMode(project.id, group.id) == AIMode::claude)
                groups.append(group);
        return groups;
    }

    // The newest items of the project that Claude may read, without the excluded one.
    QList<SessionItem> material(
        const QString& projectId, const QString& excludedId, qsizetype limit) const {
        QList<SessionItem> found;
        for (const auto& item : m_state.sessions) {
            // The limit is checked at the top of the loop, so a limit of 0 yields nothing. Items
            // keep the order of m_state.sessions.
            if (found.size() == limit)
                break;
            if (item.meta.projectId == projectId && item.id != excludedId
                && m_state.usesClaude(item.meta))
                found.append(item);
        }
        return found;
    }

    QString describe(const SessionItem& item, int bodyLimit) const {
        const auto& meta = item.meta;
        QString text = QStringLiteral("### [") + item.kindLabel() + QStringLiteral("] ")
            + m_locale.toString(meta.startedAt.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"))
            + QStringLiteral(" — ") + quoted(item.title()) + u'\n';
        text
            += QStringLiteral("- grupa: ") + m_state.pathName(meta.projectId, meta.groupId) + u'\n';
        text += QStringLiteral("- folder: ") + item.dir + u'\n';
        // A missing sender or recipient is shown as "?".
        if (meta.email)
            text += QStringLiteral("- od: ") + meta.email->from.value_or(QStringLiteral("?"))
                + QStringLiteral(" → do: ") + meta.email->to.value_or(QStringLiteral("?")) + u'\n';
        if (meta.userNote)
            text += QStringLiteral("- opis użytkownika: ") + *meta.userNote + u'\n';
        if (item.result && item.result->summary)
            text += QStringLiteral("- podsumowanie: ") + *item.result->summary + u'\n';
        if (item.result) {
            for (const auto& request :
                item.result->changeRequests.value_or(QList<NoteResult::ChangeRequest>{})) {
                // Each change request is marked done or open by whether its id is in the item's
                // doneCRs.
                const bool done = item.doneCRs.contains(request.id);
                text += QStringLiteral("- ") + request.id + u' ' + request.title
                    + (done ? QStringLiteral(" [zrobione]\n") : QStringLiteral(" [otwarte]\n"));
            }
        }
        if (const auto body = item.bodyText(); bodyLimit > 0 && body) {
            // When cut gives nothing, the whole body is used; newlines become spaces so the
            // excerpt stays on one bullet line.
            const auto excerpt = Graphemes::cut(*body, bodyLimit).value_or(*body);
            text += QStringLiteral("- treść (fragment): ") + QString(excerpt).replace(u'\n', u' ')
                + u'\n';
        }
        // The trailing newline leaves a blank line between item entries.
        return text + u'\n';
    }

    const AppState& m_state;
    QLocale m_locale;
};

} // namespace

void AppState::writeContext(const ItemFolder& target) const {
    const auto meta = SessionMeta::load(target.dir);
    // Nothing is written when the record cannot be loaded or the item does not use claude.
    if (!meta || !usesClaude(*meta))
        return;
    const ContextWriter writer(*this);
    // Inbox items get the list of all claude projects to choose from, and other items get their
    // own project's context.
    const auto text = meta->projectId == kInboxId ? writer.projectsList()
                                                  : writer.projectContext(target.id, *meta);
    FileIO::writeAtomically(target.dir + QStringLiteral("/context.md"), text.toUtf8());
}
