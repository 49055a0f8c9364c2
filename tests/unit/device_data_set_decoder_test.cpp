/*
 * Feeds packets of address and bytes to the decoder and checks what reaches a sink: a value with
 * its parameter index, or a run of unused bytes with its address and reason. The decoder holds the
 * start of a parameter that a packet cuts off, so one decoder must see the packets in order, and
 * flush must follow the last to report what is still held. One sink writes text for exact
 * comparison; the other stores values by index for the whole-map and allocation checks.
 */
#include "device/AddressMap.h"
#include "device/DataSetDecoder.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "support/VirtualInstrument.h"
#include "unit/AllocationCounter.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace halyard::device {
namespace {

using test::bytesOf;

// What a decoder found, as text: "Name=value;" per value, "unused ADDRESS +count reason;" per
// run of unused bytes.
class TextSink final : public DataSetSink {
public:
    // Keeps a reference for looking up names by index, so the device must outlive the sink.
    explicit TextSink(const RolandVSynthXT& device) : device_(device) {}

    void value(std::size_t index, std::uint32_t value) noexcept override {
        text += std::string(device_.parameter(index).name()) + "=" + std::to_string(value) + ";";
    }
    void unused(std::uint32_t address, std::span<const std::uint8_t> bytes,
                UnusedReason reason) noexcept override {
        // Splits the address with its high byte first, so 0x02000038 reads 02 00 00 38.
        const std::array<std::uint8_t, 4> lanes{
            static_cast<std::uint8_t>(address >> 24U), static_cast<std::uint8_t>(address >> 16U),
            static_cast<std::uint8_t>(address >> 8U), static_cast<std::uint8_t>(address)};
        text += "unused " + test::hex(lanes) + " +" + std::to_string(bytes.size()) + " " +
                unusedReasonText(reason) + ";";
    }

    std::string text;

private:
    const RolandVSynthXT& device_;
};

// Collects the values by index, to compare a whole map at once.
class ValueSink final : public DataSetSink {
public:
    // Both vectors get their full size here, so the callbacks only write in place. The allocation
    // test depends on this, because its counter would see an allocation made by the sink as well.
    explicit ValueSink(std::size_t count) : values(count, kNone), seen(count, 0) {}
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    void value(std::size_t index, std::uint32_t value) noexcept override {
        values[index] = value;
        // A count, unlike a flag, also shows a parameter that is reported twice.
        ++seen[index];
    }
    void unused(std::uint32_t /*address*/, std::span<const std::uint8_t> bytes,
                UnusedReason /*reason*/) noexcept override {
        unusedBytes += bytes.size();
    }

    std::vector<std::uint32_t> values;
    std::vector<int> seen;
    std::size_t unusedBytes = 0;
};

class DataSetDecoderTest : public testing::Test {
protected:
    platform::ManualClock clock;
    RolandVSynthXT device{clock};
    AddressMap map{device};
};

// The patch base belongs to the packet so that a case can change the selected patch between two
// packets.
struct Packet {
    std::uint32_t address;
    const char* data;
    std::uint32_t patchBase;
};

struct DecodeCase {
    const char* what;
    std::vector<Packet> packets;
    const char* found;
};

constexpr std::uint32_t kTemp1 = 0x10000000;
constexpr std::uint32_t kTemp2 = 0x10010000;
constexpr std::uint32_t kUser1 = 0x20000000;

TEST_F(DataSetDecoderTest, BytesBecomeValuesOrAreNamedUnused) {
    // Master Tune carries four bits in each of its four bytes, so 00 04 00 00 is 0x0400, or 1024.
    // Values are clamped to the range: 0F 0F 0F 0F is 65535 and becomes 2024, and four zeros
    // become 24. Where the base changes, the second packet continues at the very next address, but
    // that patch is no longer selected, so the held bytes are given up and reported first.
    // Addresses carry at seven bits, which is why 10 01 00 00 follows 10 00 7F 7F.
    const DecodeCase cases[] = {
        {"two parameters in one message",
         {{0x02000000, "00 04 00 00 40", kTemp1}},
         "SysCom: Master Tune=1024;SysCom: Master Key Shift=64;"},
        {"above the range", {{0x02000000, "0F 0F 0F 0F", kTemp1}}, "SysCom: Master Tune=2024;"},
        {"below the range", {{0x02000000, "00 00 00 00", kTemp1}}, "SysCom: Master Tune=24;"},
        {"cut between two packets",
         {{0x02000000, "00 04", kTemp1}, {0x02000002, "00 00 40", kTemp1}},
         "SysCom: Master Tune=1024;SysCom: Master Key Shift=64;"},
        {"cut into three packets",
         {{0x02000000, "00", kTemp1}, {0x02000001, "04", kTemp1}, {0x02000002, "00 00", kTemp1}},
         "SysCom: Master Tune=1024;"},
        {"a cut the next packet does not continue",
         {{0x02000000, "00 04", kTemp1}, {0x01000000, "05", kTemp1}},
         "unused 02 00 00 00 +2 part of a parameter only;Setup: Part 1 Bank Select MSB=5;"},
        {"starting inside a parameter",
         {{0x02000002, "00 00 40", kTemp1}},
         "unused 02 00 00 02 +2 part of a parameter only;SysCom: Master Key Shift=64;"},
        {"past the end of the setup block",
         {{0x01000036, "07 01", kTemp1}},
         "Setup: Patch Palette Number=7;unused 01 00 00 37 +1 address outside the map;"},
        {"nothing there",
         {{0x03000000, "01 02", kTemp1}},
         "unused 03 00 00 00 +2 address outside the map;"},
        {"where control parameters say they are",
         {{0x7F7F7F7F, "00", kTemp1}},
         "unused 7F 7F 7F 7F +1 address outside the map;"},
        {"between two system blocks",
         {{0x02000038, "00", kTemp1}},
         "unused 02 00 00 38 +1 gap between parameters;"},
        {"between two patch blocks",
         {{0x10000100, "00", kTemp1}},
         "unused 10 00 01 00 +1 gap between parameters;"},
        {"a user patch selected", {{0x20001000, "02", kUser1}}, "PchOsc Z[1]: Structure Type=2;"},
        {"a patch not selected",
         {{0x10011000, "02", kTemp1}},
         "unused 10 01 10 00 +1 a patch that is not selected;"},
        {"the patch base changed between two packets",
         {{0x10000017, "00 00", kTemp1}, {0x10000019, "08 00", kTemp2}},
         "unused 10 00 00 17 +2 part of a parameter only;"
         "unused 10 00 00 19 +2 a patch that is not selected;"},
        {"the last patch parameter and past it",
         {{0x10007F40, "0F 0F 00", kTemp1}},
         "PchArp Z[16]: Step 32 Velocity=128;unused 10 00 7F 42 +1 address outside the map;"},
        {"from the end of one patch into the next",
         {{0x10007F7F, "00 00", kTemp1}},
         "unused 10 00 7F 7F +1 address outside the map;"
         "unused 10 01 00 00 +1 a patch that is not selected;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSetDecoder decoder(map);
        TextSink sink(device);
        for (const auto& packet : c.packets) {
            // These bytes last for one turn of the loop, so nothing held for the next packet may
            // point into them.
            const std::vector<std::uint8_t> data = bytesOf(packet.data);
            decoder.decode({packet.address, data}, packet.patchBase, sink);
        }
        // Anything still held would add text here, so the comparison below covers leftovers too.
        decoder.flush(sink);
        EXPECT_EQ(sink.text, c.found);
    }
}

TEST_F(DataSetDecoderTest, HeldBytesWaitForTheNextPacketAndFlushNamesThem) {
    DataSetDecoder decoder(map);
    TextSink sink(device);
    // Three of Master Tune's four bytes are too few for a value but not yet unused, because the
    // next packet could bring the fourth.
    const std::vector<std::uint8_t> head = bytesOf("00 04 00");
    decoder.decode({0x02000000, head}, kTemp1, sink);
    EXPECT_TRUE(decoder.holdsPartial());
    EXPECT_EQ(sink.text, "");
    decoder.flush(sink);
    EXPECT_FALSE(decoder.holdsPartial());
    EXPECT_EQ(sink.text, "unused 02 00 00 00 +3 part of a parameter only;");
    decoder.flush(sink);
    EXPECT_EQ(sink.text, "unused 02 00 00 00 +3 part of a parameter only;") << "reported once";
}

// Every block of the map fetched from a randomly filled instrument, answered in packets of a
// given size, decodes to exactly the values written, each once, with no byte left over.
TEST_F(DataSetDecoderTest, WholeMapReadBackInPacketsOfAnySize) {
    // Selection 200 is user patch 185, since the 16 temporary patches come first.
    const std::uint32_t base = RolandVSynthXT::patchBaseFor(200);
    // A packet of 3 bytes is shorter than the four-byte Master Tune, which therefore has to be put
    // together from more than one packet.
    for (const std::size_t packetSize : {std::size_t{256}, std::size_t{7}, std::size_t{3}}) {
        SCOPED_TRACE(testing::Message() << "packets of " << packetSize << " bytes");
        test::VirtualInstrument instrument(packetSize);
        const std::vector<std::uint32_t> written =
            instrument.fillRandom(device, base, static_cast<std::uint32_t>(packetSize));
        DataSetDecoder decoder(map);
        ValueSink sink(device.parameterCount());
        const protocol::RolandFactory factory;
        for (const AddressSpace space : {AddressSpace::Absolute, AddressSpace::Patch}) {
            for (const AddressBlock& block : map.blocks(space)) {
                // Patch blocks are given as offsets within a patch, so the base is added to them.
                // The size goes into the request in the packed form that the map gives.
                const std::uint32_t address =
                    space == AddressSpace::Patch ? block.address + base : block.address;
                protocol::OutgoingMessage request;
                ASSERT_GT(protocol::makeDataRequest(factory, address, block.size, request), 0);
                for (const auto& packet : instrument.receive(request.bytes())) {
                    const auto parsed = protocol::parseDataSet(packet);
                    ASSERT_EQ(parsed.status, protocol::ParseStatus::Ok);
                    decoder.decode(parsed.message, base, sink);
                }
            }
        }
        decoder.flush(sink);
        EXPECT_EQ(sink.unusedBytes, 0U);
        for (std::size_t i = 0; i < device.parameterCount(); ++i) {
            // Controls are not in the map and must never be reported, while each data set
            // parameter must arrive exactly once.
            const bool dataSet = device.parameter(i).status() == params::kStatusSysEx;
            EXPECT_EQ(sink.seen[i], dataSet ? 1 : 0) << device.parameter(i).name();
            if (dataSet) {
                EXPECT_EQ(sink.values[i], written[i]) << device.parameter(i).name();
            }
        }
    }
}

TEST_F(DataSetDecoderTest, DecodingAllocatesNothing) {
    DataSetDecoder decoder(map);
    ValueSink sink(device.parameterCount());
    const std::vector<std::uint8_t> first = bytesOf("00 04");
    const std::vector<std::uint8_t> second = bytesOf("00 00 40 01 02 03");
    const std::vector<std::uint8_t> patch = bytesOf("02 01 01 01 01 01 01 01 01 01");
    // Counting starts after the inputs, the decoder and the sink exist, so their own allocations
    // stay out of it. The packets cover a held start, its completion, whole values, a patch that
    // is not selected and the flush.
    test::AllocationCounter counter;
    decoder.decode({0x02000000, first}, kTemp1, sink);
    decoder.decode({0x02000002, second}, kTemp1, sink);
    decoder.decode({0x10001000, patch}, kTemp1, sink);
    decoder.decode({0x10011000, patch}, kTemp1, sink);
    decoder.flush(sink);
    EXPECT_EQ(counter.count(), 0U);
    // Shows that values were really decoded while the count stayed at 0. Master Tune arrives under
    // index 71, and its bytes 00 04 and 00 00 from two packets make 1024.
    EXPECT_EQ(sink.values[71], 1024U);
}

} // namespace
} // namespace halyard::device
