#include "params/ParameterDevice.h"
#include "params/ParameterDisplayFloat.h"
#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueBits.h"
#include "unit/AllocationCounter.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace halyard::params {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const ParameterDisplayFloat& tuneDisplay() {
    static const ParameterDisplayFloat display("Display100n0_100p0", -100.0F, 100.0F, 0.0F, {});
    return display;
}

ParameterValueBits masterTune() {
    return {kStatusSysEx, 0x02000000, 4,   "SysCom: Master Tune", "cents", 0, &tuneDisplay(), 4,
            1024,         24,         2024};
}

ParameterValueBits masterKeyShift() {
    return {kStatusSysEx, 0x02000004, 1, "SysCom: Master Key Shift", "", 0, nullptr, 7, 64, 40, 88};
}

// A parameter with only the numbers that matter to the mapping.
std::unique_ptr<ParameterValueBits> ranged(std::uint32_t minimum, std::uint32_t maximum,
                                           std::uint32_t step = 1) {
    auto p = std::make_unique<ParameterValueBits>(kStatusSysEx, 0, 4, "Test: Ranged", "", 0,
                                                  nullptr, 7, minimum, minimum, maximum);
    p->setStep(step);
    return p;
}

struct MappingCase {
    const char* what;
    std::uint32_t minimum;
    std::uint32_t maximum;
    std::uint32_t step;
    float normalized;
    std::uint32_t expected;
};

TEST(ParameterValueBitsTest, NormalizedMapsToTheIntegerTheHostMeans) {
    const MappingCase cases[] = {
        {"Master Tune 0.25 computes 524.5, stores 524", 24, 2024, 1, 0.25F, 524},
        {"Master Tune 0.0 is the minimum", 24, 2024, 1, 0.0F, 24},
        {"Master Tune 0.5 is the default", 24, 2024, 1, 0.5F, 1024},
        {"Master Tune 1.0 is the maximum", 24, 2024, 1, 1.0F, 2024},
        {"Master Key Shift 0.5", 40, 88, 1, 0.5F, 64},
        {"Master Key Shift 0.505 still 64", 40, 88, 1, 0.505F, 64},
        {"switch 0.3 stays off", 0, 1, 1, 0.3F, 0},
        {"switch 0.5 rounds on", 0, 1, 1, 0.5F, 1},
        {"step 50 counts multiples from 0", 0, 1000, 50, 0.83F, 800},
        {"step 50 with a minimum of 10", 10, 110, 50, 0.5F, 50},
        {"widest range at 1.0", 0, 4294967295U, 1, 1.0F, 4294967295U},
        {"widest range at 0.5", 0, 4294967295U, 1, 0.5F, 2147483648U},
        {"1.5 lands above the maximum", 0, 127, 1, 1.5F, 191},
        {"-0.5 wraps as an unsigned number", 0, 127, 1, -0.5F, 4294967233U},
        {"NaN converts as 0", 0, 127, 1, kNaN, 0},
        {"+infinity saturates", 0, 127, 1, kInf, 0xFFFFFFFFU},
        {"-infinity saturates", 0, 127, 1, -kInf, 0},
        {"huge value saturates", 0, 127, 1, 1e30F, 0xFFFFFFFFU},
        {"huge value with a step saturates too", 0, 1000, 50, 1e30F, 50U * 0xFFFFFFFFU},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = ranged(c.minimum, c.maximum, c.step);
        EXPECT_EQ(p->toInteger(c.normalized), c.expected);
        p->setNormalized(c.normalized);
        EXPECT_EQ(p->intValue(), c.expected);
    }
}

TEST(ParameterValueBitsTest, IntegerReadsBackAsItsNormalizedValue) {
    auto tune = masterTune();
    EXPECT_EQ(tune.getNormalized(), 0.5F);
    tune.setNormalized(0.25F);
    EXPECT_EQ(tune.intValue(), 524U);
    EXPECT_EQ(tune.getNormalized(), static_cast<float>(500.0 / 2000.0));

    auto toggle = ranged(0, 1);
    toggle->setNormalized(0.3F);
    EXPECT_EQ(toggle->getNormalized(), 0.0F);
    toggle->setNormalized(0.5F);
    EXPECT_EQ(toggle->getNormalized(), 1.0F);

    auto stepped = ranged(0, 1000, 50);
    stepped->setNormalized(0.83F);
    EXPECT_EQ(stepped->getNormalized(), 0.8F);
}

TEST(ParameterValueBitsTest, EveryIntegerOfANarrowRangeSurvivesTheRoundTrip) {
    auto p = masterTune();
    auto probe = masterTune();
    for (std::uint32_t value = 24; value <= 2024; ++value) {
        const std::array<std::uint8_t, 4> nibbles{
            static_cast<std::uint8_t>(value >> 12U), static_cast<std::uint8_t>((value >> 8U) & 15U),
            static_cast<std::uint8_t>((value >> 4U) & 15U), static_cast<std::uint8_t>(value & 15U)};
        p.decodeBytes(nibbles, 0);
        ASSERT_EQ(p.intValue(), value);
        probe.setNormalized(p.getNormalized());
        ASSERT_EQ(probe.intValue(), value) << "normalized " << p.getNormalized();
    }
}

TEST(ParameterValueBitsTest, DefaultIsClampedIntoTheRange) {
    const ParameterValueBits low(kStatusSysEx, 0, 1, "Test: Low", "", 0, nullptr, 7, 5, 10, 20);
    const ParameterValueBits high(kStatusSysEx, 0, 1, "Test: High", "", 0, nullptr, 7, 99, 10, 20);
    EXPECT_EQ(low.intValue(), 10U);
    EXPECT_EQ(high.intValue(), 20U);
}

TEST(ParameterValueTest, UnsetUntilTheHostSetsAValue) {
    auto p = masterKeyShift();
    EXPECT_TRUE(p.isUnset());
    EXPECT_EQ(p.storedNormalized(), -1.0F);
    p.setNormalized(0.0F);
    EXPECT_FALSE(p.isUnset());
    EXPECT_EQ(p.intValue(), 40U);
    p.markUnset();
    EXPECT_TRUE(p.isUnset());
    EXPECT_EQ(p.intValue(), 40U) << "markUnset keeps the value";
}

TEST(ParameterValueTest, WouldChangeComparesWhatTheInstrumentReceives) {
    auto shift = masterKeyShift(); // holds 64
    EXPECT_FALSE(shift.wouldChange(0.5F));
    EXPECT_FALSE(shift.wouldChange(0.505F)) << "0.505 also maps to 64";
    EXPECT_TRUE(shift.wouldChange(0.6F));

    ParameterValue plain(kStatusNone, 0, 0, "Test: Plain", "", 0, nullptr);
    EXPECT_TRUE(plain.wouldChange(0.5F));
    plain.setNormalized(0.5F);
    EXPECT_FALSE(plain.wouldChange(0.5F));
    EXPECT_TRUE(plain.wouldChange(kNaN)) << "NaN always counts as a change";
}

struct EncodeCase {
    const char* what;
    std::uint8_t status;
    std::uint8_t size;
    std::uint8_t bits;
    std::uint8_t flags;
    std::uint32_t value;
    std::size_t capacity;
    std::uint32_t extra;
    int answer;
    const char* bytes;
};

TEST(ParameterValueBitsTest, EncodeDataWritesTheBytesOfEachMessageKind) {
    const EncodeCase cases[] = {
        {"nibbles, most significant first", kStatusSysEx, 4, 4, 0, 1024, 4, 0, 4, "00 04 00 00"},
        {"nibbles, least significant first", kStatusSysEx, 4, 4, kLeastSignificantFirst, 1024, 4, 0,
         4, "00 00 04 00"},
        {"Master Tune maximum", kStatusSysEx, 4, 4, 0, 2024, 4, 0, 4, "00 07 0E 08"},
        {"one seven-bit byte", kStatusSysEx, 1, 7, 0, 64, 1, 0, 1, "40"},
        {"four seven-bit bytes", kStatusSysEx, 4, 7, 0, 52768, 4, 0, 4, "00 03 1C 20"},
        {"bits above size x width are dropped", kStatusSysEx, 1, 7, 0, 300, 1, 0, 1, "2C"},
        {"a narrow width masks its value", kStatusSysEx, 1, 3, 0, 13, 1, 0, 1, "05"},
        {"buffer too small", kStatusSysEx, 4, 4, 0, 1024, 3, 0, -1, ""},
        {"control change", kStatusControlChange, 1, 7, 0, 127, 3, 0x50, 3, "B0 50 7F"},
        {"control change masks to 7 bits", kStatusControlChange, 1, 8, 0, 0xC0, 3, 0xD0, 3,
         "B0 50 40"},
        {"control change buffer too small", kStatusControlChange, 1, 7, 0, 127, 2, 0x50, -1, ""},
        {"nothing for a setting of the plug-in", kStatusNone, 2, 8, 0, 10, 8, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterValueBits p(c.status, 0, c.size, "Test: Encode", "", c.flags, nullptr,
                                   c.bits, c.value, 0, 0xFFFFFF);
        std::array<std::uint8_t, 8> buffer{};
        buffer.fill(0xEE);
        const int answer = p.encodeData(c.capacity, buffer.data(), c.extra);
        EXPECT_EQ(answer, c.answer);
        const std::size_t written = answer > 0 ? static_cast<std::size_t>(answer) : 0;
        EXPECT_EQ(test::hex({buffer.data(), written}), c.bytes);
        EXPECT_EQ(buffer[written], 0xEE) << "wrote more than it answered";
    }
}

TEST(ParameterValueBitsTest, DecodeIsTheInverseOfEncodeInBothGroupOrders) {
    struct Shape {
        std::uint8_t size;
        std::uint8_t bits;
        std::uint32_t value;
    };
    const Shape shapes[] = {{4, 4, 1024}, {4, 4, 2024}, {2, 4, 228}, {4, 7, 52768}, {1, 7, 99}};
    for (const auto& shape : shapes) {
        for (const std::uint8_t flags : {std::uint8_t{0}, kLeastSignificantFirst}) {
            SCOPED_TRACE(testing::Message() << "size " << int{shape.size} << " bits "
                                            << int{shape.bits} << " flags " << int{flags});
            const ParameterValueBits source(kStatusSysEx, 0, shape.size, "Test: Source", "", flags,
                                            nullptr, shape.bits, shape.value, 0, 0xFFFFFF);
            ParameterValueBits target(kStatusSysEx, 0, shape.size, "Test: Target", "", flags,
                                      nullptr, shape.bits, 0, 0, 0xFFFFFF);
            std::array<std::uint8_t, 4> bytes{};
            ASSERT_EQ(source.encodeData(bytes.size(), bytes.data(), 0), shape.size);
            EXPECT_EQ(target.decodeData(shape.size, bytes.data(), 0), shape.size);
            EXPECT_EQ(target.intValue(), shape.value);
        }
    }
    ParameterValueBits lowFirst(kStatusSysEx, 0, 4, "Test: Low first", "", kLeastSignificantFirst,
                                nullptr, 4, 0, 0, 0xFFFF);
    const std::array<std::uint8_t, 4> bytes{0x00, 0x00, 0x04, 0x00};
    EXPECT_EQ(lowFirst.decodeBytes(bytes, 0), 4);
    EXPECT_EQ(lowFirst.intValue(), 1024U);
    EXPECT_EQ(lowFirst.decodeData(2, bytes.data(), 0), 2) << "reads at most the given length";
}

TEST(ParameterValueBitsTest, RegroupingReversesTheGroupOrder) {
    EXPECT_EQ(reverseGroups(0x400, 4, 4), 0x40U);
    EXPECT_EQ(reverseGroups(0x1234, 4, 4), 0x4321U);
    EXPECT_EQ(reverseGroups(reverseGroups(0x0ABC, 4, 4), 4, 4), 0x0ABCU);
    EXPECT_EQ(reverseGroups(0x1234, 2, 8), 0x3412U);
}

TEST(ParameterValueTest, DescribeListsAddressSizeNamesDisplayAndRange) {
    EXPECT_EQ(masterTune().describe(),
              "0x02000000,4,SysCom: Master Tune,cents,Display100n0_100p0,4,24,2024,1");
    EXPECT_EQ(masterKeyShift().describe(), "0x02000004,1,SysCom: Master Key Shift,,,7,40,88,1");
    EXPECT_EQ(ranged(0, 4294967295U)->describe(), "0x00000000,4,Test: Ranged,,,7,0,4294967295,1");
    const ParameterValue plain(kStatusNone, 0xFFFFFFFF, 2, "Int: Plain", "ms", 0, nullptr);
    EXPECT_EQ(plain.describe(), "0xffffffff,2,Int: Plain,ms,");
}

TEST(ParameterValueTest, TextWithoutADisplay) {
    std::array<char, 16> text{};
    auto shift = masterKeyShift();
    EXPECT_EQ(shift.getDisplay(text.size(), text.data()), 2);
    EXPECT_STREQ(text.data(), "64");
    shift.formatNormalized(text.size(), text.data(), 1.0F);
    EXPECT_STREQ(text.data(), "88");

    const ParameterValue plain(kStatusNone, 0, 0, "Test: Plain", "", 0, nullptr);
    plain.getDisplay(text.size(), text.data());
    EXPECT_STREQ(text.data(), "0.000000");
    EXPECT_EQ(plain.getNormalized(), 0.0F);

    auto tune = masterTune();
    tune.getDisplay(text.size(), text.data());
    EXPECT_STREQ(text.data(), "0.0") << "with a display the display formats";
}

TEST(ParameterValueTest, NameAndLabelAreOwnedCopies) {
    std::string name = "Setup: Part 1 Bank Select MSB";
    std::string label = "MSB";
    const ParameterValueBits p(kStatusSysEx, 0x01000000, 1, name, label, 0, nullptr, 7, 0, 0, 127);
    name.assign(name.size(), 'x');
    label = "xyz";
    EXPECT_EQ(p.name(), "Setup: Part 1 Bank Select MSB");
    EXPECT_EQ(p.label(), "MSB");
}

TEST(ParameterValueTest, NamesOfAnyLengthUpTo65535CharactersReadBackWhole) {
    struct Case {
        const char* what;
        std::size_t nameLength;
        const char* label;
    };
    const Case cases[] = {
        {"an empty name", 0, "ms"},
        {"longer than one byte can count", 300, ""},
        {"the longest name", 65535, "cents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name(c.nameLength, 'n');
        const ParameterValue p(kStatusNone, 0, 0, name, c.label, 0, nullptr);
        EXPECT_EQ(p.name(), name);
        EXPECT_EQ(p.label(), c.label);
    }
    const std::string tooLong(65536, 'n');
    EXPECT_THROW(ParameterValue(kStatusNone, 0, 0, tooLong, "", 0, nullptr), std::length_error);
}

class TestDevice : public ParameterDevice {
public:
    TestDevice() : ParameterDevice(100) {
        ParameterList list;
        list.push_back(ranged(0, 127));
        list.push_back(std::make_unique<ParameterValueBits>(kStatusSysEx, 0, 1, "Test: Second", "",
                                                            0, nullptr, 7, 0, 0, 127));
        append(std::move(list));
    }
};

TEST(ParameterDeviceTest, SetNormalizedAtStoresAndSendsNothing) {
    TestDevice device;
    EXPECT_FALSE(device.setNormalizedAt(1, 1.0F));
    EXPECT_EQ(device.parameter(1).getNormalized(), 1.0F);
    EXPECT_FALSE(device.parameter(1).isUnset());
    EXPECT_EQ(device.parameterCount(), 2U);
    EXPECT_EQ(device.find("Test: Second"), &device.parameter(1));
    EXPECT_EQ(device.find("Test: Missing"), nullptr);
    EXPECT_EQ(device.minSendInterval(), 100);
}

TEST(ParameterValueTest, HostPathsAllocateNothing) {
    auto tune = masterTune();
    const ParameterDisplayInteger names("DisplayOffOn", "%d", 0, 1, 0, {{0, "Off"}, {1, "On"}});
    ParameterValueBits toggle(kStatusSysEx, 0, 1, "Test: Toggle", "", 0, &names, 1, 0, 0, 1);
    ParameterValueBits bare(kStatusControlChange, 0, 1, "Test: Bare", "", 0, nullptr, 7, 0, 0, 127);
    std::array<char, 16> text{};
    std::array<std::uint8_t, 8> bytes{};

    int changes = 0;
    const test::AllocationCounter counter;
    for (const float value : {0.0F, 0.3F, 1.0F, kNaN, 1e30F}) {
        tune.setNormalized(value);
        toggle.setNormalized(value);
        bare.setNormalized(value);
        changes += tune.wouldChange(0.75F) ? 1 : 0;
        tune.encodeData(bytes.size(), bytes.data(), 0);
        bare.encodeData(bytes.size(), bytes.data(), 0x50);
        tune.formatNormalized(text.size(), text.data(), value);
        toggle.formatNormalized(text.size(), text.data(), value);
        bare.formatNormalized(text.size(), text.data(), value);
        toggle.getDisplay(text.size(), text.data());
    }
    EXPECT_EQ(counter.count(), 0U);
    EXPECT_GT(changes, 0);
}

} // namespace
} // namespace halyard::params
