/*
 * Keeps the user patches' names in fixed-width, space-padded slots, each with a flag that says
 * whether its name is known. Names enter through set, directly or from the lines read parses, and
 * text writes the known ones in the form read accepts.
 */
#include "engine/PatchNames.h"

#include "device/PatchFile.h"

#include <algorithm>
#include <charconv>

namespace halyard::engine {

namespace {

constexpr std::string_view kPrefix = "user:";
constexpr std::size_t kDigits = 3;
constexpr unsigned kLowest = 32;
constexpr unsigned kHighest = 127;

} // namespace

void PatchNames::set(std::size_t slot, std::string_view name) noexcept {
    if (slot >= kPatches) {
        return;
    }
    std::array<char, kLength>& into = names_[slot];
    // Blanks first, so that a shorter name leaves no tail of the old one; a longer one is cut at
    // kLength.
    into.fill(' ');
    // The instrument's names hold the characters 32 to 127; anything else (a cache edited by
    // hand, a damaged answer) shows as '?'.
    std::transform(name.begin(),
                   name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), kLength)),
                   into.begin(), [](char c) {
                       const auto code = static_cast<unsigned char>(c);
                       return code >= kLowest && code <= kHighest ? c : '?';
                   });
    known_[slot] = true;
}

// Only the flag goes: the characters stay, but name() no longer shows them.
void PatchNames::forget(std::size_t slot) noexcept {
    if (slot < kPatches) {
        known_[slot] = false;
    }
}

void PatchNames::clear() noexcept {
    known_.reset();
}

std::string_view PatchNames::name(std::size_t slot) const noexcept {
    return known(slot) ? std::string_view(names_[slot].data(), kLength) : std::string_view();
}

std::string_view PatchNames::trimmed(std::size_t slot) const noexcept {
    std::string_view text = name(slot);
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::string PatchNames::text() const {
    std::string text;
    // Room for each line at its longest; the 2 is the space and the newline.
    text.reserve(knownCount() * (kPrefix.size() + kDigits + 2 + kLength));
    for (std::size_t slot = 0; slot < kPatches; ++slot) {
        if (known(slot)) {
            text += device::patchSelectionText(
                static_cast<std::uint32_t>(device::RolandVSynthXT::kTempPatches + slot));
            text += ' ';
            text += trimmed(slot);
            text += '\n';
        }
    }
    return text;
}

// Skips lines it cannot parse, and leaves slots without a valid line unchanged.
void PatchNames::read(std::string_view text) noexcept {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // "user:037 " with nothing after the space is accepted: text writes an all-blank name that
        // way.
        if (!line.starts_with(kPrefix) || line.size() < kPrefix.size() + kDigits + 1 ||
            line[kPrefix.size() + kDigits] != ' ') {
            continue;
        }
        const std::string_view digits = line.substr(kPrefix.size(), kDigits);
        std::size_t number = 0;
        const auto [stop, error] = std::from_chars(digits.begin(), digits.end(), number);
        // The check of `stop` refuses digits followed by something else, such as "12x". Numbers
        // start at 1, slots at 0: 037 is slot 36.
        if (error != std::errc() || stop != digits.end() || number < 1 || number > kPatches) {
            continue;
        }
        set(number - 1, line.substr(kPrefix.size() + kDigits + 1));
    }
}

} // namespace halyard::engine
