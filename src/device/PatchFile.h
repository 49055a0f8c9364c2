#pragma once

#include "device/PatchImage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halyard::device {

// What reading a .syx file as one patch found.
struct PatchFileRead {
    bool ok = false;
    // The "Patch Select" value of the temporary or user patch the file was dumped from (set
    // when it is one patch, complete or not); -1 when none.
    std::int32_t selection = -1;
    // Why it is not one complete patch ("it holds more than one patch: temp:1 and user:037");
    // empty when it is.
    std::string reason;
};

// Reads a .syx file that should hold exactly one complete patch, dumped from any temporary or
// user patch, into `image` (cleared first). Refused, with the reason, when the file is anything
// but complete data sets of this instrument (bytes between messages, a message cut short, a bad
// checksum, another instrument's or model's message, a data request), holds setup or system
// data, holds data of more than one patch, or leaves a byte of a patch parameter out. Allocates,
// so never on the audio thread.
PatchFileRead readPatchFile(std::span<const std::uint8_t> file, PatchImage& image);

// The bytes of a .syx file of the patch in `image`, addressed to the patch at `patchBase`.
std::vector<std::uint8_t> patchFileBytes(const PatchImage& image, const protocol::RolandFactory& factory,
                                         std::uint32_t patchBase);

// "temp:1" .. "temp:16" or "user:001" .. "user:512", the way halyard-sysex names patches; written
// like copyText (an empty text for a value outside the patches).
int formatPatchSelection(std::uint32_t selection, std::size_t capacity, char* buffer) noexcept;
std::string patchSelectionText(std::uint32_t selection);

} // namespace halyard::device
