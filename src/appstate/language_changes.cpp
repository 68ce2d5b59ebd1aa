#include "appstate/language_changes.h"

#include "appstate/app_state.h"
#include "library/localization.h"

namespace LanguageChanges {

void follow(AppState& state, QObject* context, std::function<void()> rebuild) {
    QObject::connect(&state, &AppState::configChanged, context,
        [polish = UILang::isPolish(), rebuild = std::move(rebuild)]() mutable {
            // The setting may change without changing the language ("automatic" on a system
            // in that language).
            if (UILang::isPolish() == polish)
                return;
            polish = UILang::isPolish();
            rebuild();
        });
}

} // namespace LanguageChanges
