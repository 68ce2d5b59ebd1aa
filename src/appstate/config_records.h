#pragma once

#include <algorithm>

#include "library/app_config.h"

// Finding the records to change inside an AppState::updateConfig change. Each returns the
// first match in stored order, as the lookups do, or nullptr.
namespace ConfigRecords {

inline Project* project(AppConfig& config, const QString& projectId) {
    const auto found = std::find_if(config.projects.begin(), config.projects.end(),
        [&](const Project& candidate) { return candidate.id == projectId; });
    return found == config.projects.end() ? nullptr : &*found;
}

inline ItemGroup* group(AppConfig& config, const QString& projectId, const QString& groupId) {
    auto* owner = project(config, projectId);
    if (!owner || !owner->groups)
        return nullptr;
    const auto found = std::find_if(owner->groups->begin(), owner->groups->end(),
        [&](const ItemGroup& candidate) { return candidate.id == groupId; });
    return found == owner->groups->end() ? nullptr : &*found;
}

} // namespace ConfigRecords
