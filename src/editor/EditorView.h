#pragma once

#include <cstdint>
#include <string_view>

namespace halyard::editor {

// A rectangle in buffer pixels; empty when its width or height is 0.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] bool empty() const noexcept { return width <= 0 || height <= 0; }
};

// Modifier bits of an input event.
inline constexpr unsigned kModShift = 1U << 0U;
inline constexpr unsigned kModControl = 1U << 1U;
inline constexpr unsigned kModAlt = 1U << 2U;

enum class Key : std::uint8_t {
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Enter,
    Escape,
    Backspace,
    Delete,
    Tab,
    // Letters of the shortcuts, given only while Control is held: a plain letter is text.
    F,
    Y,
    Z,
};

// What a platform window needs of the editor: a pixel buffer it only copies to the screen, and
// input in buffer pixels. The window owns no drawing and no state of its own.
//
// Threads: every call comes from the window's one thread (the editor thread).
class EditorView {
public:
    EditorView() = default;
    virtual ~EditorView() = default;
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;
    EditorView(EditorView&&) = delete;
    EditorView& operator=(EditorView&&) = delete;

    // Size of the buffer in pixels at the current scale.
    [[nodiscard]] virtual int width() const noexcept = 0;
    [[nodiscard]] virtual int height() const noexcept = 0;
    // width() * height() pixels, row after row, each 0x00RRGGBB.
    [[nodiscard]] virtual const std::uint32_t* pixels() const noexcept = 0;

    // Redraws what changed since the last call (values that moved by automation, by receiving
    // from the instrument or by input) and answers the changed area, empty when nothing did.
    // The window copies that area to the screen.
    virtual Rect update() noexcept = 0;
    // The size the user picked in the editor (100, 150 or 200 percent); the window follows it.
    [[nodiscard]] virtual int scalePercent() const noexcept = 0;

    virtual void mouseDown(int x, int y, unsigned modifiers, bool doubleClick) noexcept = 0;
    virtual void mouseMove(int x, int y, unsigned modifiers) noexcept = 0;
    virtual void mouseUp(int x, int y, unsigned modifiers) noexcept = 0;
    virtual void wheel(int x, int y, int steps, unsigned modifiers) noexcept = 0;
    virtual void key(Key key, unsigned modifiers) noexcept = 0;
    // Printable text typed (UTF-8, usually one character).
    virtual void text(std::string_view utf8) noexcept = 0;
};

} // namespace halyard::editor
