/*
 * Two AI-mode pickers, one for a project and one for a group, each built from what AppState
 * reports and rebuilt from scratch on every configChanged. valuesFor reads the stored own mode and
 * whether the effective mode is claude. The group version also names where an unset mode is
 * inherited from and whether that source is on. A choice goes back through the matching AppState
 * setter. The lambdas hold the state by reference, so it must outlive the badge.
 */
#include "mainwindow/ai_mode_badges.h"

#include "appstate/app_state.h"

AIModeBadge::AIModeBadge(AppState& state, const QString& projectId, QWidget* parent)
    : AIModePicker(
        valuesFor(state, projectId),
        [&state, projectId](std::optional<AIMode> choice) {
            // A null choice is stored as claude, so a project always ends up with a concrete mode
            // rather than an unset one.
            state.setAIMode(choice.value_or(AIMode::claude), projectId);
        },
        parent) {
    connect(&state, &AppState::configChanged, this,
        [this, &state, projectId] { setValues(valuesFor(state, projectId)); });
}

AIModePicker::Values AIModeBadge::valuesFor(const AppState& state, const QString& projectId) {
    const auto project = state.project(projectId);
    Values v;
    v.scope = Scope::topic;
    // A project id that no longer resolves leaves current unset, while effectiveOn still asks
    // AppState for the id.
    v.current = project ? project->aiMode : std::nullopt;
    v.effectiveOn = state.aiMode(projectId) == AIMode::claude;
    return v;
}

GroupAIBadge::GroupAIBadge(AppState& state, const QString& groupId, QWidget* parent)
    : AIModePicker(
        valuesFor(state, groupId),
        [&state, groupId](std::optional<AIMode> choice) { state.setGroupAIMode(choice, groupId); },
        parent) {
    connect(&state, &AppState::configChanged, this,
        [this, &state, groupId] { setValues(valuesFor(state, groupId)); });
}

AIModePicker::Values GroupAIBadge::valuesFor(const AppState& state, const QString& groupId) {
    Values v;
    v.scope = Scope::group;
    const auto match = state.group(groupId);
    // An unknown group id has no own mode. Effective and parent state are asked with an empty
    // project id, and the source it inherits from has an empty name.
    if (!match) {
        v.effectiveOn = state.aiMode(QString(), groupId) == AIMode::claude;
        v.inheritFrom = QString();
        v.parentOn = state.aiMode(QString()) == AIMode::claude;
        return v;
    }
    const QString projectId = match->project.id;
    const auto parentId = match->group.parentId;
    v.current = match->group.aiMode;
    v.effectiveOn = state.aiMode(projectId, groupId) == AIMode::claude;
    // A top-level group inherits from its project.
    if (!parentId) {
        v.inheritFrom = match->project.name;
        v.parentOn = state.aiMode(projectId) == AIMode::claude;
        return v;
    }
    const auto parent = state.group(*parentId);
    // If the parent group can't be found, the label falls back to the project's name, but parentOn
    // is still asked with the parent's id.
    v.inheritFrom = parent ? parent->group.name : match->project.name;
    v.parentOn = state.aiMode(projectId, parentId) == AIMode::claude;
    return v;
}
