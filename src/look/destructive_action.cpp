/*
 * Marks a QAction as destructive with a boolean dynamic property, which isMarked reads back.
 */
#include "look/destructive_action.h"

#include <QAction>

namespace DestructiveAction {
namespace {

constexpr const char* kProperty = "vessamoorDestructive";

} // namespace

void mark(QAction& action) {
    action.setProperty(kProperty, true);
}

bool isMarked(const QAction& action) {
    // An action that was never marked has no such property, which reads as false.
    return action.property(kProperty).toBool();
}

} // namespace DestructiveAction
