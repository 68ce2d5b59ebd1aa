#include "library/polish_plurals.h"

namespace PolishPlurals {
namespace {
// clang-format off
constexpr Forms kForms[] = {
    {"{} nagrań zostało przerwanych, gdy program się zamknął; zapisano je i trwa ich przetwarzanie.",
     "{} nagranie zostało przerwane, gdy program się zamknął; zapisano je i trwa jego przetwarzanie.",
     "{} nagrania zostały przerwane, gdy program się zamknął; zapisano je i trwa ich przetwarzanie."},
};
// clang-format on
} // namespace

Form formOf(qsizetype count) {
    if (count == 1)
        return Form::one;
    const auto units = count % 10;
    const auto tens = count % 100;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        return Form::few;
    return Form::many;
}

std::span<const Forms> table() {
    return kForms;
}

} // namespace PolishPlurals
