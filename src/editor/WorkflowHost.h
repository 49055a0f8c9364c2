#pragma once

#include <cstdint>
#include <string_view>

namespace halyard::device {
class LayoutBlock;
}

namespace halyard::editor {

// The sound designer's tools over the editor's edits: the history of steps (undo, redo), the
// switch to the reference patch (Compare), Randomize and Init. What it holds lives as long as
// the plug-in, not only while a window is open.
//
// Threads: called from the editor thread.
class WorkflowHost {
public:
    WorkflowHost() = default;
    virtual ~WorkflowHost() = default;
    WorkflowHost(const WorkflowHost&) = delete;
    WorkflowHost& operator=(const WorkflowHost&) = delete;
    WorkflowHost(WorkflowHost&&) = delete;
    WorkflowHost& operator=(WorkflowHost&&) = delete;

    // The edits between beginStep and endStep (nested pairs count once) are one step of the
    // history; an edit outside a pair is a step of its own.
    virtual void beginStep() noexcept = 0;
    virtual void endStep() noexcept = 0;

    [[nodiscard]] virtual bool canUndo() const noexcept = 0;
    [[nodiscard]] virtual bool canRedo() const noexcept = 0;
    virtual void undo() noexcept = 0;
    virtual void redo() noexcept = 0;

    // Switches between the edited patch and the reference; true while the reference shows.
    virtual void compare() noexcept = 0;
    [[nodiscard]] virtual bool comparing() const noexcept = 0;

    // `block` is the block or zone in view; null means the whole patch. `percent` is 0 to 100.
    virtual void randomize(const device::LayoutBlock* block, int percent) noexcept = 0;
    virtual void init(const device::LayoutBlock* block) noexcept = 0;

    // A short text of what the last action did ("Undo skipped: changed since"); empty for none.
    [[nodiscard]] virtual std::string_view note() const noexcept = 0;
    // Changes whenever what the header shows of the tools may have changed.
    [[nodiscard]] virtual std::uint32_t revision() const noexcept = 0;
    // Looks at what happened outside the editor (a patch received from the instrument).
    virtual void poll() noexcept = 0;
};

} // namespace halyard::editor
