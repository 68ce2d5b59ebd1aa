#pragma once

#include <span>

#include <QtGlobal>

// Polish says a count in three forms: one ("1 nagranie"), a few ("2 nagrania", "22 nagrania")
// and many ("5 nagrań", "12 nagrań", "0 nagrań").
namespace PolishPlurals {

enum class Form { one, few, many };

Form formOf(qsizetype count);

struct Forms {
    const char* key; // UTF-8, the key passed to L()
    const char* one;
    const char* few;
    const char* many = nullptr; // null: the key itself says many
};

// The texts that count something, with their three forms; a key without a row keeps its one
// text for every count.
std::span<const Forms> table();

} // namespace PolishPlurals
