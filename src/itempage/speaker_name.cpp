#include "itempage/speaker_name.h"

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/name_prompt.h"

namespace SpeakerName {

void ask(AppState& state, QWidget* parent, const ItemFolder& item, const QString& label,
    const QString& shown) {
    NamePrompt::open(
        state,
        [] {
            return NamePrompt::Options{L("Nazwa mówcy"),
                L("Nazwa pojawi się przy wszystkich wypowiedziach tej osoby w tym nagraniu."),
                L("np. Ksawery"), L("Zapisz")};
        },
        shown,
        // The page that opened the alert may have been built anew meanwhile: the item is named by
        // its folder, and the name goes into what is stored when it is given.
        [&state, item, label](const QString& name) { state.setSpeakerName(item, label, name); }, {},
        parent);
}

} // namespace SpeakerName
