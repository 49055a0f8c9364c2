// Writes the .syx file the decode test reads: data sets built by the core library's factory
// (whole, cut across two packets, at a temporary and a user patch, outside the map), a foreign
// message, a bad checksum and stray bytes.
//   halyard-sysex-sample FILE.syx
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

void dataSet(std::vector<std::uint8_t>& file, std::uint32_t address,
             std::vector<std::uint8_t> data) {
    const halyard::protocol::RolandFactory factory;
    const halyard::protocol::SysExRequest request{-1, -1, halyard::protocol::kCommandDataSet1,
                                                  address, data};
    std::vector<std::uint8_t> message(factory.messageLength(request));
    factory.writeMessage(message, request);
    file.insert(file.end(), message.begin(), message.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: halyard-sysex-sample FILE.syx\n");
        return 2;
    }
    std::vector<std::uint8_t> file;
    dataSet(file, 0x02000000, {0x00, 0x04, 0x00, 0x00, 0x40}); // Master Tune, Master Key Shift
    dataSet(file, 0x02000000, {0x00, 0x07});                   // Master Tune cut in two
    dataSet(file, 0x02000002, {0x0E, 0x08});
    dataSet(file, 0x10021000, {0x01});       // zone 1 Structure Type of Temp (Part 3)
    dataSet(file, 0x20000017, {0x00, 0x07}); // Patch Tempo of user patch 1, never finished
    dataSet(file, 0x03000000, {0x01, 0x02, 0x03});
    const std::vector<std::uint8_t> tail = {
        0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7,                         // not ours
        0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x04, 0x40, 0x3B, 0xF7, // checksum
        0x90, 0x40, 0x7F, // a note between messages
    };
    file.insert(file.end(), tail.begin(), tail.end());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return out ? 0 : 1;
}
