#include "device/Indices.h"
#include "params/ParameterValueBits.h"
#include "protocol/RolandFactory.h"
#include "unit/EngineRig.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace halyard::engine {
namespace {

using test::EngineRig;
using test::Message;

constexpr std::uint32_t kTemp1 = 0x10000000U;
constexpr std::uint32_t kTemp2 = 0x10010000U;
constexpr std::uint8_t kPadController = 80; // "Pad Assign X" by default

// The data set the instrument sends when `value` of parameter `at` changes on its panel (a patch
// parameter at `patchBase`).
Message reportOf(const EngineRig& rig, std::size_t at, std::uint32_t value,
                 std::uint32_t patchBase = kTemp1) {
    const params::ParameterValueBits& parameter = rig.engine.device().bits(at);
    protocol::OutgoingMessage message;
    const protocol::RolandFactory factory;
    protocol::makeSysEx(parameter, value, factory,
                        parameter.hasFlag(params::kPatchRelative) ? patchBase : 0, message);
    return {message.bytes().begin(), message.bytes().end()};
}

// The DT1 address a message writes, or 0 for anything else.
std::uint32_t addressOf(const Message& bytes) {
    if (bytes.size() < 13 || bytes[0] != 0xF0) {
        return 0;
    }
    return std::uint32_t{bytes[6]} << 24U | std::uint32_t{bytes[7]} << 16U |
           std::uint32_t{bytes[8]} << 8U | bytes[9];
}

// Two performance controls on one controller: whatever the link and whatever holds the changes
// back (the parameter's own interval, or a backlog ahead of them), the last change is what the
// instrument keeps there, also when it returns to a value the instrument had before.
TEST(EngineDeliveryTest, TheLastChangeToAControllerIsWhatTheInstrumentKeeps) {
    struct Step {
        const char* control;
        std::uint32_t value;
        bool settle; // everything leaves before the next step
    };
    struct Steps {
        const char* what;
        std::vector<Step> steps;
    };
    const Steps sequences[] = {
        {"X then Y", {{"Int: Pad X", 20, false}, {"Int: Pad Y", 30, false}}},
        {"Y then X", {{"Int: Pad Y", 30, false}, {"Int: Pad X", 20, false}}},
        {"X, Y, X again",
         {{"Int: Pad X", 20, false}, {"Int: Pad Y", 30, false}, {"Int: Pad X", 40, false}}},
        {"Y, X, Y again",
         {{"Int: Pad Y", 30, false}, {"Int: Pad X", 20, false}, {"Int: Pad Y", 40, false}}},
        {"X back to the value it sent before Y",
         {{"Int: Pad X", 20, true}, {"Int: Pad Y", 30, true}, {"Int: Pad X", 20, false}}},
        {"Y back to the value it sent before X",
         {{"Int: Pad Y", 30, true}, {"Int: Pad X", 20, true}, {"Int: Pad Y", 30, false}}},
    };
    for (const bool usb : {false, true}) {
        for (const bool backlog : {false, true}) {
            for (const Steps& sequence : sequences) {
                SCOPED_TRACE(std::string(usb ? "USB, " : "DIN, ") +
                             (backlog ? "behind a backlog, " : "inside the interval, ") +
                             sequence.what);
                EngineRig rig;
                rig.set("Int: MIDI Link", usb ? 1.0F : 0.0F);
                rig.setInteger("SysCtl1: Pad Assign Y", kPadController);
                rig.drain();
                if (backlog) {
                    for (std::size_t i = device::kFirstPatchParameter;
                         i < device::kFirstPatchParameter + 600; ++i) {
                        rig.set(i, 1.0F);
                    }
                } else { // both were just sent: their next changes wait for the interval
                    rig.setInteger("Int: Pad X", 10);
                    rig.setInteger("Int: Pad Y", 11);
                    rig.block();
                    ASSERT_EQ(rig.instrument.controller(kPadController), 11);
                }
                for (const Step& step : sequence.steps) {
                    rig.setInteger(step.control, step.value);
                    if (step.settle) {
                        rig.drain();
                    }
                }
                rig.drain();
                EXPECT_EQ(rig.instrument.controller(kPadController), sequence.steps.back().value);
            }
        }
    }
}

// "Send All" and "Receive" start on the move up only: a value held high and written again (a
// host replaying automation, or restoring a project) starts nothing, and every later move up
// starts them again.
TEST(EngineDeliveryTest, SendAllAndReceiveStartOnlyWhenTheyMoveUp) {
    struct Case {
        const char* what;
        std::size_t control;
    };
    const Case cases[] = {{"Send All", device::kSendAll}, {"Receive", device::kReceive}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        rig.set("Int: MIDI Link", 1.0F);
        rig.instrument.fillRandom(rig.engine.device(), kTemp1, 3);
        const auto run = [&] {
            const std::size_t before = rig.sent.size();
            for (int b = 0; b < 400; ++b) {
                rig.block();
            }
            return rig.sent.size() - before;
        };
        rig.set(c.control, 1.0F);
        const std::size_t first = run();
        EXPECT_GT(first, 50U);
        for (const float held : {1.0F, 0.75F, 0.5F}) {
            rig.set(c.control, held);
            EXPECT_EQ(run(), 0U) << "written again at " << held;
        }
        rig.set(c.control, 0.0F);
        EXPECT_EQ(run(), 0U) << "moving down starts nothing";
        rig.set(c.control, 1.0F);
        EXPECT_EQ(run(), first) << "the next move up does it all again";
        if (c.control == device::kReceive) {
            EXPECT_EQ(rig.display(device::kReceive), "Received");
        }
    }
}

// A value the instrument reports for a parameter whose host change still waits does not replace
// it: the host's change is newer, stays the stored value and reaches the instrument.
TEST(EngineDeliveryTest, AReportDoesNotReplaceAHostChangeThatWaits) {
    for (const bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "DIN");
        EngineRig rig;
        rig.set("Int: MIDI Link", usb ? 1.0F : 0.0F);
        rig.set("Int: Maximum Parameter Rate", 0.1F); // 100 ms
        const std::size_t tune = rig.index("SysCom: Master Tune");
        rig.set(tune, 0.0F);
        rig.block();
        rig.set(tune, 1.0F); // inside the interval of the send before: it waits
        ASSERT_TRUE(rig.input(reportOf(rig, tune, 1000)));
        rig.block();
        EXPECT_EQ(rig.intValue("SysCom: Master Tune"), 2024U);
        EXPECT_TRUE(rig.reported.empty()) << "the host hears of no change";
        rig.drain();
        EXPECT_EQ(rig.instrument.valueOf(rig.engine.device(), tune, 0), 2024U);

        // Once nothing waits, a report applies.
        ASSERT_TRUE(rig.input(reportOf(rig, tune, 1000)));
        rig.block();
        EXPECT_EQ(rig.intValue("SysCom: Master Tune"), 1000U);
        ASSERT_EQ(rig.reported.size(), 1U);
        EXPECT_EQ(rig.reported[0].index, tune);
    }
}

// A value sent while a fetch runs is newer than the fetch's answers, which may still arrive for a
// second after it ended; reports after that are the instrument's own edits and apply again.
TEST(EngineDeliveryTest, ReportsApplyAgainOnceAFetchsAnswersCanNoLongerArrive) {
    struct Case {
        const char* what;
        bool sentDuringFetch;
        std::int32_t framesAfterEnd; // before the report arrives
        bool applies;
    };
    const Case cases[] = {
        {"sent during the fetch, reported at its end", true, 0, false},
        {"sent during the fetch, reported half a second after it", true, 22050, false},
        {"sent during the fetch, reported two seconds after it", true, 88200, true},
        {"not sent during the fetch, reported at its end", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig;
        rig.set("Int: MIDI Link", 1.0F);
        rig.instrument.fillRandom(rig.engine.device(), kTemp1, 11);
        const std::size_t level = rig.index("SysCom: Master Level");
        rig.set(device::kReceive, 1.0F);
        rig.block(); // the requests leave; the answers come in the next blocks
        if (c.sentDuringFetch) {
            rig.set(level, 0.0F);
        }
        for (int b = 0; b < 200 && rig.display(device::kReceive) != "Received"; ++b) {
            rig.block();
        }
        ASSERT_EQ(rig.display(device::kReceive), "Received");
        // The last answers are applied in the blocks after (a quarter of a second at most).
        for (std::size_t before = 0; rig.reported.size() != before;) {
            before = rig.reported.size();
            rig.block();
        }
        if (c.framesAfterEnd > 0) {
            rig.block(c.framesAfterEnd);
        }
        rig.reported.clear();
        const std::uint32_t edited = rig.intValue("SysCom: Master Level") == 100U ? 101U : 100U;
        ASSERT_TRUE(rig.input(reportOf(rig, level, edited)));
        rig.block();
        EXPECT_EQ(rig.intValue("SysCom: Master Level") == edited, c.applies);
        EXPECT_EQ(rig.reported.size(), c.applies ? 1U : 0U);
    }
}

// "Send All" resends a value the instrument already holds; when "Patch Select" moves while it
// waits and the parameter changes for the new patch, the value sealed for the old patch is still
// sent.
TEST(EngineDeliveryTest, ASendAllValueSealedByAPatchSelectMoveKeepsItsForce) {
    EngineRig rig;
    rig.set("Int: MIDI Link", 1.0F);
    const std::size_t structure = rig.index("PchOsc Z[1]: Structure Type");
    const std::uint32_t address = rig.engine.device().parameter(structure).address() + kTemp1;
    rig.set(structure, 1.0F);
    rig.drain();
    rig.set(device::kSendAll, 1.0F);
    rig.set("Int: Patch Select", 1.0F / 527.0F); // Temp 2
    rig.set(structure, 0.0F);
    rig.sent.clear();
    rig.drain();
    std::size_t toTemp1 = 0;
    for (const test::SentMessage& message : rig.sent) {
        toTemp1 += addressOf(message.bytes) == address ? 1U : 0U;
    }
    EXPECT_EQ(toTemp1, 1U) << "sent again, though the instrument held it";
    EXPECT_EQ(rig.instrument.valueOf(rig.engine.device(), structure, kTemp1), 2U);
    EXPECT_EQ(rig.instrument.valueOf(rig.engine.device(), structure, kTemp2), 0U);
}

// Values sealed by a "Patch Select" move leave in the order they were sealed, before the changes
// for the new patch, also when the link's credit runs out between them; none is lost.
TEST(EngineDeliveryTest, SealedValuesLeaveOldestFirstAsCreditReturns) {
    EngineRig rig; // DIN: a 64-frame block earns less than one data set of credit
    const std::size_t first = device::kFirstPatchParameter;
    constexpr std::size_t kCount = 10;
    for (std::size_t i = first; i < first + kCount; ++i) {
        rig.set(i, 1.0F);
    }
    rig.set("Int: Patch Select", 1.0F / 527.0F); // Temp 2
    for (std::size_t i = first + kCount; i-- > first;) {
        rig.set(i, 0.0F); // seals the Temp 1 values, the last parameter's first
    }
    rig.drain(64);
    ASSERT_EQ(rig.sent.size(), 2 * kCount);
    for (std::size_t k = 0; k < kCount; ++k) {
        const std::size_t at = first + kCount - 1 - k;
        EXPECT_EQ(test::hex(rig.sent[k].bytes),
                  test::hex(reportOf(rig, at, rig.engine.device().bits(at).toInteger(1.0F))))
            << "sealed value " << k;
    }
    for (std::size_t i = first; i < first + kCount; ++i) {
        const params::ParameterValueBits& parameter = rig.engine.device().bits(i);
        EXPECT_EQ(rig.instrument.valueOf(rig.engine.device(), i, kTemp2),
                  parameter.toInteger(0.0F));
    }
}

} // namespace
} // namespace halyard::engine
