// Speed and memory of the host-facing paths. Run with the `bench` preset:
//   cmake --preset bench && cmake --build --preset bench &&
//   build/bench/benchmarks/halyard_benchmarks
#include "platform/TickClock.h"
#include "plugin/Halyard.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

// Heap bytes held through operator new (counted in heap_counter.cpp).
std::size_t heapBytes() noexcept;

namespace {

using halyard::plugin::Halyard;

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

} // namespace

BENCHMARK_MAIN();
