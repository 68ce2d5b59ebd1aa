/*
 * Resolves the AI mode that applies to an item, group, project or page by inheritance: the item's
 * own mode, then its group and that group's ancestors, then its project, then the configuration's
 * default, which falls back to claude. Each mode these lookups return passes through effective, so
 * none of them returns local. The two setters write through updateConfig, so an unknown project or
 * group leaves the configuration unchanged and nothing is saved.
 */
#include "appstate/app_state.h"

namespace {

// How many groups a mode lookup examines: the group and its 29 nearest ancestors.
constexpr int kMaxGroupWalk = 30;

// "local" is not available yet and behaves as "off" wherever a mode is resolved.
AIMode effective(AIMode mode) {
    return mode == AIMode::local ? AIMode::off : mode;
}

} // namespace

AIMode AppState::defaultAIMode() const {
    return effective(config.aiMode.value_or(AIMode::claude));
}

AIMode AppState::aiMode(const QString& projectId) const {
    // The inbox is never looked up as a project; it always takes the default.
    if (projectId != kInboxId) {
        if (const auto found = project(projectId); found && found->aiMode)
            return effective(*found->aiMode);
    }
    return defaultAIMode();
}

AIMode AppState::aiMode(const QString& projectId, const std::optional<QString>& groupId) const {
    const auto owner = project(projectId);
    // With no group, or for the inbox or an unknown project, the project's mode applies.
    if (projectId == kInboxId || !owner || !groupId)
        return aiMode(projectId);
    const auto groups = owner->groups.value_or(QList<ItemGroup>{});
    std::optional<QString> current = groupId;
    // The step bound keeps a parentId cycle from looping forever. Example: C with parent B
    // (claude), whose parent A is off, resolves to claude; a group id not in the list, or 30 steps
    // without a set mode, falls back to the project.
    for (int step = 0; current && step < kMaxGroupWalk; ++step) {
        const auto found = std::find_if(groups.cbegin(), groups.cend(),
            [&](const ItemGroup& group) { return group.id == *current; });
        if (found == groups.cend())
            break;
        if (found->aiMode)
            return effective(*found->aiMode);
        current = found->parentId;
    }
    return aiMode(projectId);
}

bool AppState::usesClaude(const SessionMeta& meta) const {
    // An item's own mode wins even when it is local, which compares unequal to claude and so reads
    // as not using Claude.
    if (meta.aiMode)
        return *meta.aiMode == AIMode::claude;
    return aiMode(meta.projectId, meta.groupId) == AIMode::claude;
}

AIMode AppState::aiModeForNav(const Nav& page) const {
    switch (page.kind) {
    case Nav::Kind::item: {
        const auto found = item(page.id);
        // An item that is not loaded resolves to off.
        if (!found)
            return AIMode::off;
        if (found->meta.aiMode)
            return effective(*found->meta.aiMode);
        return aiMode(found->meta.projectId, found->meta.groupId);
    }
    case Nav::Kind::group:
        if (const auto match = group(page.id))
            return aiMode(match->project.id, page.id);
        return AIMode::off;
    case Nav::Kind::project:
        return aiMode(page.id, std::nullopt);
    case Nav::Kind::home:
        return defaultAIMode();
    case Nav::Kind::inbox:
        return aiMode(kInboxId, std::nullopt);
    case Nav::Kind::trash:
        return AIMode::off;
    }
    return AIMode::off;
}

void AppState::setAIMode(AIMode mode, const QString& projectId) {
    updateConfig([&](AppConfig& changed) {
        for (auto& candidate : changed.projects) {
            if (candidate.id == projectId) {
                candidate.aiMode = mode;
                // Only the first project with that id is changed.
                return;
            }
        }
    });
}

void AppState::setGroupAIMode(const std::optional<AIMode>& mode, const QString& groupId) {
    const auto match = group(groupId);
    if (!match)
        return;
    updateConfig([&](AppConfig& changed) {
        for (auto& candidate : changed.projects) {
            if (candidate.id != match->project.id)
                continue;
            if (!candidate.groups)
                return;
            for (auto& group : *candidate.groups) {
                if (group.id == groupId) {
                    // A null mode clears the group's own setting, so it inherits again.
                    group.aiMode = mode;
                    return;
                }
            }
            // The group is looked for only in the project that group() matched it to.
            return;
        }
    });
}
