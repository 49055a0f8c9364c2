// The built module, loaded as a host loads it and told by HALYARD_MIDI_OUTPUT and
// HALYARD_MIDI_INPUT to open ports of its own: a JACK client of the test stands in for the
// instrument's MIDI in and out. Needs the JACK server that scripts/ports-test.sh starts.
#include "module/ModuleLoader.h"
#include "ports/JackTestClient.h"
#include "vst/VstAbi.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halyard::test {
namespace {

// What the module hands its host, from any thread.
struct Seen {
    std::mutex mutex;
    std::size_t events = 0;
    std::vector<std::pair<std::int32_t, float>> automated;
};
Seen gSeen;

std::intptr_t HALYARD_VSTCALL hostCallback(vst::AEffect* /*effect*/, std::int32_t opcode,
                                           std::int32_t index, std::intptr_t /*value*/, void* ptr,
                                           float opt) {
    const std::lock_guard<std::mutex> guard(gSeen.mutex);
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterProcessEvents:
        gSeen.events += static_cast<std::size_t>(static_cast<vst::VstEvents*>(ptr)->numEvents);
        return 1;
    case vst::audioMasterAutomate:
        gSeen.automated.emplace_back(index, opt);
        return 0;
    default:
        return 0;
    }
}

constexpr std::int32_t kMasterLevel = 73; // "SysCom: Master Level", 02 00 00 05

template <typename Done> bool eventually(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // one audio block's pace
    }
    return true;
}

TEST(PortsModuleTest, TheModuleSendsToItsOwnPortAndReadsItsOwnInput) {
    const std::string name = "halyard-synth-" + std::to_string(getpid());
    JackTestClient synth(name);
    ASSERT_TRUE(synth.ok());
    setenv("HALYARD_MIDI_OUTPUT", synth.receiveName().c_str(), 1);
    setenv("HALYARD_MIDI_INPUT", synth.transmitName().c_str(), 1);

    LoadedModule module(HALYARD_MODULE_PATH);
    ASSERT_TRUE(module.loaded());
    auto entry = module.symbol<vst::PluginEntryProc>("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    vst::AEffect* effect = entry(&hostCallback);
    ASSERT_NE(effect, nullptr);
    // Closed whatever the test finds, before the module goes: its port threads run until then.
    struct Closer {
        vst::AEffect* effect;
        ~Closer() { effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0F); }
    } closer{effect};
    auto dispatch = [&](std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                        void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0F);
    };
    auto display = [&](std::int32_t index) {
        std::array<char, 64> text{};
        dispatch(vst::effGetParamDisplay, index, 0, text.data());
        return std::string(text.data());
    };
    std::array<float, 64> audio{};
    std::array<float*, 2> channels{audio.data(), audio.data()};
    auto block = [&] { effect->processReplacing(effect, channels.data(), channels.data(), 64); };

    dispatch(vst::effMainsChanged, 0, 1); // the host turns it on: the ports open
    const std::int32_t midiPort = 6005;
    ASSERT_TRUE(eventually([&] { return display(midiPort) != "Opening port"; }));
    EXPECT_EQ(display(midiPort), synth.receiveName().substr(0, 15));
    ASSERT_TRUE(eventually([&] { return synth.transmitConnected(); }));

    // "SysCom: Master Level" to its maximum: a data set on our own port only.
    effect->setParameter(effect, kMasterLevel, 1.0F);
    std::vector<std::vector<std::uint8_t>> received;
    ASSERT_TRUE(eventually([&] {
        block();
        received = synth.waitReceived(1, std::chrono::seconds(0));
        return !received.empty();
    }));
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0], (std::vector<std::uint8_t>{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02,
                                                      0x00, 0x00, 0x05, 0x7F, 0x7A, 0xF7}));
    {
        const std::lock_guard<std::mutex> guard(gSeen.mutex);
        EXPECT_EQ(gSeen.events, 0U) << "nothing through the host";
    }

    // The instrument sets it back to 0 on its panel: the parameter follows, the host is told.
    const std::vector<std::vector<std::uint8_t>> panel{
        {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x05, 0x00, 0x79, 0xF7}};
    synth.transmit(panel);
    ASSERT_TRUE(eventually([&] {
        block();
        return effect->getParameter(effect, kMasterLevel) == 0.0F;
    }));
    {
        const std::lock_guard<std::mutex> guard(gSeen.mutex);
        ASSERT_FALSE(gSeen.automated.empty());
        EXPECT_EQ(gSeen.automated.back(), (std::pair<std::int32_t, float>{kMasterLevel, 0.0F}));
    }
    unsetenv("HALYARD_MIDI_OUTPUT");
    unsetenv("HALYARD_MIDI_INPUT");
}

} // namespace
} // namespace halyard::test
