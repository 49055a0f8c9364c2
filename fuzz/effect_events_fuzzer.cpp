// libFuzzer target: arbitrary event lists through the effect's MIDI input, between audio blocks,
// parameter changes and fetches, the way a host drives it. Each input is a script of steps:
//   0 n bytes...  a system-exclusive event of n bytes (when it starts like one of the instrument's
//                 data sets, the checksum and F7 are repaired so that it reaches the decoder)
//   1 a b c       a three-byte MIDI event
//   2 f           an audio block of f * 16 frames (ends the event list first)
//   3 hi lo v     setParameter(hi * 256 + lo, v / 255)
// Beyond the sanitizers it checks that every stored value stays inside its parameter's range.
#include "device/Indices.h"
#include "formats/vst2/Halyard.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>
#include <vector>

namespace {

using namespace halyard;
using formats::vst2::Halyard;

std::intptr_t quietHost(vst::AEffect* /*effect*/, std::int32_t opcode, std::int32_t /*index*/,
                        std::intptr_t /*value*/, void* /*ptr*/, float /*opt*/) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// The instrument's data-set head: F0 41 10 00 53 12.
constexpr std::array<std::uint8_t, 6> kDataSetHead{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12};

void repair(std::vector<std::uint8_t>& message) {
    if (message.size() < kDataSetHead.size() + 4 + 1 + 2 ||
        !std::equal(kDataSetHead.begin(), kDataSetHead.end(), message.begin())) {
        return;
    }
    for (std::size_t i = 1; i + 1 < message.size(); ++i) {
        message[i] &= 0x7FU;
    }
    message.back() = protocol::kSysExEnd;
    const std::span body(message.data() + kDataSetHead.size(),
                         message.size() - kDataSetHead.size() - 2);
    message[message.size() - 2] = protocol::checksumOf(body);
}

// Deques: the event list points at the events, so they must not move as more are added.
struct Script {
    std::deque<std::vector<std::uint8_t>> sysex;
    std::deque<vst::VstMidiSysexEvent> sysexEvents;
    std::deque<vst::VstMidiEvent> midiEvents;
    std::vector<vst::VstEvent*> order;
};

void deliver(Halyard& effect, Script& script) {
    if (script.order.empty()) {
        return;
    }
    std::vector<unsigned char> record(sizeof(vst::VstEvents) +
                                      script.order.size() * sizeof(vst::VstEvent*));
    auto* events = reinterpret_cast<vst::VstEvents*>(record.data());
    events->numEvents = static_cast<std::int32_t>(script.order.size());
    vst::VstEvent** slots = events->events; // room for all, though declared with two
    for (std::size_t i = 0; i < script.order.size(); ++i) {
        slots[i] = script.order[i];
    }
    effect.processEvents(events);
    script = {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One effect for every input: building the map under the sanitizers takes far longer than a
    // run, and a host keeps its effect across many event lists too.
    static platform::ManualClock clock;
    static Halyard effect(&quietHost, clock);
    effect.setParameter(static_cast<std::int32_t>(device::kMidiLink), 1.0F);
    std::array<float, 16 * 255> audio{};
    std::array<float*, 2> channels{audio.data(), audio.data()};
    Script script;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        switch (next() % 4) {
        case 0: {
            const std::size_t length = next();
            std::vector<std::uint8_t> message;
            for (std::size_t k = 0; k < length && at < size; ++k) {
                message.push_back(next());
            }
            repair(message);
            script.sysex.push_back(std::move(message));
            vst::VstMidiSysexEvent event{};
            event.type = vst::kVstSysExType;
            event.byteSize = static_cast<std::int32_t>(sizeof event);
            event.dumpBytes = static_cast<std::int32_t>(script.sysex.back().size());
            event.sysexDump = reinterpret_cast<char*>(script.sysex.back().data());
            script.sysexEvents.push_back(event);
            script.order.push_back(reinterpret_cast<vst::VstEvent*>(&script.sysexEvents.back()));
            break;
        }
        case 1: {
            vst::VstMidiEvent event{};
            event.type = vst::kVstMidiType;
            event.byteSize = static_cast<std::int32_t>(sizeof event);
            for (char& byte : std::span(event.midiData).first(3)) {
                byte = static_cast<char>(next());
            }
            script.midiEvents.push_back(event);
            script.order.push_back(reinterpret_cast<vst::VstEvent*>(&script.midiEvents.back()));
            break;
        }
        case 2: {
            deliver(effect, script);
            const auto frames = static_cast<std::int32_t>(next()) * 16;
            effect.processReplacing(channels.data(), channels.data(), frames);
            clock.advanceMs(frames / 44 + 1);
            break;
        }
        default: {
            const unsigned high = next();
            const auto index = static_cast<std::int32_t>(high << 8U | next());
            effect.setParameter(index, static_cast<float>(next()) / 255.0F);
            break;
        }
        }
    }
    deliver(effect, script);
    for (int block = 0; block < 4; ++block) {
        effect.processReplacing(channels.data(), channels.data(), 512);
    }
    for (std::size_t i = 0; i < effect.device().parameterCount(); ++i) {
        const params::ParameterValueBits& p = effect.device().bits(i);
        if (p.intValue() < p.minimum() || p.intValue() > p.maximum()) {
            std::abort();
        }
    }
    return 0;
}
