#pragma once

#include "editor/EditorHost.h"
#include "editor/WorkflowHost.h"
#include "engine/EditHistory.h"
#include "engine/EditNotifier.h"
#include "engine/Engine.h"
#include "engine/LibrarySession.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::engine {

// The editor's road to the engine: the parameters it shows, and each edit as a host change (the
// change test, the rate, the link) that the format's host hears of through the notifier. It
// lives as long as the plug-in, not only while a window is open, so that what belongs to the
// editing session outlasts the window: the librarian, the history of steps, the reference patch.
//
// The history. Every edit of an instrument parameter made here is part of a step: a gesture
// (begin .. end, such as a drag from press to release) is one step, and so is everything between
// beginStep and endStep (the name typed, a patch loaded or opened, Randomize, Init). The
// plug-in's own controls (Patch Select, the performance controls, MIDI Link, Send All, Receive)
// are settings of the connection or actions, and are no steps. Host automation and values
// received from the instrument do not come this way and are no steps either.
//
// Undo and redo set the values through the same road as an edit, each parameter a gesture the
// host hears (begin, value, end), as a patch loaded is heard. A step is undone only as far as its
// values still stand: a parameter whose value is no longer the step's "after" (the host or the
// instrument changed it since) keeps the newer value, and when none stands the step is skipped,
// dropped from the history, and the note says "Undo skipped: changed since". Redo is the same with
// "before". So an undo never overwrites silently what someone else changed.
//
// Compare switches between the edited patch and the reference: the patch parameters as last
// loaded, opened or written; after a receive, and before any of those, as they stand at the next
// edit or Compare (the values a restored project or the instrument brought). The switch sends only
// the difference and is no step; an edit while the reference shows makes it the edited patch,
// and an undo or redo then first switches back to the edited patch, whose history it is.
//
// Threads: the EditorHost and WorkflowHost operations come on the editor thread (see
// platform::EditorWindow); values are read and set the way any host thread reads and sets them.
class EditorSession final : public editor::EditorHost, public editor::WorkflowHost {
public:
    // `engine` and `notifier` must outlive the session. Throws std::bad_alloc.
    EditorSession(Engine& engine, EditNotifier& notifier);

    [[nodiscard]] const Engine& engine() const noexcept { return engine_; }

    // [editor thread]
    [[nodiscard]] std::size_t parameterCount() const noexcept override;
    [[nodiscard]] const params::ParameterValue&
    parameter(std::size_t index) const noexcept override;
    [[nodiscard]] float value(std::size_t index) const noexcept override;
    void beginEdit(std::size_t index) noexcept override;
    // The value goes the way of any host change, and the host records the value the user asked
    // for: the engine may hold a change back for the rate of the link, and automation played
    // back later must ask for the same value again.
    void performEdit(std::size_t index, float normalized) noexcept override;
    void endEdit(std::size_t index) noexcept override;
    // A change to integer `value` of instrument parameter `index`, stored exactly (see
    // Engine::setHostInteger); the host hears its normalized value.
    void performInteger(std::size_t index, std::uint32_t value) noexcept;
    // The parameter's own reading of typed text, the one the host's typed values use.
    [[nodiscard]] bool parseValue(std::size_t index, std::string_view text,
                                  float& normalized) const noexcept override;
    [[nodiscard]] const device::Layout& layout() const noexcept override {
        return engine_.device().layout();
    }
    // The librarian, whose loads are edits of this session.
    [[nodiscard]] editor::LibraryHost* library() noexcept override { return &library_; }
    [[nodiscard]] LibrarySession& librarySession() noexcept { return library_; }
    [[nodiscard]] editor::WorkflowHost* workflow() noexcept override { return this; }

    // [editor thread] The tools of the history, Compare, Randomize and Init.
    void beginStep() noexcept override;
    void endStep() noexcept override;
    [[nodiscard]] bool canUndo() const noexcept override { return history_.canUndo(); }
    [[nodiscard]] bool canRedo() const noexcept override { return history_.canRedo(); }
    void undo() noexcept override;
    void redo() noexcept override;
    void compare() noexcept override;
    [[nodiscard]] bool comparing() const noexcept override { return comparing_; }
    // Each parameter of the patch in scope (the block if it is a patch block, else nothing; the
    // whole patch for null), but for the name's characters, moves from its value by a random
    // share of its range up to `percent`; a list of named values takes a random value with a
    // chance of `percent`. One step.
    void randomize(const device::LayoutBlock* block, int percent) noexcept override;
    // Gives the parameters of the patch in scope (as Randomize) their defaults. One step.
    void init(const device::LayoutBlock* block) noexcept override;
    [[nodiscard]] std::string_view note() const noexcept override { return note_; }
    [[nodiscard]] std::uint32_t revision() const noexcept override { return revision_; }
    void poll() noexcept override;

    // [editor thread] The seed the next Randomize uses; each Randomize moves it on.
    [[nodiscard]] std::uint32_t seed() const noexcept { return seed_; }
    void setSeed(std::uint32_t seed) noexcept;
    // [editor thread] Makes the patch parameters' values now the reference Compare returns to
    // (a patch loaded, opened, received or written).
    void takeReference() noexcept;
    [[nodiscard]] const EditHistory& history() const noexcept { return history_; }

private:
    // The patch parameters in scope of Randomize or Init, in list order.
    [[nodiscard]] std::vector<std::uint32_t> scope(const device::LayoutBlock* block,
                                                   bool withName) const;
    // False (with a note) for a block outside the patch.
    bool patchScope(const device::LayoutBlock* block) noexcept;
    [[nodiscard]] std::uint32_t integer(std::size_t index) const noexcept;
    // Whether an edit of `index` is part of the history.
    [[nodiscard]] bool stepped(std::size_t index) const noexcept;
    void recordChange(std::size_t index, std::uint32_t before) noexcept;
    void closeIfDone() noexcept;
    void ensureReference() noexcept;
    // Undoes (`back`) or redoes the newest step as far as its values stand.
    void travel(bool back) noexcept;
    // Sets each change's `after` (or `before`, with `back`), each a gesture the host hears.
    void send(const Step& changes, bool back) noexcept;
    // Sets `changes` as one step of the history.
    void applyStep(const Step& changes) noexcept;
    // Moves the patch parameters to `values` (by index), sending the difference.
    void switchTo(const std::vector<std::uint32_t>& values) noexcept;
    void say(std::string_view text) noexcept;

    Engine& engine_;
    EditNotifier& notifier_;
    LibrarySession library_{engine_, *this};
    EditHistory history_;
    std::vector<std::uint32_t> patch_;     // the patch parameters, in list order
    std::vector<std::uint32_t> reference_; // by index; empty until taken
    std::vector<std::uint32_t> edited_;    // by index, while the reference shows
    bool comparing_ = false;
    int steps_ = 0;    // open beginStep pairs
    int gestures_ = 0; // open gestures of stepped parameters
    std::uint32_t seed_;
    std::string note_;
    std::uint32_t revision_ = 0;
    Receiver::State lastReceive_ = Receiver::State::Off;
};

} // namespace halyard::engine
