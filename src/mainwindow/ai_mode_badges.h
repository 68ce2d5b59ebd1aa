#pragma once

#include "processing/views/ai_mode_picker.h"

class AppState;

// The AI-mode control of a project page: the project's own mode, never inherited. Follows the
// configuration; a choice is stored as the project's mode.
class AIModeBadge : public AIModePicker {
    Q_OBJECT
public:
    AIModeBadge(AppState& state, const QString& projectId, QWidget* parent = nullptr);

    static Values valuesFor(const AppState& state, const QString& projectId);
};

// The AI-mode control of a group page: the group's own mode, or the mode it inherits from its
// parent group or its project. Follows the configuration; inherit clears the group's mode.
class GroupAIBadge : public AIModePicker {
    Q_OBJECT
public:
    GroupAIBadge(AppState& state, const QString& groupId, QWidget* parent = nullptr);

    static Values valuesFor(const AppState& state, const QString& groupId);
};
