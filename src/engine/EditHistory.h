#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace halyard::engine {

// One parameter's part of a step: its integer value before and after.
struct Change {
    std::uint32_t index;
    std::uint32_t before;
    std::uint32_t after;
};
using Step = std::vector<Change>;

// The editor's undo and redo history: steps of changes, the newest last, at most kSteps (the
// oldest go first). A step is recorded while it is open and kept by `commit`; a new step drops
// what could be redone, since it no longer follows from the values it would restore.
//
// Threads: [editor thread] everything; it allocates, and the audio thread never sees it.
class EditHistory {
public:
    static constexpr std::size_t kSteps = 100;

    explicit EditHistory(std::size_t parameterCount) : slot_(parameterCount, kNoSlot) {}

    // Adds the change of `index` from `before` to `after` to the open step; a parameter changed
    // again in the same step keeps its first `before`. An index outside the list is ignored.
    void record(std::size_t index, std::uint32_t before, std::uint32_t after);
    // Closes the open step: the parameters that ended where they began are dropped, and a step
    // with nothing left is not kept. Answers whether a step was kept.
    bool commit();

    [[nodiscard]] bool canUndo() const noexcept { return !undo_.empty(); }
    [[nodiscard]] bool canRedo() const noexcept { return !redo_.empty(); }
    [[nodiscard]] std::size_t undoCount() const noexcept { return undo_.size(); }
    [[nodiscard]] std::size_t redoCount() const noexcept { return redo_.size(); }
    // The newest step to undo (or redo), taken out; empty when there is none.
    Step takeUndo();
    Step takeRedo();
    // Puts back a step that was undone (as one to redo) or redone (as one to undo again).
    void pushRedo(Step step);
    void pushUndo(Step step);

private:
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFU;

    static void bound(std::deque<Step>& steps);
    static Step takeNewest(std::deque<Step>& steps);

    Step open_;
    std::vector<std::uint32_t> slot_; // where each parameter sits in open_, or kNoSlot
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

} // namespace halyard::engine
