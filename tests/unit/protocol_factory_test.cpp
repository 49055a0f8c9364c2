/*
 * Checks how parameter values and raw bytes become framed Roland system exclusive messages, byte
 * for byte against hex text. One path runs from ParameterValueBits through makeSysEx into an
 * OutgoingMessage; other tests hand a request straight to buildMessage, writeMessage or checksum.
 * A frame has six header bytes, four address bytes, the data, a checksum and F7, so its length is
 * the data plus twelve.
 */
#include "params/ParameterValueBits.h"
#include "protocol/RolandFactory.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace halyard::protocol {
namespace {

using params::kStatusSysEx;
using params::ParameterValueBits;

struct SysExCase {
    const char* what;
    std::uint32_t address;
    std::uint8_t size;
    // Value bits carried by each data byte: with 4, the value 1024 (0x400) spreads over four bytes
    // as 00 04 00 00, highest first.
    std::uint8_t bits;
    std::uint32_t value;
    // Base added to the address: 0x10000000 + 0x00001000 goes out as 10 00 10 00.
    std::uint32_t offset;
    const char* message;
};

TEST(RolandFactoryTest, ParametersBecomeFramedDataSetMessages) {
    const SysExCase cases[] = {
        {"Master Tune at 1024", 0x02000000, 4, 4, 1024, 0,
         "F0 41 10 00 53 12 02 00 00 00 00 04 00 00 7A F7"},
        {"Master Key Shift at 64", 0x02000004, 1, 7, 64, 0,
         "F0 41 10 00 53 12 02 00 00 04 40 3A F7"},
        {"a zone parameter at the patch base", 0x00001000, 1, 2, 2, 0x10000000,
         "F0 41 10 00 53 12 10 00 10 00 02 5E F7"},
        {"the address is a plain sum", 0x00000100, 1, 7, 0, 0x20010000,
         "F0 41 10 00 53 12 20 01 01 00 00 5E F7"},
    };
    const RolandFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterValueBits p(kStatusSysEx, c.address, c.size, "Test: Message", "", 0, nullptr,
                                   c.bits, c.value, 0, 0xFFFF);
        OutgoingMessage message;
        EXPECT_EQ(makeSysEx(p, factory, c.offset, message), c.size + 12);
        EXPECT_EQ(test::hex(message.bytes()), c.message);
    }
}

TEST(RolandFactoryTest, ChecksumMakesTheSumAMultipleOf128) {
    const std::vector<std::vector<std::uint8_t>> payloads = {
        {}, {0x00}, {0x7F}, {0x01, 0x7F}, {0x00, 0x07, 0x0E, 0x08}, {0x40, 0x40, 0x40}};
    const std::uint32_t addresses[] = {0x00000000, 0x01000000, 0x02004010, 0x7F7F7F7F};
    for (const auto address : addresses) {
        for (const auto& data : payloads) {
            const SysExRequest request{-1, -1, kCommandDataSet1, address, data};
            // Checksum, address and data must add up to a multiple of 128: address 02 00 40 10
            // with data 01 7F sums to 82 + 128 = 210, so the checksum is 46 and the total 256.
            unsigned sum = RolandFactory::checksum(request);
            for (unsigned shift = 0; shift < 32; shift += 8) {
                sum += (address >> shift) & 0x7FU;
            }
            for (const auto byte : data) {
                sum += byte;
            }
            EXPECT_EQ(sum % 128, 0U) << std::hex << address;
        }
    }
    // 01 + 7F is 128 already, so a plain "128 minus the remainder" would give 80, which is no
    // legal data byte.
    const std::array<std::uint8_t, 1> data{0x7F};
    EXPECT_EQ(RolandFactory::checksum({-1, -1, kCommandDataSet1, 0x01000000, data}), 0x00)
        << "a sum already a multiple of 128 gives 00";
}

// Lanes are masked, not refused: device 0x90 goes out as 10, address 80 FF 01 02 as 00 7F 01 02. A
// dropped bit is worth 128, so it cannot alter the checksum: 127 + 1 + 2 + 1 = 131, 3 above 128,
// gives 125 or 7D.
TEST(RolandFactoryTest, LanesAboveSevenBitsLoseTheirTopBit) {
    const RolandFactory factory;
    const std::array<std::uint8_t, 1> data{0x01};
    const OutgoingMessage message =
        factory.buildMessage({0x90, 0x0153, kCommandDataSet1, 0x80FF0102, data});
    EXPECT_EQ(test::hex(message.bytes()), "F0 41 10 01 53 12 00 7F 01 02 01 7D F7");
}

TEST(RolandFactoryTest, MessagesAreDataPlusTwelveBytesAndNeverOverflow) {
    const RolandFactory factory;
    for (std::uint8_t size = 1; size <= kMaxDataBytes; ++size) {
        SCOPED_TRACE(int{size});
        const ParameterValueBits p(kStatusSysEx, 0x02000000, size, "Test: Size", "", 0, nullptr, 7,
                                   0, 0, 127);
        OutgoingMessage message;
        EXPECT_EQ(makeSysEx(p, factory, 0, message), size + 12);
        ASSERT_EQ(message.size(), size + 12U);
        EXPECT_EQ(test::hex(message.bytes().first(6)), "F0 41 10 00 53 12");
        EXPECT_EQ(message.bytes().back(), 0xF7);
    }
    const ParameterValueBits tooWide(kStatusSysEx, 0, kMaxDataBytes + 1, "Test: Wide", "", 0,
                                     nullptr, 7, 0, 0, 127);
    OutgoingMessage message;
    EXPECT_EQ(makeSysEx(tooWide, factory, 0, message), -1);
    EXPECT_TRUE(message.empty());

    const std::array<std::uint8_t, 2> data{1, 2};
    // Two data bytes need 14, so this is one short. The EE fill differs from F0, so a frame begun
    // before the length check would show in the first byte.
    std::array<std::uint8_t, 13> shortBuffer{};
    shortBuffer.fill(0xEE);
    EXPECT_EQ(factory.writeMessage(shortBuffer, {-1, -1, kCommandDataSet1, 0, data}), -1);
    EXPECT_EQ(shortBuffer[0], 0xEE) << "a short buffer is left untouched";
    std::array<std::uint8_t, 14> exact{};
    EXPECT_EQ(factory.writeMessage(exact, {-1, -1, kCommandDataSet1, 0, data}), 14);
}

} // namespace
} // namespace halyard::protocol
