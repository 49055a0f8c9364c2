// The built module, loaded with dlopen or LoadLibrary and driven only through its exported entry
// points and the AEffect record, as a host drives it.
#include "ModuleLoader.h"
#include "vst/VstAbi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace halyard::test {
namespace {

// The fixture reads this when it constructs its module member, so main sets it before the tests
// run.
std::string gModulePath; // NOLINT: set once by main

struct Host {
    // A test sets this to 0 to play a host that gives no version.
    std::intptr_t versionAnswer = vst::kVstVersion;
    std::vector<std::string> events; // "delta: F0 41 ..." copied during the call
};
// Points at the running test's Host from SetUp to TearDown. While it is null the callback answers
// 0 and records nothing.
Host* gHost = nullptr; // NOLINT: the callback is a plain function

// Offset 170 with the bytes B0 50 7F gives "170: B0 50 7F"; a count of 0 leaves only "170:". The
// four chars of digits hold a space, two hex digits and the ending zero.
std::string hexLine(std::int32_t delta, const std::uint8_t* bytes, std::size_t count) {
    std::string line = std::to_string(delta) + ":";
    for (std::size_t i = 0; i < count; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02X", bytes[i]);
        line += digits;
    }
    return line;
}

// Plays the host for the module: gives the version from gHost and turns each MIDI or
// system-exclusive event into a line of text before it returns, so no pointer into the module's
// record is kept. Events of other types are skipped, and other opcodes get 0.
std::intptr_t HALYARD_VSTCALL hostCallback(vst::AEffect* /*effect*/, std::int32_t opcode,
                                           std::int32_t /*index*/, std::intptr_t /*value*/,
                                           void* ptr, float /*opt*/) {
    if (gHost == nullptr) {
        return 0;
    }
    if (opcode == vst::audioMasterVersion) {
        return gHost->versionAnswer;
    }
    if (opcode == vst::audioMasterProcessEvents) {
        const auto* record = static_cast<const vst::VstEvents*>(ptr);
        for (std::int32_t i = 0; i < record->numEvents; ++i) {
            const vst::VstEvent* event = record->events[i];
            if (event->type == vst::kVstSysExType) {
                const auto* sysex = reinterpret_cast<const vst::VstMidiSysexEvent*>(event);
                gHost->events.push_back(hexLine(
                    event->deltaFrames, reinterpret_cast<const std::uint8_t*>(sysex->sysexDump),
                    static_cast<std::size_t>(sysex->dumpBytes)));
            } else if (event->type == vst::kVstMidiType) {
                const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
                gHost->events.push_back(hexLine(
                    event->deltaFrames, reinterpret_cast<const std::uint8_t*>(midi->midiData), 3));
            }
        }
        return 1;
    }
    return 0;
}

// Loads the module afresh for each test and unloads it afterwards. SetUp only finds the entry
// point; a test that needs an effect calls open() first, because dispatch(), text(), indexOf() and
// block() all go through the effect pointer.
class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        // Comes before any call of entry, since the module may ask for the host's version from
        // inside it.
        gHost = &host;
        ASSERT_TRUE(module.loaded()) << "cannot load " << gModulePath;
        entry = module.symbol<vst::PluginEntryProc>("VSTPluginMain");
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override {
        // The effect is null when a test never called open() or when SetUp failed, as TearDown
        // runs then too. The close comes before gHost is cleared, so callbacks made during it
        // still find the host.
        if (effect != nullptr) {
            dispatch(vst::effClose);
        }
        gHost = nullptr;
    }
    void open() {
        effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
        dispatch(vst::effOpen);
        dispatch(vst::effMainsChanged, 0, 1);
    }
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string text(std::int32_t opcode, std::int32_t index = 0) {
        std::array<char, 256> buffer{};
        dispatch(opcode, index, 0, buffer.data());
        return buffer.data();
    }
    // Asks for each name in turn and takes the first exact match. A missing name is recorded as a
    // test failure, and the -1 that follows is no usable index.
    std::int32_t indexOf(const std::string& name) {
        for (std::int32_t i = 0; i < effect->numParams; ++i) {
            if (text(vst::effGetParamName, i) == name) {
                return i;
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }
    // Runs one block and returns only the events sent during it, as earlier ones are cleared
    // first. It also checks that audio passes through unchanged: the inputs differ (0.25 and -0.5)
    // and the outputs start at zero, so swapped channels or an unwritten output would fail.
    std::vector<std::string> block(std::int32_t frames = 512) {
        host.events.clear();
        std::vector<float> left(static_cast<std::size_t>(frames), 0.25F);
        std::vector<float> right(static_cast<std::size_t>(frames), -0.5F);
        std::vector<float> outLeft(left.size());
        std::vector<float> outRight(right.size());
        std::array<float*, 2> inputs{left.data(), right.data()};
        std::array<float*, 2> outputs{outLeft.data(), outRight.data()};
        effect->processReplacing(effect, inputs.data(), outputs.data(), frames);
        EXPECT_EQ(outLeft, left);
        EXPECT_EQ(outRight, right);
        return host.events;
    }

    Host host;
    LoadedModule module{gModulePath};
    vst::PluginEntryProc entry = nullptr;
    vst::AEffect* effect = nullptr;
};

// SetUp has already required VSTPluginMain, so only the second name is left to check here.
TEST_F(ModuleTest, ExportsBothEntryPoints) {
    EXPECT_NE(module.symbol<void*>("createEffectInstance"), nullptr);
}

TEST_F(ModuleTest, RefusesAHostWithoutCallbackOrVersion) {
    EXPECT_EQ(entry(nullptr), nullptr);
    // The callback reads this answer during the call, so it has to change before the second entry.
    host.versionAnswer = 0;
    EXPECT_EQ(entry(&hostCallback), nullptr);
}

TEST_F(ModuleTest, IdentityThroughTheRecord) {
    open();
    EXPECT_EQ(effect->magic, vst::kEffectMagic);
    // Indices run from 0 to 6005; the names checked below include both ends of that range.
    EXPECT_EQ(effect->numParams, 6006);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    // Compares the whole word, so an extra flag fails as well as a missing one.
    EXPECT_EQ(effect->flags,
              vst::effFlagsCanReplacing | vst::effFlagsIsSynth | vst::effFlagsHasEditor);
    EXPECT_EQ(effect->uniqueID, vst::fourCharId("HLYD"));
    EXPECT_EQ(text(vst::effGetEffectName), "Halyard");
    EXPECT_EQ(text(vst::effGetVendorString), "Marlpit Audio");
    EXPECT_EQ(text(vst::effGetProductString), "Halyard 0.1");
    EXPECT_EQ(dispatch(vst::effGetVendorVersion), 16);
    EXPECT_EQ(dispatch(vst::effGetPlugCategory), vst::kPlugCategSynth);
    EXPECT_EQ(dispatch(vst::effGetVstVersion), 2400);
    // A writable array, because the dispatcher takes a plain void pointer and a string literal
    // would not convert to it.
    char receive[] = "receiveVstMidiEvent";
    EXPECT_EQ(dispatch(vst::effCanDo, 0, 0, receive), 1);
    EXPECT_EQ(text(vst::effGetParamName, 0), "Int: Maximum Parameter Rate");
    EXPECT_EQ(text(vst::effGetParamName, 6001), "PchArp Z[16]: Step 32 Velocity");
    EXPECT_EQ(text(vst::effGetParamName, 6002), "Int: MIDI Link");
    EXPECT_EQ(text(vst::effGetParamName, 6003), "Int: Send All");
    EXPECT_EQ(text(vst::effGetParamName, 6004), "Int: Receive");
    EXPECT_EQ(text(vst::effGetParamName, 6005), "Int: MIDI Port");
    EXPECT_EQ(text(vst::effGetParamDisplay, 6005), "Host") << "no port configured";
}

TEST_F(ModuleTest, AChangeReachesTheMidiOutputEndToEnd) {
    open();
    effect->setParameter(effect, 0, 0.0F); // no rate limit
    // An empty block first shows that opening the effect and setting parameter 0 send nothing, so
    // the next block holds only the three changes.
    EXPECT_EQ(block(), std::vector<std::string>{});
    effect->setParameter(effect, indexOf("SysCom: Master Tune"), 1.0F);
    effect->setParameter(effect, indexOf("Int: Pad X"), 1.0F);
    effect->setParameter(effect, indexOf("PchOsc Z[1]: Structure Type"), 1.0F);
    // The three messages stand in the order the parameters were set, spread over the block: 512 /
    // 3 rounds down to 170, giving offsets 0, 170 and 340. The byte before F7 is a checksum: in
    // the last message 10 00 10 00 02 adds up to 0x22, and 0x80 - 0x22 is 0x5E.
    EXPECT_EQ(block(), (std::vector<std::string>{
                           "0: F0 41 10 00 53 12 02 00 00 00 00 07 0E 08 61 F7", "170: B0 50 7F",
                           "340: F0 41 10 00 53 12 10 00 10 00 02 5E F7"}));
    EXPECT_EQ(effect->getParameter(effect, indexOf("SysCom: Master Tune")), 1.0F);
    std::array<char, 16> value{};
    // Asks for the text at 1.0 without setting the parameter. The test expects 0xbeef as the
    // answer to a request that was handled.
    EXPECT_EQ(dispatch(vst::effVendorSpecific, vst::effGetParamDisplay,
                       indexOf("SysCom: Master Key Shift"), value.data(), 1.0F),
              0xbeef);
    EXPECT_STREQ(value.data(), "+24");
}

TEST_F(ModuleTest, ATypedValueReachesTheMidiOutput) {
    open();
    effect->setParameter(effect, 0, 0.0F); // no rate limit
    EXPECT_EQ(block(), std::vector<std::string>{});
    const std::int32_t shift = indexOf("SysCom: Master Key Shift");
    std::array<char, 16> typed{"-12"};
    EXPECT_EQ(dispatch(vst::effString2Parameter, shift, 0, typed.data()), 1);
    EXPECT_EQ(text(vst::effGetParamDisplay, shift), "-12");
    // The typed -12 goes out as 0x34, which is 52 or 64 - 12. The checksum follows from 02 + 04 +
    // 34 = 0x3A, and 0x80 - 0x3A is 0x46.
    EXPECT_EQ(block(), std::vector<std::string>{"0: F0 41 10 00 53 12 02 00 00 04 34 46 F7"});
    // Text that is no number must be refused with 0 and leave the earlier value standing, which
    // the display then confirms.
    std::array<char, 16> nonsense{"lots"};
    EXPECT_EQ(dispatch(vst::effString2Parameter, shift, 0, nonsense.data()), 0);
    EXPECT_EQ(text(vst::effGetParamDisplay, shift), "-12");
}

} // namespace
} // namespace halyard::test

int main(int argc, char** argv) {
    // Takes the gtest options out of argv first, so the module path is argv[1] even when options
    // come before it.
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODULE [gtest options]\n", argv[0]);
        return 2;
    }
    halyard::test::gModulePath = argv[1];
    return RUN_ALL_TESTS();
}
