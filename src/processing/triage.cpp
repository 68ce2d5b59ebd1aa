/*
 * Files analysed items and tells the user about it. suggestion turns the result's suggested
 * project and group into a place whose AI resolves to claude. autoAssignOrNotify files the item
 * there when confident, else only notifies, and assign moves an item and, for one leaving the
 * inbox already done, starts analysis or queues a state update.
 */
#include "appstate/app_state.h"

#include "library/localization.h"
#include "platform/desktop_notifications.h"

namespace {

// A suggestion at least this confident files an inbox item without asking.
constexpr double kAutoAssignConfidence = 0.85;

} // namespace

std::optional<Place> AppState::suggestion(const SessionItem& target) const {
    if (!target.result || !target.result->suggestedProjectId)
        return std::nullopt;
    const auto projectId = *target.result->suggestedProjectId;
    const auto suggested = project(projectId);
    // A project that is gone, or whose AI is not claude, yields no suggestion at all.
    if (!suggested || aiMode(projectId) != AIMode::claude)
        return std::nullopt;
    const auto groupId = target.result->suggestedGroupId;
    if (!groupId)
        return Place{projectId, std::nullopt};
    const auto groups = suggested->groups.value_or(QList<ItemGroup>{});
    const bool exists = std::any_of(groups.cbegin(), groups.cend(),
        [&](const ItemGroup& group) { return group.id == *groupId; });
    // A group missing from the project, or whose AI is not claude, falls back to the project alone
    // rather than dropping the suggestion.
    if (exists && aiMode(projectId, groupId) == AIMode::claude)
        return Place{projectId, groupId};
    return Place{projectId, std::nullopt};
}

void AppState::autoAssignOrNotify(const SessionItem& target) {
    const auto place = suggestion(target);
    // A confidence of 0.85 itself counts (0.9 files, 0.84 asks); an item marked empty never files
    // itself, and an absent isEmpty counts as not empty.
    const bool confident = target.result && target.result->suggestionConfidence
        && *target.result->suggestionConfidence >= kAutoAssignConfidence
        && !target.result->isEmpty.value_or(false);
    if (!place || !confident) {
        notifySuggestion(target);
        return;
    }
    const auto path = pathName(place->projectId, place->groupId);
    assign(target, place->projectId, place->groupId);
    notify(L(QStringLiteral("Przypisano do: {}"), {path}) + resultTeaser(target), target.title());
}

void AppState::notifySuggestion(const SessionItem& target) {
    const auto place = suggestion(target);
    const auto message = place ? L(QStringLiteral("Sugeruję: {} — potwierdź w Vessamoor"),
                             {pathName(place->projectId, place->groupId)})
                               : L(QStringLiteral("Wybierz temat w Vessamoor"));
    notify(message, target.title());
}

void AppState::assign(
    const SessionItem& target, const QString& projectId, const std::optional<QString>& groupId) {
    const bool wasInbox = target.meta.projectId == kInboxId;
    move(target, projectId, groupId);
    if (target.meta.isRecording())
        exportNote(target.folder(), projectId);
    reloadSessions();
    if (!wasInbox || target.status != SessionStatus::done)
        return;

    // An item with no AI mode of its own counts as claude here.
    const bool usesAI = aiMode(projectId, groupId) == AIMode::claude
        && target.meta.aiMode.value_or(AIMode::claude) != AIMode::off;
    // Without a result the item is analysed, unless autoAnalyze is set false, and no state update
    // is queued now.
    if (usesAI && !target.result) {
        if (config.autoAnalyze.value_or(true))
            process(target.folder(), true);
        return;
    }
    queueStateUpdate(projectId, target.id);
}

void AppState::notify(const QString& message, const QString& subtitle) {
    const auto product = QStringLiteral("Vessamoor");
    DesktopNotifications::send(product, subtitle.isEmpty() ? product : subtitle, message);
}

QString AppState::resultTeaser(const SessionItem& target) const {
    // Three open items give " · zadania: 3"; none gives an empty string.
    const auto open = target.openCRs().size();
    return open == 0 ? QString() : L(QStringLiteral(" · zadania: {}"), {QString::number(open)});
}
