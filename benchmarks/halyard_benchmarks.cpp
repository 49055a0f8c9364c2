// Speed and memory of the host-facing paths. Run with the `bench` preset:
//   cmake --preset bench && cmake --build --preset bench &&
//   build/bench/benchmarks/halyard_benchmarks
#include "device/Address.h"
#include "device/Indices.h"
#include "formats/vst2/Halyard.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// Heap bytes held through operator new (counted in heap_counter.cpp).
std::size_t heapBytes() noexcept;

namespace {

using halyard::formats::vst2::Halyard;

std::intptr_t silentHost(halyard::vst::AEffect* /*effect*/, std::int32_t opcode,
                         std::int32_t /*index*/, std::intptr_t /*value*/, void* /*ptr*/,
                         float /*opt*/) {
    return opcode == halyard::vst::audioMasterVersion ? 2400 : 1;
}

std::unique_ptr<Halyard> makeEffect() {
    auto effect = std::make_unique<Halyard>(&silentHost, halyard::platform::systemClock());
    effect->setParameter(0, 0.0F); // no rate limit, so every change in a loop sends
    return effect;
}

std::int32_t indexOf(const Halyard& effect, const char* name) {
    return static_cast<std::int32_t>(effect.device().indexOf(name));
}

constexpr std::int32_t kFrames = 512;

struct Audio {
    std::vector<float> left = std::vector<float>(kFrames, 0.25F);
    std::vector<float> right = std::vector<float>(kFrames, -0.25F);
    std::vector<float> outLeft = std::vector<float>(kFrames);
    std::vector<float> outRight = std::vector<float>(kFrames);
    std::array<float*, 2> inputs{left.data(), right.data()};
    std::array<float*, 2> outputs{outLeft.data(), outRight.data()};
};

void construction(benchmark::State& state) {
    std::size_t heap = 0;
    for (auto _ : state) {
        const std::size_t before = heapBytes();
        auto effect = std::make_unique<Halyard>(&silentHost, halyard::platform::systemClock());
        // What the model keeps once built; the effect object itself is counted apart.
        heap = heapBytes() - before - sizeof(Halyard);
        benchmark::DoNotOptimize(effect.get());
    }
    state.counters["model_heap_KiB"] = static_cast<double>(heap) / 1024.0;
    // The effect object itself, which the host's allocation holds beside the model's heap.
    state.counters["effect_object_KiB"] = static_cast<double>(sizeof(Halyard)) / 1024.0;
}
BENCHMARK(construction)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void setParameterThatSends(benchmark::State& state) {
    auto effect = makeEffect();
    Audio audio;
    const std::int32_t tune = indexOf(*effect, "SysCom: Master Tune");
    int sent = 0;
    float value = 0.0F;
    for (auto _ : state) {
        value = value == 0.0F ? 1.0F : 0.0F;
        effect->setParameter(tune, value);
        if (++sent == 200) {
            state.PauseTiming();
            effect->processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
            sent = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(setParameterThatSends)->Repetitions(5)->ReportAggregatesOnly();

void getParameterDisplay(benchmark::State& state) {
    auto effect = makeEffect();
    std::array<char, 16> text{};
    const std::int32_t tune = indexOf(*effect, "SysCom: Master Tune");
    for (auto _ : state) {
        effect->getParameterDisplay(tune, text.data());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(getParameterDisplay)->Repetitions(5)->ReportAggregatesOnly();

void processEmptyQueue(benchmark::State& state) {
    auto effect = makeEffect();
    Audio audio;
    for (auto _ : state) {
        effect->processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
        benchmark::DoNotOptimize(audio.outLeft.data());
    }
}
BENCHMARK(processEmptyQueue)->Repetitions(5)->ReportAggregatesOnly();

void plainTwoChannelCopy(benchmark::State& state) {
    Audio audio;
    for (auto _ : state) {
        std::memcpy(audio.outLeft.data(), audio.left.data(), kFrames * sizeof(float));
        std::memcpy(audio.outRight.data(), audio.right.data(), kFrames * sizeof(float));
        benchmark::DoNotOptimize(audio.outLeft.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(plainTwoChannelCopy)->Repetitions(5)->ReportAggregatesOnly();

void process255Messages(benchmark::State& state) {
    auto effect = makeEffect();
    Audio audio;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::int32_t i = 16; i < 16 + 255; ++i) {
            effect->setParameter(i, effect->getParameter(i) == 0.0F ? 1.0F : 0.0F);
        }
        state.ResumeTiming();
        effect->processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
    }
}
BENCHMARK(process255Messages)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// A host that counts the bytes each block hands it and remembers the addresses written, for the
// figures that follow the link rather than the processor.
struct LinkLog {
    std::size_t bytes = 0;
    std::size_t messages = 0;
    std::size_t packets = 0;            // bulk packets among them
    std::vector<std::uint32_t> targets; // every data byte's address of the last block's DT1s
    bool keepTargets = true;            // off where the host's own work must not be timed
    std::int32_t lastFrame = 0;         // of the last message
    std::size_t lastBytes = 0;
};
LinkLog* gLog = nullptr;

std::intptr_t loggingHost(halyard::vst::AEffect* /*effect*/, std::int32_t opcode,
                          std::int32_t /*index*/, std::intptr_t /*value*/, void* ptr,
                          float /*opt*/) {
    if (opcode == halyard::vst::audioMasterVersion) {
        return 2400;
    }
    if (opcode == halyard::vst::audioMasterProcessEvents && gLog != nullptr) {
        const auto* events = static_cast<const halyard::vst::VstEvents*>(ptr);
        for (std::int32_t i = 0; i < events->numEvents; ++i) {
            const halyard::vst::VstEvent* event = events->events[i];
            std::size_t size = 3;
            if (event->type == halyard::vst::kVstSysExType) {
                const auto* sysex = reinterpret_cast<const halyard::vst::VstMidiSysexEvent*>(event);
                const auto* b = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
                size = static_cast<std::size_t>(sysex->dumpBytes);
                const std::uint32_t address = std::uint32_t{b[6]} << 24U |
                                              std::uint32_t{b[7]} << 16U |
                                              std::uint32_t{b[8]} << 8U | b[9];
                for (std::size_t k = 10; gLog->keepTargets && k + 2 < size; ++k) {
                    gLog->targets.push_back(
                        halyard::device::advance7(address, static_cast<std::uint32_t>(k - 10)));
                }
                gLog->packets += halyard::protocol::isBulkPacket({b, size}) ? 1U : 0U;
            }
            gLog->bytes += size;
            ++gLog->messages;
            gLog->lastFrame = event->deltaFrames;
            gLog->lastBytes = size;
        }
    }
    return 1;
}

constexpr double kSampleRate = 44100.0;
constexpr double kDinBytesPerSecond = 3125.0;
constexpr double kPacketGapSeconds = 0.020;
// The restore of every value on DIN as one data set per parameter, before bulk packets.
constexpr double kPerParameterRestoreSeconds = 25.95;

// Every parameter of the map set at once, as a host restoring a project does, then blocks of 512
// frames until the last byte has left the cable: the time taken against what the link rules
// allow (the cable's time for the bytes and 20 ms after each bulk packet) and against the
// restore of one message per parameter. Argument 0: DIN, 1: USB.
void restore(benchmark::State& state) {
    const bool usb = state.range(0) != 0;
    for (auto _ : state) {
        LinkLog log;
        gLog = &log;
        halyard::platform::ManualClock clock;
        Halyard effect(&loggingHost, clock);
        effect.setSampleRate(static_cast<float>(kSampleRate));
        effect.setParameter(static_cast<std::int32_t>(halyard::device::kMidiLink),
                            usb ? 1.0F : 0.0F);
        Audio audio;
        for (std::int32_t i = 16;
             i < static_cast<std::int32_t>(halyard::device::kFirstAppendedControl); ++i) {
            effect.setParameter(i, 1.0F);
        }
        std::int64_t blocks = 0;
        while (effect.delivery().waiting() > 0) {
            effect.processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
            clock.advance(static_cast<std::int64_t>(kFrames * 1e6 / kSampleRate));
            ++blocks;
        }
        gLog = nullptr;
        const double cable = usb ? 0.0 : static_cast<double>(log.bytes) / kDinBytesPerSecond;
        const double lastCable =
            usb ? 0.0 : static_cast<double>(log.lastBytes) / kDinBytesPerSecond;
        const double seconds =
            static_cast<double>((blocks - 1) * kFrames + log.lastFrame) / kSampleRate + lastCable;
        const double formula = cable + kPacketGapSeconds * static_cast<double>(log.packets);
        state.counters["seconds"] = seconds;
        state.counters["bytes"] = static_cast<double>(log.bytes);
        state.counters["messages"] = static_cast<double>(log.messages);
        state.counters["packets"] = static_cast<double>(log.packets);
        state.counters["formula_seconds"] = formula;
        state.counters["ratio_to_formula"] = seconds / formula;
        state.counters["ratio_to_per_parameter"] = seconds / kPerParameterRestoreSeconds;
    }
}
BENCHMARK(restore)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// A block while thousands of values wait on DIN: the block looks at the head of the queue, sends
// what the link allows, and stops.
void processFullBacklog(benchmark::State& state) {
    halyard::platform::ManualClock clock;
    Halyard effect(&silentHost, clock);
    Audio audio;
    for (std::int32_t i = 16; i < static_cast<std::int32_t>(halyard::device::kFirstAppendedControl);
         ++i) {
        effect.setParameter(i, 1.0F);
    }
    // 100 blocks send about 20 of the 107 packets: the backlog stays full throughout.
    for (auto _ : state) {
        effect.processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
        clock.advance(11'610); // 512 frames at 44.1 kHz, in microseconds
    }
    state.counters["still_waiting"] = static_cast<double>(effect.delivery().waiting());
}
BENCHMARK(processFullBacklog)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly();

// The block that builds a bulk packet, with the whole map waiting: USB, blocks of 1024 frames
// (23 ms), so that the 20 ms between packets has passed at every block and each builds one. The
// map is set again, outside the timing, whenever most of it has left.
void processBuildingPackets(benchmark::State& state) {
    LinkLog log;
    log.keepTargets = false;
    gLog = &log;
    halyard::platform::ManualClock clock;
    Halyard effect(&loggingHost, clock);
    effect.setSampleRate(static_cast<float>(kSampleRate));
    effect.setParameter(static_cast<std::int32_t>(halyard::device::kMidiLink), 1.0F);
    effect.setParameter(0, 0.0F); // no rate limit: the map can wait again at once
    Audio audio;
    constexpr std::int32_t kLongBlock = 1024;
    std::vector<float> left(kLongBlock);
    std::vector<float> right(kLongBlock);
    std::array<float*, 2> channels{left.data(), right.data()};
    float value = 1.0F;
    const auto restore = [&] {
        value = 1.0F - value;
        for (std::int32_t i = 16;
             i < static_cast<std::int32_t>(halyard::device::kFirstAppendedControl); ++i) {
            effect.setParameter(i, value);
        }
    };
    restore();
    std::size_t blocks = 0;
    for (auto _ : state) {
        effect.processReplacing(channels.data(), channels.data(), kLongBlock);
        ++blocks;
        clock.advance(static_cast<std::int64_t>(kLongBlock * 1e6 / kSampleRate));
        // Pausing costs about as much as the block itself on this machine's virtual clock, so
        // the timing pauses only for the rare restore.
        if (effect.delivery().waiting() < 3000) {
            state.PauseTiming();
            restore();
            state.ResumeTiming();
        }
    }
    gLog = nullptr;
    state.counters["packets_per_block"] =
        static_cast<double>(log.packets) / static_cast<double>(blocks);
}
BENCHMARK(processBuildingPackets)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly();

// The worst a backlog costs a block: every value known to the instrument, then 300 changes too
// far apart to share a packet, on USB. Each looks at its neighbours for a packet (up to 16 bytes
// of bridge each way) before it leaves alone; 255 leave in the block.
void processScatteredChanges(benchmark::State& state) {
    halyard::platform::ManualClock clock;
    Halyard effect(&silentHost, clock);
    effect.setParameter(static_cast<std::int32_t>(halyard::device::kMidiLink), 1.0F);
    effect.setParameter(0, 0.0F);
    Audio audio;
    const auto last = static_cast<std::int32_t>(halyard::device::kFirstAppendedControl);
    for (std::int32_t i = 16; i < last; ++i) {
        effect.setParameter(i, 0.0F);
    }
    while (effect.delivery().waiting() > 0) {
        effect.processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
        clock.advance(11'610);
    }
    float value = 0.0F;
    for (auto _ : state) {
        state.PauseTiming();
        value = 1.0F - value;
        for (std::int32_t i = 16; i < last; i += 20) {
            effect.setParameter(i, value);
        }
        state.ResumeTiming();
        effect.processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
        state.PauseTiming();
        while (effect.delivery().waiting() > 0) {
            effect.processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(processScatteredChanges)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// A change inside the rate window: it only replaces the waiting value.
void setParameterHeldBack(benchmark::State& state) {
    const halyard::platform::ManualClock clock; // never moves: every change stays inside 10 ms
    Halyard effect(&silentHost, clock);
    Audio audio;
    const std::int32_t tune = indexOf(effect, "SysCom: Master Tune");
    effect.setParameter(tune, 0.5F);
    effect.processReplacing(audio.inputs.data(), audio.outputs.data(), kFrames);
    float value = 0.0F;
    for (auto _ : state) {
        value = value == 0.0F ? 1.0F : 0.0F;
        effect.setParameter(tune, value);
    }
}
BENCHMARK(setParameterHeldBack)->Repetitions(5)->ReportAggregatesOnly();

// 64 parameters, each changed every millisecond, on DIN for 5 s: the longest any change waited
// before its value (or a newer one of the same parameter) left, alone or in a bulk packet. The
// target is what one message per parameter would take: 64 data sets of 16 bytes and a block.
void sustainedOverload(benchmark::State& state) {
    constexpr int kParameters = 64;
    constexpr std::int32_t kBlock = 44; // about 1 ms at 44.1 kHz
    for (auto _ : state) {
        LinkLog log;
        gLog = &log;
        halyard::platform::ManualClock clock;
        Halyard effect(&loggingHost, clock);
        effect.setSampleRate(static_cast<float>(kSampleRate));
        Audio audio;
        // Parameters with ranges wide enough that no change repeats the value sent before it.
        std::map<std::uint32_t, int> byAddress;
        std::vector<std::int32_t> indices;
        for (std::size_t i = 16; indices.size() < kParameters; ++i) {
            const auto& bits = effect.device().bits(i);
            if (bits.maximum() - bits.minimum() >= 40000) {
                byAddress[bits.address() + 0x10000000U] = static_cast<int>(indices.size());
                indices.push_back(static_cast<std::int32_t>(i));
            }
        }
        std::array<double, kParameters> waitingSince{};
        waitingSince.fill(-1.0);
        double worst = 0.0;
        double now = 0.0;
        for (int ms = 0; ms < 5000; ++ms) {
            for (int n = 0; n < kParameters; ++n) {
                const double value = static_cast<double>(ms) / 5000.0 + n / 1e4;
                effect.setParameter(indices[static_cast<std::size_t>(n)],
                                    static_cast<float>(value));
                if (waitingSince[static_cast<std::size_t>(n)] < 0.0) {
                    waitingSince[static_cast<std::size_t>(n)] = now;
                }
            }
            log.targets.clear();
            effect.processReplacing(audio.inputs.data(), audio.outputs.data(), kBlock);
            now += kBlock / kSampleRate;
            clock.set(static_cast<std::int64_t>(now * 1e6));
            for (const std::uint32_t address : log.targets) {
                const auto found = byAddress.find(address);
                if (found == byAddress.end()) {
                    continue;
                }
                double& since = waitingSince[static_cast<std::size_t>(found->second)];
                worst = std::max(worst, now - since);
                since = -1.0;
            }
        }
        gLog = nullptr;
        const double messageTime = 16.0 / kDinBytesPerSecond;
        state.counters["worst_delay_ms"] = worst * 1000.0;
        state.counters["packets"] = static_cast<double>(log.packets);
        state.counters["messages"] = static_cast<double>(log.messages);
        state.counters["target_ms"] = (kParameters * messageTime + kBlock / kSampleRate) * 1000.0;
    }
}
BENCHMARK(sustainedOverload)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
