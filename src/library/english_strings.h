#pragma once

#include <span>

// The English texts of the interface, keyed by the Polish text shown in the Polish interface.
namespace EnglishStrings {

struct Pair {
    const char* polish; // UTF-8, byte for byte the key passed to L()
    const char* english; // UTF-8, same "{}" placeholders in the same order
};

// Every row, in the table's order; each Polish key occurs once.
std::span<const Pair> pairs();
// The English text for a count of exactly one, of keys that count something.
std::span<const Pair> singulars();

} // namespace EnglishStrings
