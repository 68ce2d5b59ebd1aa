/*
 * Holds the counted texts with their Polish forms for one, few and many, and the rule that picks a
 * form for a count. The key is the text passed to L(). Rows with three strings leave many to the
 * key itself, while one row gives a separate many form.
 */
#include "library/polish_plurals.h"

namespace PolishPlurals {
namespace {
// clang-format off
constexpr Forms kForms[] = {
    {"{} nagrań zostało przerwanych, gdy program się zamknął; zapisano je i trwa ich przetwarzanie.",
     "{} nagranie zostało przerwane, gdy program się zamknął; zapisano je i trwa jego przetwarzanie.",
     "{} nagrania zostały przerwane, gdy program się zamknął; zapisano je i trwa ich przetwarzanie."},
    {"{} materiałów", "{} materiał", "{} materiały"},
    {"{} · {} materiałów · usunięto {}", "{} · {} materiał · usunięto {}", "{} · {} materiały · usunięto {}"},
    {"Masz {} przeanalizowanych materiałów. Złóż z nich jeden stan tematu: obszary, decyzje, zobowiązania, koszty i sprzeczności.",
     "Masz {} przeanalizowany materiał. Złóż z niego jeden stan tematu: obszary, decyzje, zobowiązania, koszty i sprzeczności.",
     "Masz {} przeanalizowane materiały. Złóż z nich jeden stan tematu: obszary, decyzje, zobowiązania, koszty i sprzeczności."},
    {"{} nowych materiałów od ostatniej aktualizacji stanu.",
     "{} nowy materiał od ostatniej aktualizacji stanu.",
     "{} nowe materiały od ostatniej aktualizacji stanu."},
    // The second half of "{} {} na analizę AI.", after the count.
    {"materiały czekają", "materiał czeka", "materiały czekają", "materiałów czeka"},
    {"Pobrano {} ekranów z {} {}.", "Pobrano {} ekran z {} {}.", "Pobrano {} ekrany z {} {}."},
    // The last word of "Pobrano {} ekranów z {} {}.", after the number of files.
    {"plików", "pliku", "plików"},
    {"„{}”: renderuję {} ekranów…", "„{}”: renderuję {} ekran…", "„{}”: renderuję {} ekrany…"},
    {"{} zmian", "{} zmiana", "{} zmiany"},
    {"{} zrzutów", "{} zrzut", "{} zrzuty"},
    {"{} sekund", "{} sekunda", "{} sekundy"},
    {"Plik ma {} bajtów zamiast {}.", "Plik ma {} bajt zamiast {}.", "Plik ma {} bajty zamiast {}."},
    {"Plik jest większy niż oczekiwane {} bajtów.", "Plik jest większy niż oczekiwany {} bajt.",
     "Plik jest większy niż oczekiwane {} bajty."},
};
// clang-format on
} // namespace

// Only exactly 1 is one; a last digit of 2 to 4 is few unless the last two digits are 12 to 14. So
// 22 gives few, while 12, 112, 0, 5 and 21 give many.
Form formOf(qsizetype count) {
    if (count == 1)
        return Form::one;
    const auto units = count % 10;
    const auto tens = count % 100;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        return Form::few;
    return Form::many;
}

// The span views the static array, so it stays valid for the whole run.
std::span<const Forms> table() {
    return kForms;
}

} // namespace PolishPlurals
