/*
 * Draws into one row-major pixel vector, with clipping as the rule that keeps writes in bounds.
 * `setClip` cuts the clip to the buffer, so the primitives test against the clip alone: `fill` and
 * `blendRect` intersect with it, `blend` tests its pixel, and `frame`, `line` and `column` draw
 * through those. `resize` has to come before any drawing, since it creates the pixels and resets
 * the clip.
 */
#include "editor/Canvas.h"

#include <algorithm>
#include <cmath>

namespace halyard::editor {

// An empty rectangle adds nothing. Without these tests, one at the origin would stretch the result
// to the top left corner, and a union could not be gathered starting from an empty rectangle.
Rect unite(const Rect& a, const Rect& b) noexcept {
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

Rect intersect(const Rect& a, const Rect& b) noexcept {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that merely touch do not overlap: 0 to 10 and 10 to 20 give right = left = 10.
    if (right <= left || bottom <= top) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

// The right and bottom edges are outside, so adjacent rectangles never share a pixel.
bool contains(const Rect& r, int x, int y) noexcept {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

namespace {

// Needs alpha at most 255, or `inverse` would wrap around; `blend` handles larger values itself.
// Each channel is weighted separately and rounded down: 255 over 0 at alpha 128 gives 128.
std::uint32_t mix(std::uint32_t under, std::uint32_t over, unsigned alpha) noexcept {
    const unsigned inverse = 255U - alpha;
    const unsigned r =
        (((over >> 16U) & 0xFFU) * alpha + ((under >> 16U) & 0xFFU) * inverse) / 255U;
    const unsigned g = (((over >> 8U) & 0xFFU) * alpha + ((under >> 8U) & 0xFFU) * inverse) / 255U;
    const unsigned b = ((over & 0xFFU) * alpha + (under & 0xFFU) * inverse) / 255U;
    return (r << 16U) | (g << 8U) | b;
}

} // namespace

void Canvas::resize(int width, int height) {
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0U);
    pixels_.shrink_to_fit();
    width_ = width;
    height_ = height;
    // The old clip was cut to the old size and could reach outside a smaller buffer.
    resetClip();
}

std::uint32_t Canvas::at(int x, int y) const noexcept {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void Canvas::setClip(const Rect& clip) noexcept {
    clip_ = intersect(clip, {0, 0, width_, height_});
}

void Canvas::resetClip() noexcept {
    clip_ = {0, 0, width_, height_};
}

void Canvas::fill(const Rect& r, std::uint32_t color) noexcept {
    const Rect c = intersect(r, clip_);
    for (int y = c.y; y < c.y + c.height; ++y) {
        std::uint32_t* row = pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_ + c.x;
        std::fill(row, row + c.width, color);
    }
}

void Canvas::blend(int x, int y, std::uint32_t color, unsigned alpha) noexcept {
    if (alpha == 0 || !contains(clip_, x, y)) {
        return;
    }
    std::uint32_t& pixel = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                   static_cast<std::size_t>(x)];
    // Full coverage stores the colour as it is and keeps alpha above 255 away from `mix`.
    pixel = alpha >= 255U ? color : mix(pixel, color, alpha);
}

void Canvas::blendRect(const Rect& r, std::uint32_t color, unsigned alpha) noexcept {
    const Rect c = intersect(r, clip_);
    for (int y = c.y; y < c.y + c.height; ++y) {
        for (int x = c.x; x < c.x + c.width; ++x) {
            blend(x, y, color, alpha);
        }
    }
}

void Canvas::frame(const Rect& r, std::uint32_t color) noexcept {
    fill({r.x, r.y, r.width, 1}, color);
    fill({r.x, r.y + r.height - 1, r.width, 1}, color);
    fill({r.x, r.y, 1, r.height}, color);
    fill({r.x + r.width - 1, r.y, 1, r.height}, color);
}

void Canvas::line(float x0, float y0, float x1, float y1, float width,
                  std::uint32_t color) noexcept {
    const float half = width * 0.5F;
    // The box reaches one pixel beyond half the width, to leave room for the soft edge.
    const auto left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1.0F));
    const auto right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1.0F));
    const auto top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1.0F));
    const auto bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1.0F));
    const Rect box = intersect({left, top, right - left, bottom - top}, clip_);
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            // Distances are measured from the pixel's centre, hence the half.
            const float px = static_cast<float>(x) + 0.5F - x0;
            const float py = static_cast<float>(y) + 0.5F - y0;
            // `t` is the nearest point along the segment, 0 at the start and 1 at the end; the
            // clamp rounds off the ends. A segment without length keeps t = 0 and becomes a dot
            // instead of dividing by zero.
            float t = lengthSquared > 0.0F ? (px * dx + py * dy) / lengthSquared : 0.0F;
            t = std::clamp(t, 0.0F, 1.0F);
            const float ex = px - t * dx;
            const float ey = py - t * dy;
            const float distance = std::sqrt(ex * ex + ey * ey);
            // Coverage falls from 1 to 0 across one pixel around the edge. With width 2, a pixel
            // centre 1.0 away gets 1 + 0.5 - 1 = 0.5, which is alpha 128.
            const float coverage = std::clamp(half + 0.5F - distance, 0.0F, 1.0F);
            if (coverage > 0.0F) {
                blend(x, y, color, static_cast<unsigned>(coverage * 255.0F + 0.5F));
            }
        }
    }
}

void Canvas::column(int x, float y0, int y1, std::uint32_t color, unsigned alpha) noexcept {
    const auto top = static_cast<int>(std::floor(y0));
    // The part of the top pixel that lies below y0: y0 = 10.25 leaves 0.75, so alpha 200 becomes
    // 150 there.
    const float edge = 1.0F - (y0 - static_cast<float>(top));
    blend(x, top, color, static_cast<unsigned>(static_cast<float>(alpha) * edge));
    for (int y = top + 1; y < y1; ++y) {
        blend(x, y, color, alpha);
    }
}

} // namespace halyard::editor
