// The editor session's tools over the edits: undo and redo, Compare, Randomize and Init.
#include "editor/ValueText.h"
#include "engine/EditorSession.h"
#include "engine/SplitMix.h"
#include "params/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halyard::engine {

namespace {

// The part of `step` whose values still stand: the parameters that hold `after` (or `before`,
// with `back`) now.
template <typename Read> Step standing(const Step& step, bool back, Read read) {
    Step kept;
    kept.reserve(step.size());
    for (const Change& change : step) {
        if (read(change.index) == (back ? change.after : change.before)) {
            kept.push_back(change);
        }
    }
    return kept;
}

// "the patch", "Zone 3 Oscillator" or "Reverb".
void scopeText(const device::LayoutBlock* block, std::array<char, 32>& out) noexcept {
    if (block == nullptr) {
        params::copyText(out.size(), out.data(), "the patch");
    } else if (block->zone() > 0) {
        params::formatText(out.size(), out.data(), "Zone %d %.*s", block->zone(),
                           static_cast<int>(block->title().size()), block->title().data());
    } else {
        params::formatText(out.size(), out.data(), "%.*s", static_cast<int>(block->title().size()),
                           block->title().data());
    }
}

} // namespace

void EditorSession::send(const Step& changes, bool back) noexcept {
    // One gesture per parameter, one after another, as a patch loaded is heard: a format may
    // carry one open gesture at a time to its host (VST 3's queue to the interface thread).
    for (const Change& change : changes) {
        notifier_.beginEdit(change.index);
        engine_.setHostInteger(change.index, back ? change.before : change.after);
        notifier_.valueChanged(change.index, engine_.hostValue(change.index));
        notifier_.endEdit(change.index);
    }
}

void EditorSession::undo() noexcept {
    travel(true);
}

void EditorSession::redo() noexcept {
    travel(false);
}

void EditorSession::travel(bool back) noexcept {
    const std::string_view what = back ? "Undo" : "Redo";
    try {
        if (!(back ? history_.canUndo() : history_.canRedo()) || steps_ > 0 || gestures_ > 0) {
            return;
        }
        if (comparing_) {
            // The history is of the edited patch: it comes back first, else every step would
            // find its values changed by the switch.
            switchTo(edited_);
            comparing_ = false;
            edited_.clear();
        }
        const Step step = back ? history_.takeUndo() : history_.takeRedo();
        Step moved = standing(step, back, [this](std::size_t i) { return integer(i); });
        std::array<char, 64> text{};
        if (moved.empty()) {
            params::formatText(text.size(), text.data(), "%.*s skipped: changed since",
                               static_cast<int>(what.size()), what.data());
            say(text.data());
            return;
        }
        send(moved, back);
        const std::size_t kept = step.size() - moved.size();
        if (back) {
            history_.pushRedo(std::move(moved));
        } else {
            history_.pushUndo(std::move(moved));
        }
        if (kept > 0) {
            params::formatText(text.size(), text.data(), "%s in part (%zu changed)",
                               back ? "Undone" : "Redone", kept);
        }
        say(text.data());
    } catch (...) {
        say(back ? "Undo failed: out of memory" : "Redo failed: out of memory");
    }
}

void EditorSession::ensureReference() noexcept {
    if (reference_.empty()) {
        takeReference();
    }
}

void EditorSession::takeReference() noexcept {
    try {
        reference_.assign(engine_.parameterCount(), 0);
        for (const std::uint32_t index : patch_) {
            reference_[index] = integer(index);
        }
    } catch (...) {
        reference_.clear();
    }
    if (comparing_) {
        comparing_ = false;
        edited_.clear();
    }
    ++revision_;
}

void EditorSession::switchTo(const std::vector<std::uint32_t>& values) noexcept {
    try {
        Step changes;
        for (const std::uint32_t index : patch_) {
            if (integer(index) != values[index]) {
                changes.push_back({index, integer(index), values[index]});
            }
        }
        send(changes, false);
    } catch (...) {
    }
}

void EditorSession::compare() noexcept {
    if (steps_ > 0 || gestures_ > 0) {
        return;
    }
    ensureReference();
    if (reference_.empty()) {
        return;
    }
    if (!comparing_) {
        try {
            edited_.assign(engine_.parameterCount(), 0);
            for (const std::uint32_t index : patch_) {
                edited_[index] = integer(index);
            }
        } catch (...) {
            edited_.clear();
            return;
        }
        switchTo(reference_);
        comparing_ = true;
        say("Comparing: reference");
    } else {
        switchTo(edited_);
        comparing_ = false;
        edited_.clear();
        say("Back to the edit");
    }
}

std::vector<std::uint32_t> EditorSession::scope(const device::LayoutBlock* block,
                                                bool withName) const {
    const device::IndexRange name = layout().patchName().characters;
    std::vector<std::uint32_t> indices;
    for (const std::uint32_t index : patch_) {
        if ((block == nullptr || block->contains(index)) && (withName || !name.contains(index))) {
            indices.push_back(index);
        }
    }
    return indices;
}

void EditorSession::applyStep(const Step& changes) noexcept {
    ensureReference();
    beginStep();
    send(changes, false);
    try {
        for (const Change& change : changes) {
            history_.record(change.index, change.before, change.after);
        }
    } catch (...) {
    }
    endStep();
}

bool EditorSession::patchScope(const device::LayoutBlock* block) noexcept {
    if (block != nullptr && block->area() != device::Area::Patch) {
        // The setup and system hold how the instrument talks and plays: no dice for them.
        say("Patch blocks only");
        return false;
    }
    return true;
}

void EditorSession::randomize(const device::LayoutBlock* block, int percent) noexcept {
    if (steps_ > 0 || gestures_ > 0 || !patchScope(block)) {
        return;
    }
    try {
        const double amount = std::clamp(percent, 0, 100) / 100.0;
        const std::uint32_t used = seed_;
        SplitMix random(used);
        Step changes;
        for (const std::uint32_t index : scope(block, false)) {
            const params::ParameterValueBits& bits = engine_.device().bits(index);
            const std::int64_t low = bits.minimum();
            const std::int64_t high = bits.maximum();
            const std::int64_t now = integer(index);
            std::int64_t next = now;
            // Every parameter draws the same numbers whatever the amount, so the amount alone
            // decides how far one seed's result goes.
            const double draw = random.unit();
            const std::uint64_t pick = random.below(static_cast<std::uint64_t>(high - low + 1));
            if (editor::isNamedList(engine_.device().parameter(index))) {
                if (draw < amount) {
                    next = low + static_cast<std::int64_t>(pick);
                }
            } else {
                const double share = (draw * 2.0 - 1.0) * amount;
                next = std::clamp(now + static_cast<std::int64_t>(
                                            std::llround(share * static_cast<double>(high - low))),
                                  low, high);
            }
            if (next != now) {
                changes.push_back(
                    {index, static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(next)});
            }
        }
        applyStep(changes);
        seed_ = static_cast<std::uint32_t>(random.next());
        std::array<char, 96> text{};
        params::formatText(text.size(), text.data(), "Seed %u (%d%%)", used,
                           std::clamp(percent, 0, 100));
        say(text.data());
    } catch (...) {
        say("Randomize failed: out of memory");
    }
}

void EditorSession::init(const device::LayoutBlock* block) noexcept {
    if (steps_ > 0 || gestures_ > 0 || !patchScope(block)) {
        return;
    }
    try {
        Step changes;
        for (const std::uint32_t index : scope(block, true)) {
            const std::uint32_t now = integer(index);
            const std::uint32_t wanted = engine_.device().bits(index).defaultValue();
            if (now != wanted) {
                changes.push_back({index, now, wanted});
            }
        }
        applyStep(changes);
        std::array<char, 32> where{};
        scopeText(block, where);
        std::array<char, 96> text{};
        params::formatText(text.size(), text.data(),
                           changes.empty() ? "Init: %s holds its defaults" : "Init: %s",
                           where.data());
        say(text.data());
    } catch (...) {
        say("Init failed: out of memory");
    }
}

void EditorSession::setSeed(std::uint32_t seed) noexcept {
    seed_ = seed;
    ++revision_;
}

void EditorSession::poll() noexcept {
    // A receive that ends whole brings the instrument's patch: it is the reference. Its last
    // values land in the blocks after the receiver says so, so the reference is taken as the
    // values stand at the next edit or Compare, as at the start of the session.
    const Receiver::State state = engine_.receiver().state();
    if (state != lastReceive_) {
        lastReceive_ = state;
        if (state == Receiver::State::Received) {
            reference_.clear();
            comparing_ = false;
            edited_.clear();
            ++revision_;
        }
    }
}

} // namespace halyard::engine
