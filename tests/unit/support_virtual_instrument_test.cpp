/*
 * Feeds raw MIDI bytes and direct writes to a simulated instrument, then checks what it stored,
 * answered and counted. Data sets and controller changes go in through receive, and data requests
 * come back as packets built from the bytes memory holds. The later tests fill that memory with
 * parameter values for a device, read them back through the same device, and at the end pass one
 * instrument's answer to a second instrument and compare the two.
 */
#include "device/AddressMap.h"
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "support/VirtualInstrument.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard::test {
namespace {

// One line of hex per packet makes a failed comparison readable and lets a whole answer be
// compared as one string; no packets give the empty string.
std::string describe(const std::vector<Message>& packets) {
    std::string text;
    for (const auto& packet : packets) {
        text += hex(packet) + "\n";
    }
    return text;
}

TEST(VirtualInstrumentTest, AppliesGoodDataSetsAndCountsOnlyOurBadOnes) {
    struct Case {
        const char* what;
        const char* message;
        bool applied;
        bool bad;
    };
    // Apart from the note, each refused row departs from a good message in one point. With C1 the
    // sum is 02 + 04 + C1 = C7, whose low seven bits are 47, and 80 - 47 = 39 matches the checksum
    // sent, so only the high bit is left to refuse it.
    const Case cases[] = {
        {"Master Key Shift", "F0 41 10 00 53 12 02 00 00 04 40 3A F7", true, false},
        {"bad checksum", "F0 41 10 00 53 12 02 00 00 04 41 3A F7", false, true},
        {"no F7", "F0 41 10 00 53 12 02 00 00 04 41 39", false, true},
        {"byte above 7F", "F0 41 10 00 53 12 02 00 00 04 C1 39 F7", false, true},
        {"another manufacturer", "F0 43 10 00 53 12 02 00 00 04 41 39 F7", false, false},
        {"a note", "90 40 7F", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualInstrument instrument;
        EXPECT_TRUE(instrument.receive(bytesOf(c.message)).empty());
        EXPECT_EQ(instrument.dataSetsApplied(), c.applied ? 1U : 0U);
        EXPECT_EQ(instrument.badMessages(), c.bad ? 1U : 0U);
        // The data sets in the table all aim at this address, so a refused one must leave no byte
        // behind.
        EXPECT_EQ(instrument.byteAt(0x02000004).has_value(), c.applied);
    }
}

TEST(VirtualInstrumentTest, RecordsTheLastValueOfEachController) {
    VirtualInstrument instrument;
    instrument.receive(bytesOf("B0 50 7F"));
    instrument.receive(bytesOf("B0 50 10"));
    instrument.receive(bytesOf("B0 51 00"));
    instrument.receive(bytesOf("B1 52 05")); // channel 2 is not listened to
    EXPECT_EQ(instrument.controller(0x50), 0x10);
    EXPECT_EQ(instrument.controller(0x51), 0x00);
    EXPECT_FALSE(instrument.controller(0x52).has_value());
}

TEST(VirtualInstrumentTest, AnswersRequestsInPacketsOfConsecutiveAddresses) {
    VirtualInstrument instrument;
    std::vector<std::uint8_t> many(300);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i] = static_cast<std::uint8_t>(i & 0x7FU);
    }
    instrument.write(0x1000007E, many); // carries into the third lane at once
    instrument.write(0x01000000, bytesOf("01 02 03"));
    instrument.write(0x01000005, bytesOf("04"));

    const protocol::RolandFactory factory;
    protocol::OutgoingMessage request;
    // Sizes count 128 to a byte, like addresses: 02 2C is 2 * 128 + 44.
    ASSERT_GT(makeDataRequest(factory, 0x1000007E, 0x0000022C, request), 0); // 300 addresses
    const std::vector<Message> answer = instrument.receive(request.bytes());
    ASSERT_EQ(answer.size(), 2U) << describe(answer);
    const auto first = protocol::parseDataSet(answer[0]);
    const auto second = protocol::parseDataSet(answer[1]);
    ASSERT_EQ(first.status, protocol::ParseStatus::Ok);
    ASSERT_EQ(second.status, protocol::ParseStatus::Ok);
    // The 300 bytes split into 256 and 44. Since 256 is 2 * 128, the second packet starts two
    // higher in the third address byte: 00 7E becomes 02 7E.
    EXPECT_EQ(first.message.address, 0x1000007EU);
    EXPECT_EQ(first.message.data.size(), 256U);
    EXPECT_EQ(second.message.address, 0x1000027EU) << "256 addresses on, in 7-bit arithmetic";
    EXPECT_EQ(second.message.data.size(), 44U);
    EXPECT_EQ(second.message.data.back(), 299 & 0x7F);

    // Sixteen addresses are asked for, but only offsets 0 to 2 and 5 were written, so two packets
    // come back. The first checksum is 80 - (01 + 01 + 02 + 03) = 79.
    EXPECT_EQ(describe(instrument.answer(0x01000000, 0x00000010)),
              "F0 41 10 00 53 12 01 00 00 00 01 02 03 79 F7\n"
              "F0 41 10 00 53 12 01 00 00 05 04 76 F7\n")
        << "a hole in memory starts a new packet";
    EXPECT_EQ(describe(instrument.answer(0x01000001, 0x00000001)),
              "F0 41 10 00 53 12 01 00 00 01 02 7C F7\n")
        << "the size ends the answer";
}

TEST(VirtualInstrumentTest, StaysSilentOnRequestsItCannotAnswer) {
    struct Case {
        const char* what;
        const char* request;
        std::size_t bad;
    };
    // The first two requests are well formed, so silence there is no error and the count stays 0.
    // The last row's checksum fits its bytes (80 - 02 = 7E); it is refused for its length, seven
    // bytes of address and size instead of eight.
    const Case cases[] = {
        {"size 0", "F0 41 10 00 53 11 01 00 00 00 00 00 00 00 7F F7", 0},
        {"nothing at the address", "F0 41 10 00 53 11 01 00 00 10 00 00 00 01 6E F7", 0},
        {"bad checksum", "F0 41 10 00 53 11 01 00 00 00 00 00 00 01 7F F7", 1},
        {"three size bytes", "F0 41 10 00 53 11 01 00 00 00 00 00 01 7E F7", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualInstrument instrument;
        instrument.write(0x01000000, bytesOf("01 02 03"));
        EXPECT_EQ(describe(instrument.receive(bytesOf(c.request))), "");
        EXPECT_EQ(instrument.badMessages(), c.bad);
    }
}

TEST(VirtualInstrumentTest, RandomFillHoldsEveryParameterInsideItsRange) {
    const platform::ManualClock clock;
    const device::RolandVSynthXT device(clock);
    const std::uint32_t base = device::RolandVSynthXT::patchBaseFor(300);
    VirtualInstrument instrument;
    const std::vector<std::uint32_t> written = instrument.fillRandom(device, base, 7);
    // The list has an entry even for parameters that get no place in the instrument's memory, so
    // one index serves both the device and the list.
    ASSERT_EQ(written.size(), device.parameterCount());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < device.parameterCount(); ++i) {
        const auto value = instrument.valueOf(device, i, base);
        if (device.parameter(i).status() != params::kStatusSysEx) {
            EXPECT_FALSE(value.has_value()) << device.parameter(i).name();
            continue;
        }
        ASSERT_TRUE(value.has_value()) << device.parameter(i).name();
        EXPECT_EQ(*value, written[i]) << device.parameter(i).name();
        EXPECT_GE(*value, device.bits(i).minimum()) << device.parameter(i).name();
        EXPECT_LE(*value, device.bits(i).maximum()) << device.parameter(i).name();
        differing += *value != device.bits(i).intValue() ? 1U : 0U;
    }
    EXPECT_GT(differing, device::kParameterCount / 2) << "the values are not the defaults";
    EXPECT_FALSE(instrument.valueOf(device, device::kFirstPatchParameter, 0x10000000))
        << "nothing was written at another patch";
}

TEST(VirtualInstrumentTest, AllTemporaryPatchesAtOnceCopyThemWhole) {
    const platform::ManualClock clock;
    const device::RolandVSynthXT device(clock);
    VirtualInstrument source;
    for (std::uint32_t part = 0; part < 16; ++part) {
        source.fillRandom(device, device::RolandVSynthXT::patchBaseFor(part), part);
    }
    VirtualInstrument copy;
    // The instrument's own example request for every temporary patch.
    const auto answer = source.receive(bytesOf("F0 41 10 00 53 11 10 00 00 00 00 0F 7F 42 20 F7"));
    ASSERT_FALSE(answer.empty());
    for (const auto& packet : answer) {
        // Twelve bytes surround the data: six up to and including the command byte 12, four of
        // address, the checksum and F7.
        ASSERT_LE(packet.size(), VirtualInstrument::kMaxPacketData + 12);
        copy.receive(packet);
    }
    EXPECT_EQ(copy.badMessages(), 0U);
    // The fills also wrote the setup and system blocks, which lie outside the request.
    const device::AddressMap map(device);
    // Each fill writes these blocks at the same addresses, so their bytes count once in the
    // source, however many parts were filled.
    std::size_t absoluteBytes = 0;
    for (const auto& entry : map.entries(device::AddressSpace::Absolute)) {
        absoluteBytes += entry.size;
    }
    EXPECT_EQ(copy.byteCount(), source.byteCount() - absoluteBytes);
    for (std::uint32_t part = 0; part < 16; ++part) {
        const std::uint32_t base = device::RolandVSynthXT::patchBaseFor(part);
        for (std::size_t i = device::kFirstPatchParameter; i < device.parameterCount(); i += 7) {
            EXPECT_EQ(copy.valueOf(device, i, base), source.valueOf(device, i, base))
                << device.parameter(i).name() << " of part " << part + 1;
        }
    }
}

} // namespace
} // namespace halyard::test
