#pragma once

#include "params/ValueNames.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halyard::params {

// Reading back the texts the displays write. Every reader takes the whole text (a number
// followed by anything else is no number), answers false and leaves the result alone when the
// text is not what it reads, and allocates nothing.

// Without the spaces and tabs around it: a host's text field may keep them.
std::string_view trimmed(std::string_view text) noexcept;

// An optional sign ('+' or '-'), digits and an optional fraction (".5", "3.", "-3.5"). No
// exponent, no "inf" or "nan": a display never writes them for a value the user could mean.
bool readDecimal(std::string_view text, double& value) noexcept;

// Hexadecimal digits of either case, with an optional "0x" in front.
bool readHex(std::string_view text, std::uint64_t& value) noexcept;

// ASCII letters compare without case; every other byte must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

// The key of the first name that equals `text` without case.
template <typename Key>
const Key* findKeyByName(const ValueNames<Key>& names, std::string_view text) noexcept {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (equalsIgnoringCase(names.nameAt(i), text)) {
            return &names.keyAt(i);
        }
    }
    return nullptr;
}

} // namespace halyard::params
