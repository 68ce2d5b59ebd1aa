#include "itempage/speaker_name.h"

#include "library/localization.h"
#include "look/name_prompt.h"

namespace SpeakerName {

Speakers renamed(const Speakers& speakers, const QString& label, const QString& name) {
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && name[start] == u' ')
        ++start;
    while (end > start && name[end - 1] == u' ')
        --end;
    auto copy = speakers;
    copy.names.insert(label, name.mid(start, end - start));
    return copy;
}

void ask(AppState& state, QWidget* parent, const QString& dir, const Speakers& speakers,
    const QString& label, std::function<void(const Speakers&)> saved) {
    NamePrompt::open(
        state,
        [] {
            return NamePrompt::Options{L("Nazwa mówcy"),
                L("Nazwa pojawi się przy wszystkich wypowiedziach tej osoby w tym nagraniu."),
                L("np. Ksawery"), L("Zapisz")};
        },
        speakers.names.value(label),
        [dir, speakers, label, saved = std::move(saved)](const QString& name) {
            const auto updated = renamed(speakers, label, name);
            updated.save(dir);
            if (saved)
                saved(updated);
        },
        {}, parent);
}

} // namespace SpeakerName
