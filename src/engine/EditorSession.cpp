/*
 * Carries the editor's edits to the engine, tells the host of them and groups them into undo
 * steps. An edit of a stepped parameter takes the reference if there is none, reads the old
 * integer, sets the value, notifies the host and records the change. Two counters, for open
 * gestures and open steps, decide when the recorded changes are committed as one step. Edits of
 * the plug-in's own controls reach the engine and the host but skip the history.
 */
#include "engine/EditorSession.h"

#include "device/Indices.h"
#include "engine/SplitMix.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace halyard::engine {

namespace {

// A seed for a session that no test seeded: different each time the plug-in starts.
std::uint32_t startingSeed() noexcept {
    SplitMix mix(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return static_cast<std::uint32_t>(mix.next());
}

} // namespace

EditorSession::EditorSession(Engine& engine, EditNotifier& notifier)
    : engine_(engine), notifier_(notifier), history_(engine.parameterCount()),
      seed_(startingSeed()) {
    for (const device::LayoutBlock& block : layout().blocks()) {
        if (block.area() != device::Area::Patch) {
            continue;
        }
        for (const device::IndexRange& range : block.ranges()) {
            for (std::uint32_t index = range.first; index < range.end; ++index) {
                if (stepped(index)) {
                    patch_.push_back(index);
                }
            }
        }
    }
    // Blocks may list their ranges in another order; sorting gives Randomize a fixed order in
    // which to draw its numbers, so a seed's result does not hang on the block order.
    std::sort(patch_.begin(), patch_.end());
}

std::size_t EditorSession::parameterCount() const noexcept {
    return engine_.parameterCount();
}

const params::ParameterValue& EditorSession::parameter(std::size_t index) const noexcept {
    return engine_.device().parameter(index);
}

float EditorSession::value(std::size_t index) const noexcept {
    return engine_.hostValue(index);
}

std::uint32_t EditorSession::integer(std::size_t index) const noexcept {
    return engine_.device().bits(index).intValue();
}

// The index test comes first, so a false result covers both a control and an index out of range.
bool EditorSession::stepped(std::size_t index) const noexcept {
    return engine_.isIndex(index) && !device::isControl(index);
}

void EditorSession::beginEdit(std::size_t index) noexcept {
    if (engine_.isIndex(index)) {
        if (stepped(index)) {
            ++gestures_;
        }
        notifier_.beginEdit(index);
    }
}

void EditorSession::performEdit(std::size_t index, float normalized) noexcept {
    // NaN has to be turned away before the clamp, which cannot bring it into 0..1; a value of 1.2
    // simply becomes 1.0.
    if (!engine_.isIndex(index) || std::isnan(normalized)) {
        return;
    }
    const float value = std::clamp(normalized, 0.0F, 1.0F);
    if (!stepped(index)) {
        engine_.setHostValue(index, value);
        notifier_.valueChanged(index, value);
        return;
    }
    // Must come before the value is set, or a reference taken now would already contain this edit.
    ensureReference();
    const std::uint32_t before = integer(index);
    engine_.setHostValue(index, value);
    notifier_.valueChanged(index, value);
    recordChange(index, before);
}

void EditorSession::performInteger(std::size_t index, std::uint32_t value) noexcept {
    if (!stepped(index)) {
        return;
    }
    ensureReference();
    const std::uint32_t before = integer(index);
    engine_.setHostInteger(index, value);
    // The host hears the value read back from the engine, since the caller gave an integer and not
    // a normalized value.
    notifier_.valueChanged(index, engine_.hostValue(index));
    recordChange(index, before);
}

void EditorSession::endEdit(std::size_t index) noexcept {
    if (engine_.isIndex(index)) {
        notifier_.endEdit(index);
        // The count must not fall below zero: at -1 the next begin would bring it to 0, and a drag
        // would be committed at each change instead of at its end.
        if (stepped(index) && gestures_ > 0) {
            --gestures_;
            closeIfDone();
        }
    }
}

bool EditorSession::parseValue(std::size_t index, std::string_view text,
                               float& normalized) const noexcept {
    return engine_.parseValue(index, text, normalized);
}

void EditorSession::recordChange(std::size_t index, std::uint32_t before) noexcept {
    try {
        history_.record(index, before, integer(index));
    } catch (...) {
        // Out of memory: the change stands, only its step is not kept.
    }
    // With no gesture or step open, this commits the single change as a step of its own.
    closeIfDone();
}

void EditorSession::beginStep() noexcept {
    ++steps_;
}

void EditorSession::endStep() noexcept {
    if (steps_ > 0) {
        --steps_;
        closeIfDone();
    }
}

void EditorSession::closeIfDone() noexcept {
    // Inside beginStep .. endStep, a finished gesture leaves steps_ at 1 and returns here; endStep
    // then commits everything together.
    if (steps_ > 0 || gestures_ > 0) {
        return;
    }
    bool kept = false;
    try {
        kept = history_.commit();
    } catch (...) {
    }
    if (!kept) {
        return;
    }
    if (comparing_) {
        // The reference edited is the patch being edited now; Compare starts from it again.
        comparing_ = false;
        edited_.clear();
        say("Edited the reference");
    } else {
        say("");
    }
    ++revision_;
}

void EditorSession::say(std::string_view text) noexcept {
    try {
        note_.assign(text);
    } catch (...) {
        note_.clear();
    }
    ++revision_;
}

} // namespace halyard::engine
