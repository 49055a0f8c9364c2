#pragma once

#include "editor/Canvas.h"
#include "editor/Font.h"
#include "editor/Geometry.h"

#include <cstdint>
#include <string_view>

namespace halyard::editor {

// The three text sizes of the scene, rasterized for the current scale.
struct Fonts {
    GlyphCache small;
    GlyphCache regular;
    GlyphCache large;

    [[nodiscard]] std::size_t bytes() const noexcept {
        return small.bytes() + regular.bytes() + large.bytes();
    }
};

enum class Align : std::uint8_t { Left, Center, Right };

// The widgets the scene is made of, drawn into the canvas at one scale from rectangles in the
// coordinates of the 100% scene. A painter is made for each drawing and holds no state of its
// own; nothing it draws allocates.
class Painter {
public:
    Painter(Canvas& canvas, const Fonts& fonts, int percent) noexcept
        : canvas_(canvas), fonts_(fonts), percent_(percent) {}

    [[nodiscard]] Canvas& canvas() const noexcept { return canvas_; }
    [[nodiscard]] const Fonts& fonts() const noexcept { return fonts_; }
    [[nodiscard]] int percent() const noexcept { return percent_; }
    [[nodiscard]] int px(int logical) const noexcept { return scaled(logical, percent_); }
    [[nodiscard]] Rect pixels(const Rect& logical) const noexcept {
        return toPixels(logical, percent_);
    }

    // One line of text, vertically centred and cut with an ellipsis when it does not fit.
    void text(const GlyphCache& font, const Rect& logical, std::string_view text,
              std::uint32_t color, Align align = Align::Left) const noexcept;
    // A button, filled with the accent while `on`.
    void button(const Rect& logical, std::string_view label, bool on) const noexcept;
    // A button that does nothing now: no fill, its frame and label dimmed.
    void disabledButton(const Rect& logical, std::string_view label) const noexcept;
    // The closed box of a list of named values, with its small triangle.
    void dropDown(const Rect& logical, std::string_view text) const noexcept;
    // A slider at `value` (0..1), filled from `origin` (0..1: the position of a display's zero).
    void slider(const Rect& logical, float value, float origin) const noexcept;

private:
    Canvas& canvas_;
    const Fonts& fonts_;
    int percent_;
};

} // namespace halyard::editor
