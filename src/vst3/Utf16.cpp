/*
 * Converts text one character at a time: a decoder takes the next character and its length from
 * the source, the converter encodes it into a small local array, and append copies that array out
 * whole or not at all. The first character that does not fit stops the conversion. Both ways out
 * of the loop go through finish, which terminates what was written and chooses between the count
 * and -1.
 */
#include "vst3/Utf16.h"

#include <cstddef>
#include <cstdint>

namespace halyard::vst3 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
    char32_t character;
    std::size_t length; // units or bytes taken from the source, at least 1
};

// One character of UTF-8 at `at`. A malformed sequence gives U+FFFD and takes the bytes that
// could still have begun a character, so the next byte that cannot is read again on its own.
Decoded decodeUtf8(std::string_view text, std::size_t at) noexcept {
    // The cast matters where char is signed: a byte such as 0xE2 would otherwise be negative and
    // fail the range tests.
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80U) {
        return {lead, 1};
    }
    std::size_t following = 0;
    char32_t character = 0;
    // The range of the second byte; it excludes overlong forms, surrogates and values above
    // U+10FFFF. Later bytes are 80..BF.
    std::uint8_t low = 0x80U;
    std::uint8_t high = 0xBFU;
    // C0 and C1 fall through to the replacement, since they could only begin overlong forms of
    // characters below 0x80.
    if (lead >= 0xC2U && lead <= 0xDFU) {
        following = 1;
        character = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        following = 2;
        character = lead & 0x0FU;
        // E0 9F BF would be U+07FF, which two bytes can hold, and ED A0 80 would be the surrogate
        // U+D800.
        low = lead == 0xE0U ? 0xA0U : low;
        high = lead == 0xEDU ? 0x9FU : high;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        following = 3;
        character = lead & 0x07U;
        low = lead == 0xF0U ? 0x90U : low;
        high = lead == 0xF4U ? 0x8FU : high;
    } else {
        return {kReplacement, 1};
    }
    for (std::size_t i = 1; i <= following; ++i) {
        if (at + i >= text.size() || byte(at + i) < low || byte(at + i) > high) {
            // Here i counts the bytes accepted so far, the lead included. E2 82 41 gives one
            // U+FFFD of length 2, and 41 is then read as "A".
            return {kReplacement, i};
        }
        character = (character << 6U) | (byte(at + i) & 0x3FU);
        low = 0x80U;
        high = 0xBFU;
    }
    return {character, following + 1};
}

bool isHighSurrogate(char16 unit) noexcept {
    return unit >= 0xD800U && unit <= 0xDBFFU;
}
bool isLowSurrogate(char16 unit) noexcept {
    return unit >= 0xDC00U && unit <= 0xDFFFU;
}

// One character of UTF-16 at `at`, the text ending at `end`.
Decoded decodeUtf16(std::span<const char16> text, std::size_t at, std::size_t end) noexcept {
    const char16 unit = text[at];
    // The test against `end` comes before the read of the next unit, so a high surrogate in last
    // place reads nothing beyond the text.
    if (isHighSurrogate(unit) && at + 1 < end && isLowSurrogate(text[at + 1])) {
        const char32_t high = unit - 0xD800U;
        const char32_t low = text[at + 1] - 0xDC00U;
        // D83D DE00 gives high 0x3D and low 0x200, together 0xF600, hence U+1F600.
        return {0x10000U + ((high << 10U) | low), 2};
    }
    if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
        // Only the lone surrogate is taken, so the unit after it is still decoded as itself.
        return {kReplacement, 1};
    }
    return {unit, 1};
}

// Writes `count` units before the terminating zero that `out` must keep room for; false when
// they do not fit.
template <class Unit>
bool append(std::span<Unit> out, std::size_t& written, const Unit* units,
            std::size_t count) noexcept {
    // Needs a non-empty `out`, or the subtraction would wrap; both converters return early for an
    // empty one. With 128 units and 126 written one place is left, so a surrogate pair is refused
    // whole.
    if (out.size() - 1 - written < count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        out[written++] = units[i];
    }
    return true;
}

// append keeps `written` at or below size - 1, so the zero has a place even after a cut.
template <class Unit> int finish(std::span<Unit> out, std::size_t written, bool cut) noexcept {
    out[written] = Unit{};
    return cut ? -1 : static_cast<int>(written);
}

} // namespace

int utf16FromUtf8(std::span<char16> out, std::string_view text) noexcept {
    if (out.empty()) {
        return -1;
    }
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decodeUtf8(text, at);
        // The length is at least 1 even for malformed input, so the loop ends.
        at += decoded.length;
        char16 units[2] = {static_cast<char16>(decoded.character), 0};
        std::size_t count = 1;
        // The reverse of decodeUtf16: U+1F600 leaves the offset 0xF600, which splits into D83D and
        // DE00.
        if (decoded.character >= 0x10000U) {
            const char32_t offset = decoded.character - 0x10000U;
            units[0] = static_cast<char16>(0xD800U + (offset >> 10U));
            units[1] = static_cast<char16>(0xDC00U + (offset & 0x3FFU));
            count = 2;
        }
        if (!append(out, written, units, count)) {
            return finish(out, written, true);
        }
    }
    return finish(out, written, false);
}

int utf8FromUtf16(std::span<char> out, std::span<const char16> text) noexcept {
    if (out.empty()) {
        return -1;
    }
    std::size_t end = 0;
    while (end < text.size() && text[end] != 0) {
        ++end;
    }
    std::size_t written = 0;
    for (std::size_t at = 0; at < end;) {
        const Decoded decoded = decodeUtf16(text, at, end);
        at += decoded.length;
        const char32_t c = decoded.character;
        const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
        char bytes[4] = {};
        std::size_t count = 0;
        // The shortest form is chosen by range: U+20AC takes three bytes, E2 82 AC. Surrogates
        // cannot arrive here, because decodeUtf16 has already replaced them.
        if (c < 0x80U) {
            bytes[count++] = unit(c);
        } else if (c < 0x800U) {
            bytes[count++] = unit(0xC0U | (c >> 6U));
            bytes[count++] = unit(0x80U | (c & 0x3FU));
        } else if (c < 0x10000U) {
            bytes[count++] = unit(0xE0U | (c >> 12U));
            bytes[count++] = unit(0x80U | ((c >> 6U) & 0x3FU));
            bytes[count++] = unit(0x80U | (c & 0x3FU));
        } else {
            bytes[count++] = unit(0xF0U | (c >> 18U));
            bytes[count++] = unit(0x80U | ((c >> 12U) & 0x3FU));
            bytes[count++] = unit(0x80U | ((c >> 6U) & 0x3FU));
            bytes[count++] = unit(0x80U | (c & 0x3FU));
        }
        if (!append(out, written, bytes, count)) {
            return finish(out, written, true);
        }
    }
    return finish(out, written, false);
}

} // namespace halyard::vst3
