#pragma once

#include "device/RolandVSynthXT.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard::engine {

// The names of the instrument's user patches, as far as they are known: each is the twelve
// characters of the patch's name, padded with spaces, or unknown.
//
// Its text is the list `halyard-sysex names` prints and the librarian's cache holds: one line
// per known name, "user:037 NAME", the patch numbered from 001 and the spaces at the name's end
// left out.
//
// No operation but `text` allocates. Not thread-safe: one thread at a time uses it.
class PatchNames {
public:
    static constexpr std::size_t kPatches = device::RolandVSynthXT::kUserPatches;
    static constexpr std::size_t kLength = 12;

    // Slot `slot` (0 for user:001) is named `name`, cut or padded with spaces to kLength.
    void set(std::size_t slot, std::string_view name) noexcept;
    void forget(std::size_t slot) noexcept;
    void clear() noexcept;

    [[nodiscard]] bool known(std::size_t slot) const noexcept {
        return slot < kPatches && known_[slot];
    }
    // The kLength characters of a known name; empty for an unknown one.
    [[nodiscard]] std::string_view name(std::size_t slot) const noexcept;
    // The name without the spaces at its end.
    [[nodiscard]] std::string_view trimmed(std::size_t slot) const noexcept;
    [[nodiscard]] std::size_t knownCount() const noexcept { return known_.count(); }

    // "user:037 NAME\n" for every known name, in slot order.
    [[nodiscard]] std::string text() const;
    // Takes every line of that form from `text`; other lines, and numbers outside 001 to 512,
    // are skipped.
    void read(std::string_view text) noexcept;

private:
    std::array<std::array<char, kLength>, kPatches> names_{};
    std::bitset<kPatches> known_;
};

} // namespace halyard::engine
