#pragma once

#include "editor/EditorView.h"

#include <cstddef>
#include <limits>

namespace halyard::params {
class ParameterValueBits;
}

namespace halyard::editor {

class Painter;

// The list a choice with named values opens below its control (above it near the bottom):
// twelve of the parameter's integers at a time, the current one marked, the wheel scrolling
// three at a time. Rectangles are logical.
class PopupList {
public:
    static constexpr std::size_t kClosed = std::numeric_limits<std::size_t>::max();
    static constexpr int kItemHeight = 22;
    static constexpr int kItems = 12;

    [[nodiscard]] bool isOpen() const noexcept { return bits_ != nullptr; }
    // The parameter listed, or kClosed.
    [[nodiscard]] std::size_t parameter() const noexcept { return parameter_; }

    // Lists the integers of `bits` (parameter `parameter`) around `current`, at `anchor`.
    void open(std::size_t parameter, const params::ParameterValueBits& bits, const Rect& anchor,
              int current) noexcept;
    void close() noexcept;
    void scroll(int steps) noexcept;

    // The whole list; empty when closed.
    [[nodiscard]] Rect area() const noexcept;
    // The integer of the entry at height `y` of the area; false below the last entry.
    [[nodiscard]] bool valueAt(int y, int& value) const noexcept;
    // The entry of integer `value`; empty when it is not shown.
    [[nodiscard]] Rect itemArea(int value) const noexcept;

    void draw(const Painter& paint, int current) const noexcept;

private:
    std::size_t parameter_ = kClosed;
    const params::ParameterValueBits* bits_ = nullptr;
    Rect anchor_;
    int first_ = 0; // the first integer listed
};

} // namespace halyard::editor
