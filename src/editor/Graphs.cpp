/*
 * Draws one zone's envelopes and LFOs as small curves. `collectGraphs` turns the layout's groups
 * into parameter indexes, `drawGraph` copies the host's values into `shown` and draws from that
 * copy, and `graphMoved` compares the copy with the host to tell whether the picture is out of
 * date. An LFO's curve comes from a table of wave functions, found by the name the layout gives
 * the wave. A graph has to be drawn once before `graphMoved` says anything useful about it, since
 * `shown` starts at zero.
 */
#include "editor/Graphs.h"

#include "editor/EditorHost.h"
#include "editor/Painter.h"
#include "editor/Theme.h"
#include "editor/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace halyard::editor {

namespace {

constexpr float kTwoPi = 2.0F * std::numbers::pi_v<float>;

// A fixed pseudo-random sequence, so random LFO shapes look the same at every redraw.
float noise(int n) noexcept {
    // Unsigned arithmetic wraps, so a large `n` overflows harmlessly. The low 16 bits, 0 to 65535,
    // are mapped to -1..1; `n` = 0 stays 0 through all the steps and gives -1.
    auto x = static_cast<std::uint32_t>(n) * 0x9E3779B1U;
    x ^= x >> 15U;
    x *= 0x85EBCA77U;
    x ^= x >> 13U;
    return static_cast<float>(x & 0xFFFFU) / 32767.5F - 1.0F;
}

// One period of each LFO waveform at phase 0..1, in -1..1; `cycle` counts the periods drawn.
float sine(float phase, int /*cycle*/) noexcept {
    return std::sin(kTwoPi * phase);
}

float triangle(float phase, int /*cycle*/) noexcept {
    // Starts at 0 like the sine: 1 at phase 0.25, 0 at 0.5, -1 at 0.75 and back to 0 at the end,
    // so periods join without a jump.
    return phase < 0.25F ? phase * 4.0F : phase < 0.75F ? 2.0F - phase * 4.0F : phase * 4.0F - 4.0F;
}

float saw(float phase, int /*cycle*/) noexcept {
    return 1.0F - 2.0F * phase;
}

float square(float phase, int /*cycle*/) noexcept {
    return phase < 0.5F ? 1.0F : -1.0F;
}

// A new level each half period, glided.
float random(float phase, int cycle) noexcept {
    // Half periods are numbered through all cycles: cycle 1 at phase 0.6 is step 3. The glide ends
    // on the level of the next step, so the curve is unbroken from one cycle to the next.
    const int step = cycle * 2 + (phase < 0.5F ? 0 : 1);
    const float t = std::fmod(phase * 2.0F, 1.0F);
    return noise(step) + (noise(step + 1) - noise(step)) * t;
}

float trapezoid(float phase, int /*cycle*/) noexcept {
    // A triangle of twice the height, cut off at -1 and 1: it stays low until phase 0.125, rises
    // until 0.375, stays high until 0.625 and is low again from 0.875.
    return std::clamp(2.0F * (phase < 0.5F ? 4.0F * phase - 1.0F : 3.0F - 4.0F * phase), -1.0F,
                      1.0F);
}

float sampleAndHold(float phase, int cycle) noexcept {
    // The same levels as `random`, held for the half period instead of glided.
    return noise(cycle * 2 + (phase < 0.5F ? 0 : 1));
}

float chaos(float phase, int cycle) noexcept {
    // The weights 0.6 and 0.4 add up to 1, so the sum stays in -1..1. The noise changes eight
    // times a period: cycle 1 at phase 0.3 takes noise number 10.
    return std::sin(kTwoPi * phase) * 0.6F +
           noise(cycle * 8 + static_cast<int>(phase * 8.0F)) * 0.4F;
}

float flat(float /*phase*/, int /*cycle*/) noexcept {
    return 0.0F;
}

// The shapes by the names the waveform parameter's display gives the waves.
struct NamedWave {
    std::string_view name;
    WaveShape shape;
};
// Names are compared exactly, case included, so they have to match the layout's spelling; a wave
// spelled otherwise is drawn flat.
constexpr NamedWave kWaves[] = {
    {"Sine", sine},     {"Triangle", triangle},   {"Saw", saw},           {"Square", square},
    {"Random", random}, {"Trapezoid", trapezoid}, {"S&H", sampleAndHold}, {"Chaos", chaos},
};

// The shape of wave `wave` of the layout's names; a wave of no known name draws flat.
WaveShape waveShape(const device::Layout& layout, std::int32_t wave) noexcept {
    const std::span<const std::string_view> names = layout.lfoWaveNames();
    if (wave < 0 || static_cast<std::size_t>(wave) >= names.size()) {
        return flat;
    }
    const WaveShape shape = waveNamed(names[static_cast<std::size_t>(wave)]);
    return shape != nullptr ? shape : flat;
}

// The width of a time segment: times 0-127 spread evenly, the note values above count as long.
float timeFraction(std::int32_t time) noexcept {
    return static_cast<float>(std::clamp(time, 0, 127)) / 127.0F;
}

// The number member `k` shows with the value drawn (0 for a missing member).
std::int32_t number(const EditorHost& host, const Graph& g, std::size_t k) noexcept {
    // Reads the copy in `shown`, not the host's current value, so the picture agrees with what
    // `graphMoved` compares later.
    return g.parameters[k] == Graph::kNone
               ? 0
               : displayedInteger(host.parameter(g.parameters[k]), g.shown[k]);
}

void drawEnvelope(const Painter& paint, const EditorHost& host, const Graph& g,
                  const Rect& plot) noexcept {
    const float attack = timeFraction(number(host, g, 0));
    const float decay = timeFraction(number(host, g, 1));
    const float sustain = std::clamp(static_cast<float>(number(host, g, 2)) / 127.0F, 0.0F, 1.0F);
    const float release = timeFraction(number(host, g, 3));
    // Attack, decay and release each take up to a quarter of the width; the sustain holds
    // between them.
    const auto w = static_cast<float>(plot.width - 1);
    // One less than the pixel count, so that the far ends of the curve land on the last column and
    // row of the plot.
    const auto h = static_cast<float>(plot.height - 1);
    const auto left = static_cast<float>(plot.x);
    const auto bottom = static_cast<float>(plot.y) + h;
    // With `w` = 100 and all times at 127 the corners lie at 0, 25, 50, 74 and 100. The extra
    // pixel off the fourth gives a release of 0 a width of one pixel. The corners stay in
    // ascending order as long as `w` is at least 4, which the segment search below relies on.
    const std::array<float, 5> xs = {left, left + attack * w * 0.25F,
                                     left + (attack + decay) * w * 0.25F,
                                     left + w * (1.0F - release * 0.25F) - 1.0F, left + w};
    const std::array<float, 5> ys = {bottom, bottom - h, bottom - sustain * h, bottom - sustain * h,
                                     bottom};
    Canvas& canvas = paint.canvas();
    for (int x = plot.x; x < plot.x + plot.width; ++x) {
        const auto fx = static_cast<float>(x) + 0.5F;
        std::size_t k = 0;
        // Finds the segment under the pixel's centre. `k` stops at 3, the last segment, so `k + 1`
        // stays inside the arrays; a segment without width, such as an attack of 0, is passed
        // over.
        while (k + 2 < xs.size() && fx > xs[k + 1]) {
            ++k;
        }
        // Keeps the division below from dividing by zero where two corners coincide.
        const float span = std::max(xs[k + 1] - xs[k], 0.001F);
        const float t = std::clamp((fx - xs[k]) / span, 0.0F, 1.0F);
        canvas.column(x, ys[k] + (ys[k + 1] - ys[k]) * t, plot.y + plot.height, kGraphLine, 48);
    }
    const float thickness = 1.5F * static_cast<float>(paint.percent()) / 100.0F;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        canvas.line(xs[k], ys[k], xs[k + 1], ys[k + 1], thickness, kGraphLine);
    }
}

void drawLfo(const Painter& paint, const EditorHost& host, const Graph& g,
             const Rect& plot) noexcept {
    const WaveShape shape = waveShape(host.layout(), number(host, g, 0));
    const std::int32_t rate = number(host, g, 1);
    const float offset = static_cast<float>(number(host, g, 2)) / 100.0F; // -100..+100 percent
    // The delay takes at most 40% of the width, so `1 - delay` is at least 0.6 where it divides
    // below.
    const float delay = timeFraction(number(host, g, 3)) * 0.4F;
    // An LFO without a depth of its own is drawn at full depth.
    const float depth =
        g.parameters[4] == Graph::kNone
            ? 1.0F
            : std::clamp(static_cast<float>(number(host, g, 4)) / 63.0F, -1.0F, 1.0F);
    // Faster rates show more cycles; note values (synchronized rates) show two.
    const float cycles = rate > 127 ? 2.0F : 1.0F + static_cast<float>(rate) * 5.0F / 127.0F;
    const auto w = static_cast<float>(plot.width - 1);
    const float middle = static_cast<float>(plot.y) + static_cast<float>(plot.height - 1) * 0.5F;
    const float amplitude = static_cast<float>(plot.height - 1) * 0.5F;
    const float thickness = 1.5F * static_cast<float>(paint.percent()) / 100.0F;
    // About one sample for two pixels; the minimum of 8 also keeps the division by `samples` valid
    // in a very narrow plot.
    const int samples = std::max(plot.width / 2, 8);
    float lastX = static_cast<float>(plot.x);
    float lastY = middle;
    for (int i = 0; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        float level = 0.0F;
        if (t >= delay) {
            // Spreads the cycles over the time left after the delay. With a delay of 0.2 and 3
            // cycles, `t` = 0.6 gives 1.5: cycle 1 at phase 0.5.
            const float cyclePosition = (t - delay) / (1.0F - delay) * cycles;
            const auto cycle = static_cast<int>(cyclePosition);
            const float phase = cyclePosition - static_cast<float>(cycle);
            // Wave and offset get half the height each, so full depth at an offset of +100 just
            // reaches the top instead of being cut. A negative depth turns the wave upside down.
            level = std::clamp(shape(phase, cycle) * depth * 0.5F + offset * 0.5F, -1.0F, 1.0F);
        }
        const float x = static_cast<float>(plot.x) + t * w;
        const float y = middle - level * amplitude;
        if (i > 0) {
            paint.canvas().line(lastX, lastY, x, y, thickness, kGraphLine);
        }
        lastX = x;
        lastY = y;
    }
}

} // namespace

WaveShape waveNamed(std::string_view name) noexcept {
    for (const NamedWave& known : kWaves) {
        if (known.name == name) {
            return known.shape;
        }
    }
    return nullptr;
}

void collectGraphs(const EditorHost& host, device::BlockKind kind, int zone,
                   std::vector<Graph>& graphs) noexcept {
    // Clearing keeps the capacity, and the loops stop once it is used up, so `push_back` does not
    // reallocate inside this noexcept function. The caller reserves the room; a vector without
    // capacity stays empty.
    graphs.clear();
    const device::Layout& layout = host.layout();
    const auto shown = [&host](std::size_t index) {
        return index < host.parameterCount() ? index : Graph::kNone;
    };
    if (kind == device::BlockKind::Envelope) {
        for (std::size_t n = 0; n < layout.envelopeCount() && graphs.size() < graphs.capacity();
             ++n) {
            const device::EnvelopeGroup e = layout.envelope(zone, n);
            // The attack decides whether the group gets a graph at all. Other members may be
            // missing: they become `kNone` and are drawn as 0.
            if (shown(e.attack) != Graph::kNone) {
                // The graph names what the envelope drives: "Env1 (Osc1 Pitch)" does not fit
                // seven graphs abreast.
                graphs.push_back(
                    {Graph::Kind::Envelope,
                     e.target,
                     {e.attack, shown(e.decay), shown(e.sustain), shown(e.release), Graph::kNone},
                     {}});
            }
        }
    } else if (kind == device::BlockKind::Lfo) {
        for (std::size_t n = 0; n < layout.lfoCount() && graphs.size() < graphs.capacity(); ++n) {
            const device::LfoGroup l = layout.lfo(zone, n);
            // As with the envelopes, the first member decides; a missing depth is drawn as full
            // depth.
            if (shown(l.waveform) != Graph::kNone) {
                graphs.push_back(
                    {Graph::Kind::Lfo,
                     l.title,
                     {l.waveform, shown(l.rate), shown(l.offset), shown(l.delay), shown(l.depth)},
                     {}});
            }
        }
    }
}

bool graphMoved(const EditorHost& host, const Graph& graph) noexcept {
    for (std::size_t k = 0; k < graph.parameters.size(); ++k) {
        // Comparing floats exactly works here because `shown` holds unchanged copies of earlier
        // host values, not computed ones.
        if (graph.parameters[k] != Graph::kNone &&
            host.value(graph.parameters[k]) != graph.shown[k]) {
            return true;
        }
    }
    return false;
}

void drawGraph(const Painter& paint, const EditorHost& host, Graph& graph,
               const Rect& area) noexcept {
    // The values are copied before anything is drawn, because the drawing functions read them from
    // `shown`. A change that comes after the copy is noticed by the next `graphMoved`.
    for (std::size_t k = 0; k < graph.parameters.size(); ++k) {
        graph.shown[k] =
            graph.parameters[k] == Graph::kNone ? 0.0F : host.value(graph.parameters[k]);
    }
    Canvas& canvas = paint.canvas();
    const Rect r = paint.pixels(area);
    canvas.setClip(r);
    canvas.fill(r, kGraph);
    canvas.frame(r, kGraphGrid);
    paint.text(paint.fonts().small, {area.x + 6, area.y + 2, area.width - 12, 14}, graph.title,
               kTextDim);
    const Rect plot = paint.pixels({area.x + 6, area.y + 18, area.width - 12, area.height - 24});
    canvas.fill({plot.x, plot.y + plot.height / 2, plot.width, 1}, kGraphGrid);
    // Two pixels of slack keep the thick line whole at the plot's edges; the intersection keeps it
    // inside the graph's own area.
    canvas.setClip(intersect(r, {plot.x - 2, plot.y - 2, plot.width + 4, plot.height + 4}));
    if (graph.kind == Graph::Kind::Envelope) {
        drawEnvelope(paint, host, graph, plot);
    } else {
        drawLfo(paint, host, graph, plot);
    }
    canvas.resetClip();
}

} // namespace halyard::editor
