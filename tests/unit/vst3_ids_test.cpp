/*
 * Checks the sixteen bytes that identify each interface, which a host and a plug-in compare to
 * find out whether they mean the same one. The layout function is tested with the platform as an
 * argument, so both byte orders are covered on any build machine. One interface's constant then
 * shows that the build picked its own platform's order, and a last test compares the identifiers
 * with each other.
 */
#include "vst3/Interfaces.h"

#include "Hex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard::vst3 {
namespace {

std::string hexOf(const TUID& id) {
    return test::hex(id.bytes);
}

TEST(Vst3Ids, EachPlatformLaysTheFourNumbersOutInItsOwnOrder) {
    struct Case {
        const char* what;
        Platform platform;
        std::uint32_t l1, l2, l3, l4;
        const char* expected;
    };
    // On Windows 0x00112233 is stored low byte first as 33 22 11 00, while 0x44556677 is split
    // into 4455 and 6677, each stored low byte first, giving 55 44 77 66. The last two numbers are
    // stored alike on both platforms. The rows with distinct bytes are needed because E831FF31
    // holds 31 twice, which could hide a wrong swap.
    const Case cases[] = {
        {"IComponent on Linux: every number big-endian", Platform::Linux, 0xE831FF31, 0xF2D54301,
         0x928EBBEE, 0x25697802, "E8 31 FF 31 F2 D5 43 01 92 8E BB EE 25 69 78 02"},
        {"IComponent on Windows: the first number and the halves of the second swapped",
         Platform::Windows, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802,
         "31 FF 31 E8 D5 F2 01 43 92 8E BB EE 25 69 78 02"},
        {"every byte distinct, Linux", Platform::Linux, 0x00112233, 0x44556677, 0x8899AABB,
         0xCCDDEEFF, "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"},
        {"every byte distinct, Windows", Platform::Windows, 0x00112233, 0x44556677, 0x8899AABB,
         0xCCDDEEFF, "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF"},
        {"FUnknown on Windows is COM's IUnknown", Platform::Windows, 0x00000000, 0x00000000,
         0xC0000000, 0x00000046, "00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hexOf(uidFor(c.platform, c.l1, c.l2, c.l3, c.l4)), c.expected);
    }
}

TEST(Vst3Ids, TheInterfacesCarryTheBuildPlatformsLayout) {
    // Only one layout exists in a given build, so the expected text has to follow the target
    // platform.
    const char* expected = kTargetPlatform == Platform::Windows
                               ? "31 FF 31 E8 D5 F2 01 43 92 8E BB EE 25 69 78 02"
                               : "E8 31 FF 31 F2 D5 43 01 92 8E BB EE 25 69 78 02";
    EXPECT_EQ(hexOf(IComponent::kIid), expected);
}

// queryInterface compares identifiers only: two interfaces with the same bytes would hand out
// one for the other.
TEST(Vst3Ids, NoTwoInterfacesShareAnIdentifier) {
    struct Named {
        const char* name;
        // A reference, so that the comparison reads the very constants queryInterface uses and not
        // copies of them.
        const TUID& id;
    };
    // The list is kept by hand: a new interface is compared with the others only once it has a row
    // here.
    const Named ids[] = {
        {"FUnknown", FUnknown::kIid},
        {"IPluginBase", IPluginBase::kIid},
        {"IPluginFactory", IPluginFactory::kIid},
        {"IPluginFactory2", IPluginFactory2::kIid},
        {"IPluginFactory3", IPluginFactory3::kIid},
        {"IComponent", IComponent::kIid},
        {"IAudioProcessor", IAudioProcessor::kIid},
        {"IProcessContextRequirements", IProcessContextRequirements::kIid},
        {"IEditController", IEditController::kIid},
        {"IEditController2", IEditController2::kIid},
        {"IMidiMapping", IMidiMapping::kIid},
        {"IUnitInfo", IUnitInfo::kIid},
        {"IPlugView", IPlugView::kIid},
        {"IEventHandler", IEventHandler::kIid},
        {"ITimerHandler", ITimerHandler::kIid},
        {"IHostApplication", IHostApplication::kIid},
        {"IComponentHandler", IComponentHandler::kIid},
        {"IComponentHandler2", IComponentHandler2::kIid},
        {"IBStream", IBStream::kIid},
        {"IEventList", IEventList::kIid},
        {"IParameterChanges", IParameterChanges::kIid},
        {"IParamValueQueue", IParamValueQueue::kIid},
        {"IPlugFrame", IPlugFrame::kIid},
        {"IRunLoop", IRunLoop::kIid},
        {"IPlugInterfaceSupport", IPlugInterfaceSupport::kIid},
        {"IConnectionPoint", kConnectionPointIid},
    };
    // Starting at i + 1 compares each pair once and never an identifier with itself.
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        for (std::size_t j = i + 1; j < std::size(ids); ++j) {
            EXPECT_FALSE(ids[i].id == ids[j].id) << ids[i].name << " and " << ids[j].name;
        }
    }
}

} // namespace
} // namespace halyard::vst3
