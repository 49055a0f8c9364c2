/*
 * Drives an EditorSession over a real Engine and checks that an editor's change takes the same way
 * as a host's. An edit goes into the session, the engine stores it and queues it for the
 * instrument, and the notifier hears the begin, value and end calls. The tests compare the
 * recorded lines, in order, with what the engine then holds or sends. A manual clock keeps real
 * time out of the results.
 */
#include "engine/EditorSession.h"
#include "platform/TickClock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace halyard::engine {
namespace {

// Writes each notification as a line: "begin 5", "value 5 1", "end 5".
class RecordingNotifier final : public EditNotifier {
public:
    void beginEdit(std::size_t index) noexcept override { add("begin " + std::to_string(index)); }
    void valueChanged(std::size_t index, float normalized) noexcept override {
        // Text of a float has six decimals, so 1.0 becomes "1.000000" and is cut, not rounded, to
        // "1.00".
        add("value " + std::to_string(index) + " " + std::to_string(normalized).substr(0, 4));
    }
    void endEdit(std::size_t index) noexcept override { add("end " + std::to_string(index)); }

    std::vector<std::string> lines;

private:
    // Growing the vector may throw, and an exception leaving this noexcept function would end the
    // program. A line dropped here shows as a mismatch when the lines are compared.
    void add(std::string line) noexcept {
        try {
            lines.push_back(std::move(line));
        } catch (...) {
        }
    }
};

TEST(EditorSessionTest, AnEditIsAHostChangeTheNotifierReports) {
    platform::ManualClock clock{1'000'000, 10'000'000};
    Engine engine{clock};
    RecordingNotifier notifier;
    EditorSession session{engine, notifier};
    const std::size_t shift = engine.device().indexOf("SysCom: Master Key Shift");
    const std::string at = std::to_string(shift);
    EXPECT_EQ(session.parameterCount(), engine.parameterCount());
    EXPECT_EQ(session.parameter(shift).name(), "SysCom: Master Key Shift");

    session.beginEdit(shift);
    session.performEdit(shift, 1.5F); // brought into the range like a host's value
    session.performEdit(shift, std::numeric_limits<float>::quiet_NaN()); // no value at all
    session.endEdit(shift);
    EXPECT_EQ(notifier.lines,
              (std::vector<std::string>{"begin " + at, "value " + at + " 1.00", "end " + at}));
    EXPECT_EQ(session.value(shift), 1.0F);
    EXPECT_EQ(engine.runBlock(512, true).messages.size(), 1U) << "sent like any host change";

    // Typed text is read the parameter's own way.
    float typed = -1.0F;
    ASSERT_TRUE(session.parseValue(shift, "+12", typed));
    // "+12" is stored as 76: the typed text counts from 64, the integer from 0.
    EXPECT_EQ(engine.device().bits(shift).toInteger(typed), 76U);
    EXPECT_FALSE(session.parseValue(shift, "loud", typed));

    // An index outside the list is nobody's edit.
    notifier.lines.clear();
    const std::size_t outside = engine.parameterCount();
    session.beginEdit(outside);
    session.performEdit(outside, 0.5F);
    session.endEdit(outside);
    EXPECT_FALSE(session.parseValue(outside, "1", typed));
    EXPECT_EQ(session.value(outside), 0.0F);
    EXPECT_TRUE(notifier.lines.empty());
}

TEST(EditorSessionTest, AnIntegerChangeIsStoredExactlyWhereAFloatCannotTellItApart) {
    platform::ManualClock clock{1'000'000, 10'000'000};
    Engine engine{clock};
    RecordingNotifier notifier;
    EditorSession session{engine, notifier};
    // 2^32 values: neighbours share one float.
    const std::size_t offset = engine.device().indexOf("PchOsc Z[1]: Osc1 Start Offset");
    // From 0.5 to 1 floats lie 2^-24 apart, which is 256 steps of this range. The value is 51
    // above a multiple of 256, so a trip through the normalized float would lose it.
    constexpr std::uint32_t kValue = 3'782'615'603U;
    session.performInteger(offset, kValue);
    EXPECT_EQ(engine.device().bits(offset).intValue(), kValue);
    // One call gives a lone value line, without begin and end around it.
    EXPECT_EQ(notifier.lines,
              (std::vector<std::string>{"value " + std::to_string(offset) + " " +
                                        std::to_string(engine.hostValue(offset)).substr(0, 4)}));
    EXPECT_EQ(engine.delivery().waiting(), 1U) << "sent like any host change";

    notifier.lines.clear();
    session.performInteger(engine.device().indexOf("Int: Patch Select"), 20); // not this way
    session.performInteger(engine.parameterCount(), 1);
    EXPECT_TRUE(notifier.lines.empty());
    EXPECT_EQ(engine.device().patchBase(), device::RolandVSynthXT::kFirstTempPatch);
}

} // namespace
} // namespace halyard::engine
