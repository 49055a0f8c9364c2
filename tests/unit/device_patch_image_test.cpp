/*
 * Tests the byte image of one patch and the reading of patch files. Random parameter values are
 * taken into an image, leave it as data set messages, and are then decoded by a virtual instrument
 * or read back from a file for comparison. Further tests feed raw bytes to the image to see what
 * it keeps and how it cuts messages, and give the reader damaged or mixed files whose refusal must
 * state a reason. The address map shared by the fixture tells which offsets belong to which
 * parameter.
 */
#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/Indices.h"
#include "device/PatchFile.h"
#include "device/PatchImage.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "support/VirtualInstrument.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace halyard::device {
namespace {

using test::Message;

// Patches are numbered with the temporary ones first and the user ones after them, both counted
// from zero, so user patch 37 is 36 places into the second group.
constexpr std::uint32_t kUser37 = RolandVSynthXT::kTempPatches + 36;

// Declaration order matters: the device is constructed with the clock and the map from the device.
class PatchImageTest : public ::testing::Test {
protected:
    // Gives every patch parameter a random integer of its range; answers them by index.
    std::vector<std::uint32_t> randomPatch(std::uint32_t seed) {
        // A fixed seed repeats the same values on every run, so a failure can be reproduced.
        // Standard libraries may turn the engine's numbers into different picks, which does no
        // harm because the tests compare with the returned values and not with literals.
        std::mt19937 random(seed);
        // Sized for all parameters of the device so that a map entry's index can be used directly;
        // those outside the patch stay at zero.
        std::vector<std::uint32_t> values(device.parameterCount(), 0);
        for (const MapEntry& entry : map.entries(AddressSpace::Patch)) {
            auto& parameter =
                static_cast<params::ParameterValueBits&>(device.parameter(entry.index));
            // Both ends of this distribution are included, so the minimum and the maximum can come
            // up too.
            std::uniform_int_distribution<std::uint32_t> pick(parameter.minimum(),
                                                              parameter.maximum());
            values[entry.index] = pick(random);
            parameter.setInteger(values[entry.index]);
        }
        return values;
    }
    // The data sets of a random patch dumped at `patchBase`.
    std::vector<Message> dump(std::uint32_t patchBase, std::uint32_t seed = 7) {
        // The returned values are not needed here; the call matters for what it does to the
        // device, from which takeParameters() then fills the image.
        randomPatch(seed);
        PatchImage image(map);
        image.takeParameters();
        return image.dataSets(factory, patchBase);
    }
    // A patch file is the messages one after another with nothing between them, so joining them
    // makes the input for the reader.
    static std::vector<std::uint8_t> joined(const std::vector<Message>& messages) {
        std::vector<std::uint8_t> bytes;
        for (const Message& message : messages) {
            bytes.insert(bytes.end(), message.begin(), message.end());
        }
        return bytes;
    }

    platform::ManualClock clock;
    RolandVSynthXT device{clock};
    AddressMap map{device};
    protocol::RolandFactory factory;
};

// Sends a random patch through the whole chain, from parameters to image to messages to
// instrument, and expects every value back at the other end.
TEST_F(PatchImageTest, TheParametersLeaveInDataSetsOfAtMost255BytesCutBetweenParameters) {
    const std::vector<std::uint32_t> values = randomPatch(1);
    PatchImage image(map);
    EXPECT_FALSE(image.complete());
    image.takeParameters();
    EXPECT_TRUE(image.complete());
    const std::uint32_t base = RolandVSynthXT::patchBaseFor(kUser37);
    const std::vector<Message> messages = image.dataSets(factory, base);

    test::VirtualInstrument instrument;
    for (const Message& message : messages) {
        SCOPED_TRACE(test::hex(message));
        ASSERT_LE(message.size(), PatchImage::kMaxMessageBytes);
        const protocol::DataSetParse parsed = protocol::parseDataSet(message);
        ASSERT_EQ(parsed.status, protocol::ParseStatus::Ok);
        // Addresses have 128 values per byte, so they have to be made linear before they can be
        // subtracted. From 00 7F to 01 00 is one step, while the plain hex difference would be
        // 0x81.
        const std::uint32_t offset = linear7(parsed.message.address) - linear7(base);
        // With the 1 added to the span, data may end exactly at the patch's end but not beyond it.
        ASSERT_LT(offset + parsed.message.data.size(), PatchImage::kSpan + 1);
        // No parameter is cut: the message starts where one starts.
        EXPECT_EQ(map.overlapping(AddressSpace::Patch, offset, 1).front().start, offset);
        instrument.receive(message);
    }
    EXPECT_EQ(instrument.badMessages(), 0U);
    for (const MapEntry& entry : map.entries(AddressSpace::Patch)) {
        ASSERT_EQ(instrument.valueOf(device, entry.index, base), values[entry.index])
            << entry.index;
        ASSERT_EQ(image.valueOf(entry.index), values[entry.index]);
    }
    // An index outside the patch is answered with an empty optional, which keeps it distinct from
    // a stored zero.
    EXPECT_FALSE(image.valueOf(device.indexOf("SysCom: Master Tune")).has_value())
        << "a system parameter is no patch's";
}

TEST_F(PatchImageTest, ALongRunIsCutIntoFullMessagesButNeverInsideAParameter) {
    // A dump that carries every byte of the patch's first thousand, gaps included.
    std::vector<std::uint8_t> bytes(1000);
    // The remainder keeps the bytes at 7F or below, as SysEx data must be, and makes neighbours
    // differ, so a lost or swapped byte shows up in the final comparison.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = static_cast<std::uint8_t>(k % 0x80);
    }
    PatchImage image(map);
    image.apply(RolandVSynthXT::kFirstTempPatch, bytes, RolandVSynthXT::kFirstTempPatch);
    std::vector<std::uint8_t> carried;
    std::size_t full = 0;
    for (const Message& message : image.dataSets(factory, RolandVSynthXT::kFirstTempPatch)) {
        SCOPED_TRACE(test::hex(message));
        ASSERT_LE(message.size(), PatchImage::kMaxMessageBytes);
        const protocol::DataSetParse parsed = protocol::parseDataSet(message);
        ASSERT_EQ(parsed.status, protocol::ParseStatus::Ok);
        const std::uint32_t offset =
            linear7(parsed.message.address) - linear7(RolandVSynthXT::kFirstTempPatch);
        // The bytes collected so far give the offset at which the next message has to start, so a
        // gap or an overlap fails at the message that causes it.
        EXPECT_EQ(offset, carried.size()) << "one message after the other";
        // An offset in a gap belongs to no parameter; the loop then has nothing to check, and a
        // cut there is allowed.
        for (const MapEntry& entry : map.overlapping(AddressSpace::Patch, offset, 1)) {
            EXPECT_EQ(entry.start, offset) << "a parameter cut at the message's start";
        }
        // Counts a message as full when it is at least 248 of 255 bytes long, which leaves room
        // for a cut moved forward to a parameter's start. With 12 bytes of framing a message
        // carries at most 243, so 1000 bytes need five messages or more, and the last may be
        // short.
        full += message.size() + 8 > PatchImage::kMaxMessageBytes ? 1U : 0U;
        carried.insert(carried.end(), parsed.message.data.begin(), parsed.message.data.end());
    }
    EXPECT_EQ(carried, bytes);
    EXPECT_GE(full, 3U) << "cut where the next parameter starts, as late as it can";
}

TEST_F(PatchImageTest, KeepsOnlyThePatchsOwnBytesAndTheReservedOnesAsTheyCame) {
    PatchImage image(map);
    const std::uint32_t base = RolandVSynthXT::patchBaseFor(kUser37);
    // Four bytes before the patch, four in it: only the last four are the patch's.
    const std::vector<std::uint8_t> straddling = {1, 2, 3, 4, 0x41, 0x42, 0x43, 0x44};
    // The start address is worked out in linear form and turned back into 7-bit form by advancing
    // from zero, since subtracting 4 from the address itself would borrow wrongly. The answer is
    // the number of bytes kept.
    EXPECT_EQ(image.apply(advance7(0, linear7(base) - 4), straddling, base), 4U);
    EXPECT_TRUE(image.has(0) && image.has(3) && !image.has(4));
    // The same bytes, now placed just before the following patch while the run is still addressed
    // around user 37: none of them reaches it, so the answer is zero.
    EXPECT_EQ(image.apply(RolandVSynthXT::patchBaseFor(kUser37 + 1), straddling, base), 0U);

    // A byte no parameter holds (past the common block's last parameter) comes back out as it
    // came, at the patch it is written to.
    const std::uint32_t gap = map.blocks(AddressSpace::Patch).front().size; // right after it
    // Makes sure that the chosen offset really is a gap; otherwise the rest of the test would
    // prove nothing about reserved bytes. The block's size is in 7-bit form, hence the conversion.
    ASSERT_TRUE(map.overlapping(AddressSpace::Patch, linear7(gap), 1).empty());
    const std::vector<std::uint8_t> reserved = {0x55};
    image.apply(advance7(base, linear7(gap)), reserved, base);
    std::vector<std::string> texts;
    for (const Message& message : image.dataSets(factory, RolandVSynthXT::kFirstTempPatch)) {
        texts.push_back(test::hex(message));
    }
    const Message expected =
        test::dataSet(advance7(RolandVSynthXT::kFirstTempPatch, linear7(gap)), reserved);
    // The reserved byte has the highest offset in this image, after the four bytes at the start,
    // so its message is the last. It was stored relative to user 37 and comes out relative to the
    // first temporary patch.
    EXPECT_EQ(texts.back(), test::hex(expected));
    EXPECT_FALSE(image.complete());
}

// The reader has to find the source patch from the addresses alone. The cases take the first and
// last patch of both kinds' numbering, apart from user 37, which lies inside.
TEST_F(PatchImageTest, AFileIsReadAsOnePatchWhicheverPatchItWasDumpedFrom) {
    const std::vector<std::uint32_t> values = randomPatch(3);
    PatchImage written(map);
    written.takeParameters();
    const std::vector<std::uint8_t> file =
        patchFileBytes(written, factory, RolandVSynthXT::kFirstTempPatch);
    // Ten bytes printed as two digits each with nine spaces between them make 29 characters.
    EXPECT_EQ(test::hex(file).substr(0, 29), "F0 41 10 00 53 12 10 00 00 00")
        << "addressed to Temp 1";

    struct Case {
        const char* what;
        std::uint32_t selection;
    };
    for (const Case& c :
         {Case{"Temp (Part 1)", 0}, Case{"Temp (Part 16)", 15}, Case{"user:037", kUser37},
          Case{"user:512", RolandVSynthXT::kTempPatches + 511}}) {
        SCOPED_TRACE(c.what);
        // A new image for each case, so values left from the previous file cannot hide one that
        // was not read.
        PatchImage read(map);
        const PatchFileRead result = readPatchFile(
            joined(written.dataSets(factory, RolandVSynthXT::patchBaseFor(c.selection))), read);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(result.selection, static_cast<std::int32_t>(c.selection));
        for (const MapEntry& entry : map.entries(AddressSpace::Patch)) {
            ASSERT_EQ(read.valueOf(entry.index), values[entry.index]);
        }
    }
}

TEST_F(PatchImageTest, AFileThatIsNotOneCompletePatchIsRefusedWithItsReason) {
    const std::uint32_t temp1 = RolandVSynthXT::kFirstTempPatch;
    const std::vector<Message> whole = dump(temp1);
    // Adds messages behind a complete patch, so the added one is the only possible cause of the
    // refusal.
    const auto with = [&](const std::vector<Message>& more) {
        std::vector<Message> messages = whole;
        messages.insert(messages.end(), more.begin(), more.end());
        return joined(messages);
    };
    std::vector<std::uint8_t> unterminated = joined(whole);
    unterminated.pop_back();
    std::vector<std::uint8_t> badChecksum = joined(whole);
    // The checksum is the byte before the closing F7. Flipping its lowest bit is sure to change it
    // and keeps it a 7-bit data byte, so the message stays well formed.
    badChecksum[badChecksum.size() - 2] ^= 0x01U;
    // The messages that remain are intact; what fails is completeness, not the format.
    const std::vector<Message> missingOne(whole.begin() + 1, whole.end());
    const std::vector<std::uint8_t> one = {0x40};
    const std::vector<std::uint8_t> two = {0x40, 0x41};

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* reason; // a part of the reason
    };
    // The message across two patches holds two bytes and starts one byte before the patch numbered
    // 2. Its first byte is therefore in temp:2 and its second in temp:3, as texts count from one.
    const Case cases[] = {
        {"empty", {}, "it holds no message"},
        {"text", {'h', 'i', '\n'}, "offset 0: bytes outside any F0 .. F7 message"},
        {"no F7 at the end", unterminated, "a message without its closing F7"},
        {"another instrument", with({test::bytesOf("F0 43 10 00 53 12 10 00 00 00 40 30 F7")}),
         "is not the V-Synth XT's"},
        {"a data request", with({test::bytesOf("F0 41 10 00 53 11 10 00 00 00 00 00 00 0C 64 F7")}),
         "is not a data set"},
        {"a bad checksum", badChecksum, "is damaged: bad checksum"},
        {"system data", with({test::dataSet(0x02000004, one)}),
         "it holds data at 02 00 00 04, which lies in no temporary or user patch"},
        {"two patches", with({test::dataSet(RolandVSynthXT::patchBaseFor(1), one)}),
         "it holds more than one patch: temp:1 and temp:2"},
        {"a message across two patches",
         joined({test::dataSet(advance7(0, linear7(RolandVSynthXT::patchBaseFor(2)) - 1), two)}),
         "it holds more than one patch: temp:2 and temp:3"},
        {"a message missing", joined(missingOne), "bytes of a patch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchImage image(map);
        const PatchFileRead read = readPatchFile(c.file, image);
        EXPECT_FALSE(read.ok);
        // Looks for a part of the reason, so the wording around it can change without breaking the
        // test.
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
    }
    PatchImage image(map);
    // The counter-check: the dump that the bad files were made from is accepted, so each refusal
    // comes from the change made to it.
    EXPECT_TRUE(readPatchFile(joined(whole), image).ok) << "the same patch whole is read";
}

// Pins the borders of the numbering: 0 to 15 are temporary, 16 to 527 are the 512 user patches
// with three digits, and 528 is the first number with no patch, answered by an empty text.
TEST(PatchSelectionTextTest, NamesPatchesAsTheToolDoes) {
    EXPECT_EQ(patchSelectionText(0), "temp:1");
    EXPECT_EQ(patchSelectionText(15), "temp:16");
    EXPECT_EQ(patchSelectionText(16), "user:001");
    EXPECT_EQ(patchSelectionText(527), "user:512");
    EXPECT_EQ(patchSelectionText(528), "");
}

} // namespace
} // namespace halyard::device
