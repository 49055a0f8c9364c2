/*
 * Checks the reading side of the protocol: judging one message as a data set or a data request,
 * and cutting a raw buffer into pieces. Inputs are hex text that bytesOf turns into bytes, so a
 * table row reads like the wire. The two parse functions return a status beside the message, and
 * the tests look at the message's fields only when the status is Ok. A round trip through
 * RolandFactory ties reading to writing, and firstFault works on the pieces splitSysEx returns.
 */
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "protocol/SysExSplitter.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace halyard::protocol {
namespace {

using test::bytesOf;
using test::hex;

// One message and the verdict expected on it. Address and data count only for an Ok row; elsewhere
// 0 and "" are fillers that are not compared.
struct DataSetCase {
    const char* what;
    const char* message;
    ParseStatus status;
    std::uint32_t address;
    const char* data;
};

TEST(RolandParserTest, DataSetsAreReadOrJudged) {
    // Several rows keep a fitting checksum so that only the named fault can refuse them. C0
    // differs from 40 by 128, so 3A still fits and the range check alone must catch it; with no
    // data byte, 02 + 04 = 6 still gives the correct 7A.
    const DataSetCase cases[] = {
        {"Master Tune", "F0 41 10 00 53 12 02 00 00 00 00 04 00 00 7A F7", ParseStatus::Ok,
         0x02000000, "00 04 00 00"},
        {"one data byte, checksum 00", "F0 41 10 00 53 12 01 00 00 00 7F 00 F7", ParseStatus::Ok,
         0x01000000, "7F"},
        {"another manufacturer", "F0 43 10 00 53 12 02 00 00 04 40 3A F7", ParseStatus::NotOurs, 0,
         ""},
        {"another device ID", "F0 41 11 00 53 12 02 00 00 04 40 3A F7", ParseStatus::NotOurs, 0,
         ""},
        {"another model", "F0 41 10 00 54 12 02 00 00 04 40 3A F7", ParseStatus::NotOurs, 0, ""},
        {"a note, not system exclusive", "90 40 7F", ParseStatus::NotOurs, 0, ""},
        {"nothing", "", ParseStatus::NotOurs, 0, ""},
        {"a request is another command", "F0 41 10 00 53 11 02 00 00 04 00 00 00 01 75 F7",
         ParseStatus::OtherCommand, 0, ""},
        {"cut inside the header", "F0 41 10 00", ParseStatus::Truncated, 0, ""},
        {"F7 where the command belongs", "F0 41 10 00 53 F7", ParseStatus::Truncated, 0, ""},
        {"cut inside the address", "F0 41 10 00 53 12 02 00 F7", ParseStatus::Truncated, 0, ""},
        {"no F7", "F0 41 10 00 53 12 02 00 00 04 40 3A", ParseStatus::NoEnd, 0, ""},
        {"data byte above 7F", "F0 41 10 00 53 12 02 00 00 04 C0 3A F7", ParseStatus::ByteAbove7F,
         0, ""},
        {"an F7 inside", "F0 41 10 00 53 12 02 00 00 04 F7 3A F7", ParseStatus::ByteAbove7F, 0, ""},
        {"bad checksum", "F0 41 10 00 53 12 02 00 00 04 40 3B F7", ParseStatus::BadChecksum, 0, ""},
        {"no data byte", "F0 41 10 00 53 12 02 00 00 04 7A F7", ParseStatus::NoData, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = bytesOf(c.message);
        const DataSetParse parsed = parseDataSet(bytes);
        // Comparing the texts makes a failure name both statuses, and the std::string on one side
        // makes it a comparison of characters, not of pointers.
        EXPECT_EQ(parseStatusText(parsed.status), std::string(parseStatusText(c.status)));
        // A damaged message with our header still counts as ours; only NotOurs means it belongs to
        // someone else.
        EXPECT_EQ(isOurs(parsed.status), c.status != ParseStatus::NotOurs);
        if (c.status == ParseStatus::Ok) {
            EXPECT_EQ(parsed.message.address, c.address);
            EXPECT_EQ(hex(parsed.message.data), c.data);
        }
    }
}

TEST(RolandParserTest, EveryMessageTheFactoryBuildsReadsBack) {
    const RolandFactory factory;
    // Every lane here is at most 7F. A higher one would lose its top bit in the factory and could
    // not read back equal.
    const std::uint32_t addresses[] = {0x00000000, 0x02004010, 0x100F7F42, 0x7F7F7F7F};
    for (const auto address : addresses) {
        for (std::size_t size = 1; size <= kMaxDataBytes; ++size) {
            // Appended, not written by index: MinGW's g++ 12 at -O3 sees a write past a vector
            // sized in the loop (a false -Wstringop-overflow) and fails the Windows test build.
            std::vector<std::uint8_t> data;
            for (std::size_t i = 0; i < size; ++i) {
                // Steps of 37 modulo 128 vary the bytes, so a lost or swapped byte shows: address
                // 0x02004010 starts 10 35 5A 7F 24.
                data.push_back(static_cast<std::uint8_t>((address + i * 37U) & 0x7FU));
            }
            const OutgoingMessage message =
                factory.buildMessage({-1, -1, kCommandDataSet1, address, data});
            const DataSetParse parsed = parseDataSet(message.bytes());
            ASSERT_EQ(parsed.status, ParseStatus::Ok) << hex(message.bytes());
            EXPECT_EQ(parsed.message.address, address);
            EXPECT_EQ(hex(parsed.message.data), hex(data));
        }
    }
}

TEST(RolandParserTest, RequestsAreBuiltAndReadWithSevenBitSizes) {
    const RolandFactory factory;
    OutgoingMessage message;
    // The instrument's own example: all 16 temporary patches at once.
    ASSERT_EQ(makeDataRequest(factory, 0x10000000, 0x000F7F42, message), 16);
    EXPECT_EQ(hex(message.bytes()), "F0 41 10 00 53 11 10 00 00 00 00 0F 7F 42 20 F7");
    const DataRequestParse parsed = parseDataRequest(message.bytes());
    ASSERT_EQ(parsed.status, ParseStatus::Ok);
    EXPECT_EQ(parsed.message.address, 0x10000000U);
    EXPECT_EQ(parsed.message.size, 0x000F7F42U);

    // Unlike buildMessage, which masks a high lane, a request with one is refused. The message
    // still held the 16 bytes built above, so finding it empty shows that a refusal clears it.
    EXPECT_EQ(makeDataRequest(factory, 0x10000080, 1, message), -1) << "address lane above 7F";
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(makeDataRequest(factory, 0x01000000, 0x00000180, message), -1)
        << "size lane above 7F";
    EXPECT_TRUE(message.empty());

    EXPECT_EQ(parseDataRequest(bytesOf("F0 41 10 00 53 11 10 00 00 00 00 0F 7F 42 21 F7")).status,
              ParseStatus::BadChecksum);
    // The checksum fits the shortened message (10 + 0F + 7F is 158, and 158 + 98 is 256), so the
    // missing size byte is the only fault.
    EXPECT_EQ(parseDataRequest(bytesOf("F0 41 10 00 53 11 10 00 00 00 00 0F 7F 62 F7")).status,
              ParseStatus::BadSize)
        << "three size bytes";
    EXPECT_EQ(parseDataRequest(bytesOf("F0 41 10 00 53 12 02 00 00 00 00 04 00 00 7A F7")).status,
              ParseStatus::OtherCommand);
}

struct SplitCase {
    const char* what;
    const char* buffer;
    const char* pieces; // kind letter (M, S, U), offset and bytes of each piece, "|" between
};

// Flattens the pieces into one comparable line, with the offset in decimal right after the kind
// letter: a message at byte 3 reads "M3 F0 02 F7". No pieces give an empty text.
std::string describe(const std::vector<SysExPiece>& pieces) {
    std::string text;
    for (const auto& piece : pieces) {
        if (!text.empty()) {
            text += '|';
        }
        text += piece.kind == PieceKind::Message ? 'M' : piece.kind == PieceKind::Stray ? 'S' : 'U';
        text += std::to_string(piece.offset) + ' ' + hex(piece.bytes);
    }
    return text;
}

TEST(SysExSplitterTest, BuffersAreCutIntoMessagesAndTheBytesOfNone) {
    // Only F0 and F7 decide the cuts. An F7 with no open message is stray, and neighbouring stray
    // bytes share one piece, as in "S4 F7 7F"; a second F0 ends the open piece as unfinished and
    // starts its own.
    const SplitCase cases[] = {
        {"empty", "", ""},
        {"two messages", "F0 01 F7 F0 02 F7", "M0 F0 01 F7|M3 F0 02 F7"},
        {"stray bytes around", "90 F0 01 F7 F7 7F", "S0 90|M1 F0 01 F7|S4 F7 7F"},
        {"a new F0 before the F7", "F0 01 F0 02 F7", "U0 F0 01|M2 F0 02 F7"},
        {"cut at the end", "F0 01 F7 F0 02", "M0 F0 01 F7|U3 F0 02"},
        {"other status bytes stay inside", "F0 90 F7", "M0 F0 90 F7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> buffer = bytesOf(c.buffer);
        EXPECT_EQ(describe(splitSysEx(buffer)), c.pieces);
    }
}

// A stray or unfinished piece is reported at its first byte, but a status byte inside a message at
// its own position: the second message starts at 3 and its 90 is at 5. The splitter lets such a
// byte through, so this check has to find it.
TEST(SysExSplitterTest, TheFirstFaultKeepsABufferFromBeingSent) {
    struct Case {
        const char* what;
        const char* buffer;
        const char* fault; // "offset: problem", or "" for none
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"clean messages", "F0 01 F7 F0 41 10 F7", ""},
        {"a note between", "F0 01 F7 90 40 7F F0 02 F7", "3: bytes outside any F0 .. F7 message"},
        {"text", "68 69", "0: bytes outside any F0 .. F7 message"},
        {"no F7 before the next F0", "F0 01 F0 02 F7", "0: a message without its closing F7"},
        {"cut at the end", "F0 01 F7 F0 02", "3: a message without its closing F7"},
        {"a status byte inside", "F0 01 F7 F0 02 90 F7", "5: a byte above 7F inside a message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> buffer = bytesOf(c.buffer);
        const std::optional<SysExFault> fault = firstFault(splitSysEx(buffer));
        EXPECT_EQ(fault ? std::to_string(fault->offset) + ": " + fault->problem : "", c.fault);
    }
}

} // namespace
} // namespace halyard::protocol
