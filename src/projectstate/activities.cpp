// AppState: the background jobs in progress, derived from the published state.

#include "appstate/app_state.h"
#include "library/localization.h"

namespace {

// Falls back to the raw id when no project has it, so the job still shows a detail.
QString projectNameOrId(const AppState& state, const QString& projectId) {
    const auto found = state.project(projectId);
    return found ? found->name : projectId;
}

} // namespace

// Builds the list afresh in a fixed order: sessions being analysed or transcribed, running state
// updates, translations, Figma syncs, then running questions. A one-letter prefix per kind keeps
// ids from different lists apart even when they share a subject id.
QList<Activity> AppState::activities() const {
    QList<Activity> jobs;
    for (const auto& loaded : sessions) {
        const bool analyzing = loaded.status == SessionStatus::analyzing;
        if (!analyzing && loaded.status != SessionStatus::transcribing)
            continue;
        jobs.append({QStringLiteral("i") + loaded.id,
            analyzing ? QStringLiteral("sparkles") : QStringLiteral("waveform"),
            analyzing ? L(QStringLiteral("Claude analizuje"))
                      : L(QStringLiteral("Transkrypcja (lokalnie)")),
            loaded.distinctTitle() + QStringLiteral(" · ")
                + pathName(loaded.meta.projectId, loaded.meta.groupId),
            Nav::item(loaded.id), loaded.distinctPart()});
    }
    for (const auto& projectId : projectStates.running)
        jobs.append({QStringLiteral("s") + projectId, QStringLiteral("square.stack.3d.up"),
            L(QStringLiteral("Claude aktualizuje stan tematu")), projectNameOrId(*this, projectId),
            Nav::project(projectId)});
    for (const auto& key : processing.translating) {
        // The item id is the key's text before its first colon: "abc:en" gives "abc". If the item
        // is gone, that id shows as the detail and the kept part is empty.
        const auto itemId = key.section(u':', 0, 0);
        const auto translated = item(itemId);
        jobs.append({QStringLiteral("t") + key, QStringLiteral("character.bubble"),
            L(QStringLiteral("Claude tłumaczy transkrypcję")),
            translated ? translated->distinctTitle() : itemId, Nav::item(itemId),
            translated ? translated->distinctPart() : KeptPart{}});
    }
    for (const auto& projectId : integrations.figmaSyncing)
        jobs.append(
            {QStringLiteral("f") + projectId, QStringLiteral("square.and.arrow.down.on.square"),
                L(QStringLiteral("Pobieram ekrany z Figmy")), projectNameOrId(*this, projectId),
                Nav::project(projectId)});
    // Explicit iterators give the key, which forms the id; questions open no page.
    for (auto ask = processing.asks.cbegin(); ask != processing.asks.cend(); ++ask) {
        if (ask->running)
            jobs.append({QStringLiteral("a") + ask.key(),
                QStringLiteral("bubble.left.and.text.bubble.right"),
                L(QStringLiteral("Claude odpowiada na pytanie")), ask->question, std::nullopt});
    }
    return jobs;
}

// Counts sessions in ready status; ready sessions never appear in activities().
int AppState::readyCount() const {
    return static_cast<int>(std::count_if(sessions.cbegin(), sessions.cend(),
        [](const SessionItem& loaded) { return loaded.status == SessionStatus::ready; }));
}
