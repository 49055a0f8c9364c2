/*
 * Finds a port by name in two passes over the list, whole names first and parts of names second,
 * both through one letter comparison that ignores ASCII case.
 */
#include "ports/PortName.h"

#include <algorithm>

namespace halyard::ports {

namespace {

// Bytes outside A to Z pass unchanged, so accented letters must match exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameLetter(char a, char b) {
    return lower(a) == lower(b);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameLetter);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // Iterator algorithms, not ranges: clang 14 (the fuzzing build) cannot compile the ranges of
    // the GCC 12 library.
    return !part.empty() && std::search(text.begin(), text.end(), part.begin(), part.end(),
                                        sameLetter) != text.end();
}

} // namespace

std::optional<std::size_t> findPort(std::span<const std::string> names, std::string_view wanted) {
    if (wanted.find_first_not_of(" \t") == std::string_view::npos) {
        return std::nullopt;
    }
    // This pass must finish before the next: among "Synth 2" and "Synth", a wanted "synth" answers
    // 1, where the second pass alone would answer 0.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (equalIgnoringCase(names[i], wanted)) {
            return i;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (containsIgnoringCase(names[i], wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace halyard::ports
