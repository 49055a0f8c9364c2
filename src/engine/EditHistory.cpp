/*
 * Merges parameter changes into steps and keeps bounded undo and redo stacks of them. `slot_`
 * leads from a parameter to its entry in the open step without a search.
 */
#include "engine/EditHistory.h"

#include <algorithm>
#include <utility>

namespace halyard::engine {

void EditHistory::record(std::size_t index, std::uint32_t before, std::uint32_t after) {
    if (index >= slot_.size()) {
        return;
    }
    // Changes 5 to 7 and then 7 to 9 in one step end as a single entry, 5 to 9.
    if (slot_[index] == kNoSlot) {
        slot_[index] = static_cast<std::uint32_t>(open_.size());
        open_.push_back({static_cast<std::uint32_t>(index), before, after});
    } else {
        open_[slot_[index]].after = after;
    }
}

bool EditHistory::commit() {
    // Slots are cleared while every changed parameter is still listed; after the erase, a dropped
    // one would keep a stale slot into `open_`.
    for (const Change& change : open_) {
        slot_[change.index] = kNoSlot;
    }
    std::erase_if(open_, [](const Change& change) { return change.before == change.after; });
    if (open_.empty()) {
        return false;
    }
    undo_.push_back(std::exchange(open_, {}));
    bound(undo_);
    redo_.clear();
    return true;
}

Step EditHistory::takeUndo() {
    return takeNewest(undo_);
}

Step EditHistory::takeRedo() {
    return takeNewest(redo_);
}

Step EditHistory::takeNewest(std::deque<Step>& steps) {
    if (steps.empty()) {
        return {};
    }
    Step step = std::move(steps.back());
    steps.pop_back();
    return step;
}

void EditHistory::pushRedo(Step step) {
    redo_.push_back(std::move(step));
    bound(redo_);
}

// Unlike `commit`, this leaves `redo_` alone, so the remaining steps can still be redone.
void EditHistory::pushUndo(Step step) {
    undo_.push_back(std::move(step));
    bound(undo_);
}

void EditHistory::bound(std::deque<Step>& steps) {
    while (steps.size() > kSteps) {
        steps.pop_front();
    }
}

} // namespace halyard::engine
