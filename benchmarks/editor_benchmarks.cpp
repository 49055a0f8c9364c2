// Speed and memory of the editor: opening it, drawing the whole scene, redrawing one row, and
// the poll of an update in which nothing moved.
#include "device/RolandVSynthXT.h"
#include "editor/Editor.h"
#include "platform/TickClock.h"

#include <benchmark/benchmark.h>

#include <memory>

std::size_t heapBytes() noexcept;

namespace {

using halyard::editor::BlockKind;
using halyard::editor::Editor;

// The effect's side as the editor sees it, over the real model.
class ModelHost final : public halyard::editor::EditorHost {
public:
    ModelHost() : device_(halyard::platform::systemClock()) {}
    [[nodiscard]] std::size_t parameterCount() const noexcept override {
        return device_.parameterCount();
    }
    [[nodiscard]] const halyard::params::ParameterValue&
    parameter(std::size_t index) const noexcept override {
        return device_.parameter(index);
    }
    [[nodiscard]] float value(std::size_t index) const noexcept override {
        return device_.parameter(index).getNormalized();
    }
    [[nodiscard]] const halyard::device::Layout& layout() const noexcept override {
        return device_.layout();
    }
    void beginEdit(std::size_t /*index*/) noexcept override {}
    void performEdit(std::size_t index, float normalized) noexcept override {
        device_.setNormalizedAt(index, normalized);
    }
    void endEdit(std::size_t /*index*/) noexcept override {}

private:
    halyard::device::RolandVSynthXT device_;
};

void editorConstruction(benchmark::State& state) {
    ModelHost host;
    std::size_t heap = 0;
    std::size_t counted = 0;
    for (auto _ : state) {
        const std::size_t before = heapBytes();
        auto editor = std::make_unique<Editor>(host);
        heap = heapBytes() - before;
        counted = editor->memoryBytes();
        benchmark::DoNotOptimize(editor.get());
    }
    state.counters["editor_heap_KiB"] = static_cast<double>(heap) / 1024.0;
    state.counters["editor_own_count_KiB"] = static_cast<double>(counted) / 1024.0;
}
BENCHMARK(editorConstruction)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// A whole redraw at 100%, as when the user opens another block; the envelope block draws its 13
// graphs as well.
void editorFullRedraw(benchmark::State& state) {
    ModelHost host;
    Editor editor(host);
    const auto kind = static_cast<BlockKind>(state.range(0));
    for (auto _ : state) {
        editor.showBlock(kind, 1);
        benchmark::DoNotOptimize(editor.update());
    }
}
BENCHMARK(editorFullRedraw)
    ->Arg(static_cast<int>(BlockKind::PatchCommon))
    ->Arg(static_cast<int>(BlockKind::Envelope))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// One value moved by automation: the poll finds it and redraws its row.
void editorRowRedraw(benchmark::State& state) {
    ModelHost host;
    Editor editor(host);
    editor.showBlock(BlockKind::Oscillator, 1);
    editor.update();
    const std::size_t level = editor.rows()[7];
    float value = 0.0F;
    for (auto _ : state) {
        value = value == 0.0F ? 1.0F : 0.0F;
        host.performEdit(level, value);
        benchmark::DoNotOptimize(editor.update());
    }
}
BENCHMARK(editorRowRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// An envelope time moved by automation: its row and its graph are redrawn.
void editorGraphRedraw(benchmark::State& state) {
    ModelHost host;
    Editor editor(host);
    editor.showBlock(BlockKind::Envelope, 1);
    editor.update();
    const std::size_t attack = editor.rows()[0];
    float value = 0.0F;
    for (auto _ : state) {
        value = value == 0.0F ? 0.5F : 0.0F;
        host.performEdit(attack, value);
        benchmark::DoNotOptimize(editor.update());
    }
}
BENCHMARK(editorGraphRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void editorIdleUpdate(benchmark::State& state) {
    ModelHost host;
    Editor editor(host);
    editor.showBlock(BlockKind::Envelope, 1);
    editor.update();
    for (auto _ : state) {
        benchmark::DoNotOptimize(editor.update());
    }
}
BENCHMARK(editorIdleUpdate)->Repetitions(5)->ReportAggregatesOnly();

} // namespace
