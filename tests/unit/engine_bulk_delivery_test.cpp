#include "device/Address.h"
#include "device/Indices.h"
#include "device/Layout.h"
#include "engine/PacketRun.h"
#include "params/ParameterValueBits.h"
#include "protocol/RolandFactory.h"
#include "unit/EngineRig.h"
#include "unit/Hex.h"
#include "unit/LinkCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace halyard::engine {
namespace {

using test::EngineRig;
using test::Message;

constexpr std::uint32_t kTemp1 = 0x10000000U;
constexpr std::size_t kPatchName1 = device::kFirstPatchParameter; // 10 00 00 00, one byte each
constexpr std::size_t kLastOfPatchCommon = 321;                   // 10 00 00 71
constexpr std::size_t kMfxType = 322;                             // 10 00 02 00

// A message as "address xN": the DT1 address and its number of data bytes.
std::string shape(const Message& bytes) {
    if (bytes.size() < 13 || bytes[0] != 0xF0) {
        return test::hex(bytes);
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%02X%02X%02X%02X x%zu", bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes.size() - 12);
    return text.data();
}

std::vector<std::string> shapes(const std::vector<test::SentMessage>& sent, std::size_t from) {
    std::vector<std::string> result;
    for (std::size_t i = from; i < sent.size(); ++i) {
        result.push_back(shape(sent[i].bytes));
    }
    return result;
}

std::vector<std::size_t> range(std::size_t first, std::size_t last, std::size_t step = 1) {
    std::vector<std::size_t> indices;
    for (std::size_t i = first; i <= last; i += step) {
        indices.push_back(i);
    }
    return indices;
}

std::vector<std::size_t> joined(std::vector<std::size_t> a, const std::vector<std::size_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A rig on USB without a rate limit; when `known`, the instrument holds every value of the patch
// common and MFX blocks first (sent, then quiet past the spacing after the last packet).
struct QuietRig {
    explicit QuietRig(bool known) {
        rig.set("Int: MIDI Link", 1.0F);
        rig.set("Int: Maximum Parameter Rate", 0.0F);
        if (known) {
            for (std::size_t i = kPatchName1; i < kMfxType + 40; ++i) {
                rig.set(i, 0.0F);
            }
            rig.drain();
        }
        quiet();
    }
    void quiet() {
        for (int b = 0; b < 10; ++b) {
            rig.block();
        }
    }
    // Changes `indices` (to the top of their range) and runs one block; answers its messages.
    std::vector<std::string> change(const std::vector<std::size_t>& indices, float value = 1.0F) {
        for (const std::size_t i : indices) {
            rig.set(i, value);
        }
        const std::size_t before = rig.sent.size();
        rig.block();
        return shapes(rig.sent, before);
    }

    EngineRig rig;
};

// When waiting values become one bulk packet, and what it may carry besides them.
TEST(EngineBulkDeliveryTest, WhenNeighboursLeaveAsOnePacket) {
    struct Case {
        const char* what;
        bool known;
        std::vector<std::size_t> changed;
        std::vector<std::string> next; // the next block's messages
    };
    const Case cases[] = {
        {"three neighbours leave alone",
         false,
         range(kPatchName1, kPatchName1 + 2),
         {"10000000 x1", "10000001 x1", "10000002 x1"}},
        {"eight neighbours leave alone",
         false,
         range(kPatchName1, kPatchName1 + 7),
         {"10000000 x1", "10000001 x1", "10000002 x1", "10000003 x1", "10000004 x1", "10000005 x1",
          "10000006 x1", "10000007 x1"}},
        {"nine neighbours leave as one packet",
         false,
         range(kPatchName1, kPatchName1 + 8),
         {"10000000 x9"}},
        {"gaps the instrument holds are bridged",
         true,
         range(kPatchName1, kPatchName1 + 16, 2),
         {"10000000 x17"}},
        {"gaps of which nothing is known are not",
         false,
         range(kPatchName1, kPatchName1 + 16, 2),
         {"10000000 x1", "10000002 x1", "10000004 x1", "10000006 x1", "10000008 x1", "1000000A x1",
          "1000000C x1", "1000000E x1", "10000010 x1"}},
        {"a gap of more than 16 bytes is not: the second packet waits its 20 ms",
         true,
         joined(range(kPatchName1, kPatchName1 + 8), range(249, 257)),
         {"10000000 x9"}},
        {"no run crosses a hole in the addresses: six on each side leave alone",
         true,
         range(kLastOfPatchCommon - 5, kMfxType + 5),
         {"1000006C x1", "1000006D x1", "1000006E x1", "1000006F x1", "10000070 x1", "10000071 x1",
          "10000200 x1", "10000201 x1", "10000202 x1", "10000203 x1", "10000204 x4",
          "10000208 x4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuietRig quiet(c.known);
        EXPECT_EQ(quiet.change(c.changed), c.next);
        quiet.rig.drain();
        for (const std::size_t i : c.changed) {
            EXPECT_EQ(quiet.rig.instrument.valueOf(quiet.rig.engine.device(), i, kTemp1),
                      quiet.rig.engine.device().bits(i).maximum())
                << quiet.rig.engine.device().parameter(i).name();
        }
    }
}

// Automation of a few neighbours every block leaves every block, as single messages: it never
// waits for the spacing between packets.
TEST(EngineBulkDeliveryTest, AutomatedNeighboursLeaveEveryBlock) {
    QuietRig quiet(true);
    for (int b = 0; b < 20; ++b) {
        const float value = static_cast<float>((b + 1) % 2);
        EXPECT_EQ(quiet.change(range(kPatchName1, kPatchName1 + 2), value).size(), 3U)
            << "block " << b;
    }
}

// A parameter carried by a packet counts as sent: its interval starts, and the same value is not
// sent again. A neighbour inside its own interval is no bridge.
TEST(EngineBulkDeliveryTest, WhatAPacketCarriesCountsAsSent) {
    QuietRig quiet(true);
    quiet.rig.set("Int: Maximum Parameter Rate", 0.025F);
    quiet.quiet();
    // "Patch Name 9" alone, then its neighbours on both sides within its 25 ms.
    EXPECT_EQ(quiet.change({kPatchName1 + 8}), std::vector<std::string>{"10000008 x1"});
    const std::vector<std::string> next =
        quiet.change(joined(range(kPatchName1, kPatchName1 + 7), range(kPatchName1 + 9, 249)));
    EXPECT_EQ(next, (std::vector<std::string>{"10000000 x1", "10000001 x1", "10000002 x1",
                                              "10000003 x1", "10000004 x1", "10000005 x1",
                                              "10000006 x1", "10000007 x1", "10000009 x21"}));
    // Inside their interval nothing of them leaves; the same values again send nothing at all.
    EXPECT_TRUE(quiet.change(range(kPatchName1 + 9, 249), 0.0F).empty());
    quiet.rig.drain();
    const std::size_t sent = quiet.rig.sent.size();
    quiet.quiet();
    quiet.change(range(kPatchName1 + 9, 249), 0.0F);
    quiet.quiet();
    EXPECT_EQ(quiet.rig.sent.size(), sent) << "the instrument holds these already";
}

// A "Patch Select" move: values made for the patch before never fill gaps of the next one, and
// values sealed by the move leave alone, before the new patch's packet.
TEST(EngineBulkDeliveryTest, PatchSelectKeepsEveryValueWithItsPatch) {
    {
        SCOPED_TRACE("no bridge into another patch");
        QuietRig quiet(true);
        quiet.rig.set("Int: Patch Select", 1.0F / 527.0F); // Temp 2
        const std::vector<std::string> next = quiet.change(range(kPatchName1, kPatchName1 + 16, 2));
        EXPECT_EQ(next.size(), 9U);
        EXPECT_EQ(next.front(), "10010000 x1");
    }
    {
        SCOPED_TRACE("sealed values first, alone");
        QuietRig quiet(false);
        quiet.rig.hostTakesMidi = false; // nothing leaves while the patch moves
        const std::vector<std::size_t> name = range(kPatchName1, kPatchName1 + 11);
        quiet.change(name, 1.0F);
        quiet.rig.set("Int: Patch Select", 1.0F / 527.0F);
        quiet.change(name, 0.0F);
        quiet.rig.hostTakesMidi = true;
        const std::vector<std::string> first = quiet.change({});
        ASSERT_EQ(first.size(), 13U);
        EXPECT_EQ(first.front(), "10000000 x1");
        EXPECT_EQ(first[11], "1000000B x1");
        EXPECT_EQ(first.back(), "10010000 x12");
        const device::RolandVSynthXT& device = quiet.rig.engine.device();
        for (const std::size_t i : name) {
            EXPECT_EQ(quiet.rig.instrument.valueOf(device, i, kTemp1), device.bits(i).maximum());
            EXPECT_EQ(quiet.rig.instrument.valueOf(device, i, 0x10010000U),
                      device.bits(i).minimum());
        }
    }
}

// A packet stays inside one block of the instrument: no two neighbours in the list from two
// blocks (or zones) have data bytes that follow one another.
TEST(EngineBulkDeliveryTest, NoRunJoinsTwoBlocks) {
    const platform::ManualClock clock;
    const device::RolandVSynthXT device(clock);
    const device::Layout& layout = device.layout();
    std::size_t joins = 0;
    for (std::size_t i = 0; i + 1 < device.parameterCount(); ++i) {
        if (followsOn(device, i)) {
            ++joins;
            EXPECT_EQ(layout.blockOf(i), layout.blockOf(i + 1))
                << device.parameter(i).name() << " / " << device.parameter(i + 1).name();
        }
    }
    EXPECT_GT(joins, 5800U);
}

// Expected values, by parameter and address qualifier (the patch base, or the controller number
// of a performance control).
using Expected = std::map<std::pair<std::size_t, std::uint32_t>, std::uint32_t>;

// Random host activity around bulk work on the manual clock, with the virtual instrument: project
// restores, "Send All", patch loads (every patch parameter set at once, as the librarian does),
// bursts, automation of neighbours, "Patch Select" moves and quiet spells. The instrument must
// end with every latest value at its patch; every message must be framed and checked, at most
// 255 bytes, inside its block at a frame no earlier than the one before, and keep the link's
// rules; a single change after a quiet spell leaves in the next block.
void runBulkScenario(std::uint32_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const float sampleRate = std::array<float, 3>{44100.0F, 48000.0F, 96000.0F}[random() % 3];
    EngineRig rig(sampleRate);
    const device::RolandVSynthXT& device = rig.engine.device();
    const bool usb = random() % 3 == 0;
    rig.set("Int: MIDI Link", usb ? 1.0F : 0.0F);
    const std::uint32_t intervalMs = std::array<std::uint32_t, 3>{0, 10, 25}[random() % 3];
    rig.set("Int: Maximum Parameter Rate", static_cast<float>(intervalMs) / 1000.0F);
    const std::int32_t maxFrames = std::array<std::int32_t, 4>{64, 512, 1024, 4096}[random() % 4];
    std::uniform_int_distribution<std::int32_t> anyFrames(1, maxFrames);
    std::uniform_real_distribution<float> anyValue(0.0F, 1.0F);

    Expected expected;
    std::uint32_t patchBase = kTemp1;
    const auto isAssignment = [](std::size_t at) {
        return (at >= device::kPadAssignX && at <= device::kKnob2Assign) ||
               (at >= device::kKnob1CcAssign && at <= device::kKnob8CcAssign);
    };
    const auto baseOf = [&](std::size_t at) -> std::uint32_t {
        const params::ParameterValueBits& parameter = device.bits(at);
        if (parameter.status() == params::kStatusControlChange) {
            return device.controllerSetting(at)->intValue();
        }
        return parameter.hasFlag(params::kPatchRelative) ? patchBase : 0;
    };
    const auto hostSets = [&](std::size_t at, float value) {
        rig.set(at, value);
        expected[{at, baseOf(at)}] = device.bits(at).intValue();
    };
    // Everything the instrument gets from "Send All": every stored value, at the patch now.
    const auto sendAll = [&] {
        rig.set("Int: Send All", 1.0F);
        rig.set("Int: Send All", 0.0F);
        for (std::size_t at = device::kControlCount; at < device::kFirstAppendedControl; ++at) {
            expected[{at, baseOf(at)}] = device.bits(at).intValue();
        }
    };
    std::vector<std::size_t> patchParameters;
    for (const device::LayoutBlock& block : device.layout().blocks()) {
        if (block.area() == device::Area::Patch) {
            for (const device::IndexRange& r : block.ranges()) {
                for (std::size_t at = r.first; at < r.end; ++at) {
                    patchParameters.push_back(at);
                }
            }
        }
    }
    // Frames of each block's messages: inside the block, never decreasing.
    const auto block = [&](std::int32_t frames) {
        const std::vector<std::string> lines = rig.block(frames);
        std::int32_t last = 0;
        for (const std::string& line : lines) {
            const std::int32_t frame = std::stoi(line.substr(0, line.find(':')));
            EXPECT_GE(frame, last) << line;
            EXPECT_LT(frame, std::max(frames, 1)) << line;
            last = frame;
        }
        return lines.size();
    };
    const auto quiet = [&](double seconds) {
        const double end = rig.seconds() + seconds;
        while (rig.seconds() < end) {
            block(maxFrames);
        }
    };

    for (int step = 0; step < 40; ++step) {
        switch (random() % 9) {
        case 0: // a project restore, possibly while blocks run
            for (std::size_t at = device::kControlCount; at < device::kFirstAppendedControl; ++at) {
                if (!isAssignment(at)) {
                    hostSets(at, anyValue(random));
                }
                if (at % 1000 == 0 && random() % 2 == 0) {
                    block(anyFrames(random));
                }
            }
            break;
        case 1:
            sendAll();
            break;
        case 2: // a patch loaded
            for (const std::size_t at : patchParameters) {
                hostSets(at, anyValue(random));
            }
            break;
        case 3: { // a burst anywhere
            std::uniform_int_distribution<std::size_t> anyIndex(device::kFirstControlChange,
                                                                device::kFirstAppendedControl - 1);
            for (int k = 0; k < 30; ++k) {
                const std::size_t at = anyIndex(random);
                if (!isAssignment(at) && at >= device::kFirstControlChange) {
                    hostSets(at, anyValue(random));
                }
            }
            break;
        }
        case 4: { // three neighbours automated, one point each per block
            const std::size_t first = patchParameters[random() % (patchParameters.size() - 3)];
            for (int b = 0; b < 20; ++b) {
                for (std::size_t k = 0; k < 3; ++k) {
                    hostSets(first + k, anyValue(random));
                }
                block(anyFrames(random));
            }
            break;
        }
        case 5: {
            // The values a move seals have a ring as large as the parameter list: a whole
            // backlog for each of three patches would overflow it (see WaitingQueue), so a move
            // waits for most of a large backlog.
            if (rig.engine.delivery().waiting() > device::kFirstAppendedControl / 2) {
                rig.drain(maxFrames);
            }
            const auto selection = static_cast<std::uint32_t>(random() % 528);
            rig.set("Int: Patch Select", static_cast<float>(selection) / 527.0F);
            patchBase = device::RolandVSynthXT::patchBaseFor(selection);
            break;
        }
        case 6: { // a single change after a quiet spell leaves in the next block, alone
            rig.drain(maxFrames);
            quiet(0.1);
            const std::size_t at = patchParameters[random() % patchParameters.size()];
            const std::uint32_t before = device.bits(at).intValue();
            hostSets(at, anyValue(random));
            const std::size_t sent = rig.sent.size();
            const std::size_t count = block(maxFrames);
            if (device.bits(at).intValue() != before || expected.count({at, patchBase}) == 0) {
                EXPECT_LE(count, 1U);
            }
            for (std::size_t i = sent; i < rig.sent.size(); ++i) {
                EXPECT_LE(rig.sent[i].bytes.size(), protocol::kLongestParameterMessage);
            }
            break;
        }
        default:
            for (int b = 0; b < 30; ++b) {
                block(anyFrames(random));
            }
            break;
        }
    }
    rig.drain(maxFrames);
    ASSERT_EQ(rig.engine.delivery().waiting(), 0U);

    EXPECT_EQ(rig.instrument.badMessages(), 0U) << "framing and checksums";
    EXPECT_EQ(test::linkFault(rig.sent, usb), "");
    std::size_t packets = 0;
    for (const test::SentMessage& message : rig.sent) {
        packets += protocol::isBulkPacket(message.bytes) ? 1U : 0U;
    }
    EXPECT_GT(packets, 0U);
    for (const auto& [key, value] : expected) {
        const auto [at, base] = key;
        const params::ParameterValueBits& parameter = device.bits(at);
        if (parameter.status() == params::kStatusControlChange) {
            EXPECT_EQ(rig.instrument.controller(static_cast<std::uint8_t>(base)), value & 0x7FU)
                << parameter.name();
        } else {
            EXPECT_EQ(rig.instrument.valueOf(device, at, base), value)
                << parameter.name() << " at " << std::hex << base;
        }
    }
}

TEST(EngineBulkDeliveryPropertyTest, EveryLatestValueAtItsPatchAndTheLinkRulesHold) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        runBulkScenario(seed);
    }
}

} // namespace
} // namespace halyard::engine
