/*
 * Prints a SysEx file as readable text; no port is involved. The file is cut into pieces, each
 * piece that parses as a data set goes to one decoder shared by the whole file, and the decoder
 * reports to a sink that prints values and unused bytes as they are found. The decoder is flushed
 * once after the last piece. Faulty pieces are printed and passed over, so the exit status is a
 * failure only for an unreadable file or one without any message.
 */
#include "Commands.h"
#include "Files.h"
#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/DataSetDecoder.h"
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"
#include "protocol/RolandParser.h"
#include "protocol/SysExSplitter.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace halyard::sysex {
namespace {

constexpr std::size_t kTextBuffer = 256;

// The address is written as four hex bytes, highest first: 0x10002000 gives "10 00 20 00". That is
// 11 characters and the terminator, within the 16 of the buffer.
std::string addressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", address >> 24U,
                  (address >> 16U) & 0xFFU, (address >> 8U) & 0xFFU, address & 0xFFU);
    return text;
}

// Prints what the decoder finds, as it finds it.
class PrintingSink final : public device::DataSetSink {
public:
    explicit PrintingSink(const device::RolandVSynthXT& device) : device_(device) {}

    void value(std::size_t index, std::uint32_t value) noexcept override {
        const params::ParameterValueBits& p = device_.bits(index);
        char text[kTextBuffer];
        p.formatNormalized(sizeof text, text, p.normalizedOf(value));
        const std::string name(p.name());
        std::printf("  %zu, %s = %s\n", index, name.c_str(), text);
    }

    void unused(std::uint32_t address, std::span<const std::uint8_t> bytes,
                device::UnusedReason reason) noexcept override {
        // The printed range includes its end, so four bytes end at the address advanced by three.
        // `bytes` must not be empty, or the subtraction would wrap.
        const std::uint32_t last =
            device::advance7(address, static_cast<std::uint32_t>(bytes.size() - 1));
        std::printf("  bytes %s..%s: %s\n", addressText(address).c_str(), addressText(last).c_str(),
                    device::unusedReasonText(reason));
    }

private:
    const device::RolandVSynthXT& device_;
};

// The text the host shows for "Int: Patch Select" at the patch holding `address`.
std::string patchText(const device::RolandVSynthXT& device, std::int32_t selection) {
    const params::ParameterValueBits& select = device.bits(device::kPatchSelect);
    char text[kTextBuffer];
    // `selection` must not be negative: the cast would turn -1 into 4294967295.
    select.formatNormalized(sizeof text, text,
                            select.normalizedOf(static_cast<std::uint32_t>(selection)));
    return text;
}

} // namespace

int decode(const char* path) {
    const std::optional<std::vector<std::uint8_t>> file = readFile(path);
    if (!file) {
        std::fprintf(stderr, "halyard-sysex: cannot read %s\n", path);
        return kExitFailure;
    }
    const std::vector<protocol::SysExPiece> pieces = protocol::splitSysEx(*file);
    // Settled before anything is printed, so a file without a message gives one error and no list
    // of stray pieces.
    bool anyMessage = false;
    for (const auto& piece : pieces) {
        anyMessage = anyMessage || piece.kind == protocol::PieceKind::Message;
    }
    if (!anyMessage) {
        std::fprintf(stderr,
                     "halyard-sysex: %s is not a SysEx file: it holds no F0 .. F7 message\n", path);
        return kExitFailure;
    }

    // Each object is built from an earlier one, so the order of these declarations matters.
    const platform::ManualClock clock;
    const device::RolandVSynthXT device(clock);
    const device::AddressMap map(device);
    device::DataSetDecoder decoder(map);
    PrintingSink sink(device);
    for (const auto& piece : pieces) {
        if (piece.kind == protocol::PieceKind::Stray) {
            std::printf("offset %zu: %zu bytes outside any message\n", piece.offset,
                        piece.bytes.size());
            continue;
        }
        if (piece.kind == protocol::PieceKind::Unterminated) {
            std::printf("offset %zu: a message of %zu bytes without F7, ignored\n", piece.offset,
                        piece.bytes.size());
            continue;
        }
        const protocol::DataSetParse parsed = protocol::parseDataSet(piece.bytes);
        if (parsed.status != protocol::ParseStatus::Ok) {
            std::printf("offset %zu: %s, %s\n", piece.offset,
                        protocol::parseStatusText(parsed.status),
                        protocol::isOurs(parsed.status) ? "ignored" : "skipped");
            continue;
        }
        const std::uint32_t address = parsed.message.address;
        const std::int32_t selection = device::RolandVSynthXT::patchSelectionAt(address);
        std::uint32_t patchBase = device.patchBase();
        std::string where;
        // A negative selection means the address lies in no patch: the device's own base stays and
        // no patch is named. Selection 16, the first user patch, takes its base from
        // patchBaseFor(16).
        if (selection >= 0) {
            patchBase = device::RolandVSynthXT::patchBaseFor(static_cast<std::uint32_t>(selection));
            where = ", patch " + patchText(device, selection);
        }
        std::printf("offset %zu: DT1 at %s, %zu data bytes%s\n", piece.offset,
                    addressText(address).c_str(), parsed.message.data.size(), where.c_str());
        decoder.decode(parsed.message, patchBase, sink);
    }
    // Has to follow the last data set and precede the return: what the decoder still has to report
    // reaches the sink here.
    decoder.flush(sink);
    return 0;
}

} // namespace halyard::sysex
