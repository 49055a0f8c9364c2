#pragma once

#include "editor/EditorView.h"

#include <cstdint>
#include <vector>

namespace halyard::editor {

// Rect helpers shared by the drawing and the layout.
[[nodiscard]] Rect unite(const Rect& a, const Rect& b) noexcept;
[[nodiscard]] Rect intersect(const Rect& a, const Rect& b) noexcept;
[[nodiscard]] bool contains(const Rect& r, int x, int y) noexcept;

// A software pixel buffer (0x00RRGGBB) with the few primitives the editor draws with. Every
// primitive stays inside the clip rectangle, so a row redraw cannot spill into its neighbours.
// Only `resize` allocates.
class Canvas {
public:
    void resize(int width, int height);

    [[nodiscard]] int width() const noexcept { return width_; }
    [[nodiscard]] int height() const noexcept { return height_; }
    [[nodiscard]] const std::uint32_t* pixels() const noexcept { return pixels_.data(); }
    [[nodiscard]] std::uint32_t at(int x, int y) const noexcept;
    [[nodiscard]] std::size_t bytes() const noexcept { return pixels_.capacity() * 4U; }

    // Limits drawing to `clip` (within the buffer); `resetClip` allows the whole buffer again.
    void setClip(const Rect& clip) noexcept;
    void resetClip() noexcept;
    [[nodiscard]] const Rect& clip() const noexcept { return clip_; }

    void fill(const Rect& r, std::uint32_t color) noexcept;
    // Mixes `color` over the pixel with coverage alpha (0..255).
    void blend(int x, int y, std::uint32_t color, unsigned alpha) noexcept;
    void blendRect(const Rect& r, std::uint32_t color, unsigned alpha) noexcept;
    // One-pixel frame inside `r`.
    void frame(const Rect& r, std::uint32_t color) noexcept;
    // An anti-aliased segment of the given width: each pixel is covered by its distance to the
    // segment, so slopes and end points look smooth at every scale.
    void line(float x0, float y0, float x1, float y1, float width, std::uint32_t color) noexcept;
    // A vertical span from y0 (inclusive) to the bottom y1, with a soft top edge at y0.
    void column(int x, float y0, int y1, std::uint32_t color, unsigned alpha) noexcept;

private:
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    Rect clip_;
};

} // namespace halyard::editor
