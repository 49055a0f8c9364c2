// halyard-sysex: reads system-exclusive files of the V-Synth XT.
//   halyard-sysex decode FILE.syx
// prints, for every data set in the file, each parameter it sets with the text the host shows
// for that value, and names every byte it could not use. Everything it reads and decodes comes
// from the core library, so it and the plug-in cannot disagree.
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
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace halyard::sysex {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::size_t kTextBuffer = 256;

constexpr const char* kUsage = R"(Usage: halyard-sysex decode FILE.syx

Reads FILE.syx, a file of system-exclusive messages, and prints for every data set (DT1) of
the V-Synth XT the parameters it sets, one line each:
  INDEX, NAME = VALUE
with the index and name the host shows and the value's display text. Patch data is decoded
at whichever temporary or user patch its address lies in. Bytes that set no parameter are
named with their addresses and the reason; messages that are not data sets of this
instrument, bad ones and bytes outside any message are named by their place in the file.

Exit status: 0 when the file was read; 1 when it cannot be read or holds no system-exclusive
message; 2 when the command line is malformed.
)";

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
        const std::uint32_t last =
            device::advance7(address, static_cast<std::uint32_t>(bytes.size() - 1));
        std::printf("  bytes %s..%s: %s\n", addressText(address).c_str(), addressText(last).c_str(),
                    device::unusedReasonText(reason));
    }

private:
    const device::RolandVSynthXT& device_;
};

// The whole file, or nothing when it cannot be opened or read (a folder, no permission).
std::optional<std::vector<std::uint8_t>> readFile(const char* path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        in.exceptions(std::ios::badbit);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        return bytes;
    } catch (const std::ios::failure&) {
        return std::nullopt;
    }
}

// The text the host shows for "Int: Patch Select" at the patch holding `address`.
std::string patchText(const device::RolandVSynthXT& device, std::int32_t selection) {
    const params::ParameterValueBits& select = device.bits(device::kPatchSelect);
    char text[kTextBuffer];
    select.formatNormalized(sizeof text, text,
                            select.normalizedOf(static_cast<std::uint32_t>(selection)));
    return text;
}

int decode(const char* path) {
    const std::optional<std::vector<std::uint8_t>> file = readFile(path);
    if (!file) {
        std::fprintf(stderr, "halyard-sysex: cannot read %s\n", path);
        return kExitFailure;
    }
    const std::vector<protocol::SysExPiece> pieces = protocol::splitSysEx(*file);
    bool anyMessage = false;
    for (const auto& piece : pieces) {
        anyMessage = anyMessage || piece.kind == protocol::PieceKind::Message;
    }
    if (!anyMessage) {
        std::fprintf(stderr,
                     "halyard-sysex: %s is not a SysEx file: it holds no F0 .. F7 message\n", path);
        return kExitFailure;
    }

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
        if (selection >= 0) {
            patchBase = device::RolandVSynthXT::patchBaseFor(static_cast<std::uint32_t>(selection));
            where = ", patch " + patchText(device, selection);
        }
        std::printf("offset %zu: DT1 at %s, %zu data bytes%s\n", piece.offset,
                    addressText(address).c_str(), parsed.message.data.size(), where.c_str());
        decoder.decode(parsed.message, patchBase, sink);
    }
    decoder.flush(sink);
    return 0;
}

} // namespace
} // namespace halyard::sysex

int main(int argc, char** argv) {
    try {
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            std::printf("%s", halyard::sysex::kUsage);
            return 0;
        }
        if (argc != 3 || std::strcmp(argv[1], "decode") != 0) {
            std::fprintf(stderr, "%s", halyard::sysex::kUsage);
            return halyard::sysex::kExitUsage;
        }
        return halyard::sysex::decode(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "halyard-sysex: %s\n", error.what());
        return halyard::sysex::kExitFailure;
    }
}
