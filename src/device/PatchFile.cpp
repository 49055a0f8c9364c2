/*
 * Turns the bytes of a .syx file into one patch image and back, and words the reason when a file
 * is refused. Reading splits the file into messages, checks that the data of each starts and ends
 * in the same temporary or user patch as the rest, and stores it relative to that patch's base, so
 * the image no longer depends on where the patch was dumped from. Completeness is judged only
 * after the last message, because parameters may arrive in any order. Writing joins the messages
 * the image builds for a chosen base.
 */
#include "device/PatchFile.h"

#include "device/Address.h"
#include "device/RolandVSynthXT.h"
#include "params/Text.h"
#include "protocol/RolandParser.h"
#include "protocol/SysExSplitter.h"

#include <array>

namespace halyard::device {

namespace {

// Prints one address byte per pair of hex digits, highest first: 0x10007F00 becomes "10 00 7F 00".
// Those 11 characters and the terminator fit the 16-byte buffer.
std::string addressText(std::uint32_t packed) {
    std::array<char, 16> text{};
    params::formatText(text.size(), text.data(), "%02X %02X %02X %02X", packed >> 24U & 0xFFU, packed >> 16U & 0xFFU,
                       packed >> 8U & 0xFFU, packed & 0xFFU);
    return text.data();
}

std::string at(std::size_t offset) {
    return "the message at offset " + std::to_string(offset);
}

// The "Patch Select" value of the patch that holds the linear `position`, or -1.
std::int32_t selectionAt(std::uint64_t position) noexcept {
    return RolandVSynthXT::patchSelectionAt(advance7(0, static_cast<std::uint32_t>(position)));
}

} // namespace

PatchFileRead readPatchFile(std::span<const std::uint8_t> file, PatchImage& image) {
    image.clear();
    PatchFileRead read;
    // Returns a copy of what was found so far: ok stays false, and a selection already settled is
    // kept beside the reason.
    const auto refuse = [&read](std::string reason) {
        read.reason = std::move(reason);
        return read;
    };
    const std::vector<protocol::SysExPiece> pieces = protocol::splitSysEx(file);
    // A framing fault anywhere ends the read before any message is applied. A refusal inside the
    // loop below leaves the earlier messages in the image, so callers must check ok before using
    // it.
    if (const auto fault = protocol::firstFault(pieces)) {
        return refuse("offset " + std::to_string(fault->offset) + ": " + fault->problem);
    }
    if (pieces.empty()) {
        return refuse("it holds no message");
    }
    for (const protocol::SysExPiece& piece : pieces) {
        const protocol::DataSetParse parsed = protocol::parseDataSet(piece.bytes);
        switch (parsed.status) {
        case protocol::ParseStatus::Ok:
            break;
        case protocol::ParseStatus::NotOurs:
            return refuse(at(piece.offset) + " is not the V-Synth XT's");
        case protocol::ParseStatus::OtherCommand:
            return refuse(at(piece.offset) + " is not a data set");
        default:
            return refuse(at(piece.offset) + " is damaged: " + protocol::parseStatusText(parsed.status));
        }
        const std::uint64_t first = linear7(parsed.message.address);
        const std::uint64_t last = first + parsed.message.data.size() - 1;
        const std::int32_t selection = selectionAt(first);
        // The end is checked against the address space first, because selectionAt narrows the
        // position to 32 bits.
        const std::int32_t lastSelection = last < kAddressSpaceSize ? selectionAt(last) : -1;
        if (selection < 0 || lastSelection < 0) {
            const std::uint64_t outside = selection < 0 ? first : last;
            return refuse("it holds data at " + addressText(advance7(0, static_cast<std::uint32_t>(outside))) +
                          ", which lies in no temporary or user patch");
        }
        // Looking at the last byte too catches a message that starts in one patch and runs into
        // the next. The first message settles the selection, which is still -1 then.
        for (const std::int32_t other : {selection, lastSelection}) {
            if (read.selection >= 0 && other != read.selection) {
                return refuse(
                    "it holds more than one patch: " + patchSelectionText(static_cast<std::uint32_t>(read.selection)) +
                    " and " + patchSelectionText(static_cast<std::uint32_t>(other)));
            }
            read.selection = other;
        }
        image.apply(parsed.message.address, parsed.message.data,
                    RolandVSynthXT::patchBaseFor(static_cast<std::uint32_t>(read.selection)));
    }
    // Only bytes that belong to parameters count, so a file may leave out the gaps between them.
    const std::uint32_t present = image.parameterBytesPresent();
    const std::uint32_t all = image.parameterBytes();
    if (present < all) {
        return refuse("it holds " + std::to_string(present) + " of the " + std::to_string(all) + " bytes of a patch");
    }
    read.ok = true;
    return read;
}

std::vector<std::uint8_t> patchFileBytes(const PatchImage& image, const protocol::RolandFactory& factory,
                                         std::uint32_t patchBase) {
    std::vector<std::uint8_t> bytes;
    for (const std::vector<std::uint8_t>& message : image.dataSets(factory, patchBase)) {
        bytes.insert(bytes.end(), message.begin(), message.end());
    }
    return bytes;
}

// Selections number the temporary patches first and the user patches after them, from 0, while the
// names count from 1: 15 is temp:16, 16 is user:001 and 52 is user:037 (52 - 16 + 1).
int formatPatchSelection(std::uint32_t selection, std::size_t capacity, char* buffer) noexcept {
    if (selection < RolandVSynthXT::kTempPatches) {
        return params::formatText(capacity, buffer, "temp:%u", static_cast<unsigned>(selection + 1));
    }
    const std::uint32_t user = selection - RolandVSynthXT::kTempPatches;
    if (user < RolandVSynthXT::kUserPatches) {
        return params::formatText(capacity, buffer, "user:%03u", static_cast<unsigned>(user + 1));
    }
    return params::copyText(capacity, buffer, "");
}

std::string patchSelectionText(std::uint32_t selection) {
    std::array<char, 16> text{};
    formatPatchSelection(selection, text.size(), text.data());
    return text.data();
}

} // namespace halyard::device
