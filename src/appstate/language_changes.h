#pragma once

#include <functional>

class AppState;
class QObject;

// Views that look their texts up once, as they are built, are built again through this when the
// interface language changes.
namespace LanguageChanges {

// Calls `rebuild` after each change of the configuration that changes the interface language,
// for as long as `context` lives.
void follow(AppState& state, QObject* context, std::function<void()> rebuild);

} // namespace LanguageChanges
