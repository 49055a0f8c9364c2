#pragma once

#include <cstddef>
#include <string_view>

namespace halyard::device {
class Layout;
}
namespace halyard::params {
class ParameterValue;
}

namespace halyard::editor {

class LibraryHost;
class WorkflowHost;

// What the editor needs of the effect: the parameters (names, displays, values), the structure
// they form, and the road of a change, which tells the host so that automation records it.
//
// Threads: called from the editor thread; values are read the way any host thread reads them.
class EditorHost {
public:
    EditorHost() = default;
    virtual ~EditorHost() = default;
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;
    EditorHost(EditorHost&&) = delete;
    EditorHost& operator=(EditorHost&&) = delete;

    [[nodiscard]] virtual std::size_t parameterCount() const noexcept = 0;
    // Names, labels, displays and ranges; the value is read through `value`.
    [[nodiscard]] virtual const params::ParameterValue&
    parameter(std::size_t index) const noexcept = 0;
    [[nodiscard]] virtual float value(std::size_t index) const noexcept = 0;
    // The blocks, zones, controls and groups of the parameters; it lives as long as the host.
    // Indices it names beyond parameterCount() are not there.
    [[nodiscard]] virtual const device::Layout& layout() const noexcept = 0;

    // A gesture: begin, any number of changes (each sets the parameter and tells the host), end.
    virtual void beginEdit(std::size_t index) noexcept = 0;
    virtual void performEdit(std::size_t index, float normalized) noexcept = 0;
    virtual void endEdit(std::size_t index) noexcept = 0;

    // Typed text into a normalized value; false when the text names no value (then nothing
    // changes). The default finds the value whose display text is the text, or the nearest
    // displayed number; an effect with a parser of its own answers with that instead.
    [[nodiscard]] virtual bool parseValue(std::size_t index, std::string_view text,
                                          float& normalized) const noexcept;

    // The librarian of the instrument's user patches and the patch files; null for an effect
    // without one (then the editor shows no Library).
    [[nodiscard]] virtual LibraryHost* library() noexcept { return nullptr; }
    // Undo and redo, Compare, Randomize and Init over the edits; null for an effect without
    // them (then the header shows none of them).
    [[nodiscard]] virtual WorkflowHost* workflow() noexcept { return nullptr; }
};

} // namespace halyard::editor
