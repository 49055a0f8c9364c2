/*
 * Draws the scene's basic widgets by turning logical rectangles into pixels and painting them with
 * fills, frames and glyphs. Within a widget the order matters: the fill comes first, then the
 * frame and the label, since later drawing covers earlier. Labels go through `text`, which takes
 * the logical rectangle and scales it itself, so callers must not pass it pixels.
 */
#include "editor/Painter.h"

#include "editor/Theme.h"

#include <algorithm>
#include <cmath>

namespace halyard::editor {

void Painter::text(const GlyphCache& font, const Rect& logical, std::string_view text,
                   std::uint32_t color, Align align) const noexcept {
    const Rect r = pixels(logical);
    // Limited to the box, so text that is too long starts at the left edge in every alignment: 140
    // pixels in a box of 100 give an offset of 0.
    const int width = std::min(font.measure(text), r.width);
    int x = r.x;
    if (align == Align::Center) {
        x = r.x + (r.width - width) / 2;
    } else if (align == Align::Right) {
        x = r.x + r.width - width;
    }
    // Centres ascent plus descent: height 24, ascent 12 and descent 4 put the baseline 16 down,
    // with 4 pixels free above and below.
    const int baseline = r.y + (r.height + font.ascent() - font.descent()) / 2;
    font.draw(canvas_, x, baseline, text, color, r.width);
}

void Painter::button(const Rect& logical, std::string_view label, bool on) const noexcept {
    const Rect r = pixels(logical);
    canvas_.fill(r, on ? kAccent : kBox);
    canvas_.frame(r, on ? kAccent : kBoxLine);
    text(fonts_.regular, logical, label, on ? kTextOn : kText, Align::Center);
}

void Painter::disabledButton(const Rect& logical, std::string_view label) const noexcept {
    const Rect r = pixels(logical);
    canvas_.frame(r, kTrack);
    text(fonts_.regular, logical, label, kHeading, Align::Center);
}

void Painter::dropDown(const Rect& logical, std::string_view shown) const noexcept {
    const Rect r = pixels(logical);
    canvas_.fill(r, kBox);
    canvas_.frame(r, kBoxLine);
    // The 28 is the left inset of 8 plus 20 kept free for the triangle.
    text(fonts_.regular, {logical.x + 8, logical.y, logical.width - 28, logical.height}, shown,
         kText);
    // A small downward triangle at the right end.
    const float cx = static_cast<float>(px(logical.x + logical.width - 12));
    const float cy = static_cast<float>(px(logical.y + logical.height / 2));
    const float s = static_cast<float>(percent_) / 100.0F;
    // One fill per pixel row, each narrower: at 100% the widths are 9, 7, 5, 3 and 1.
    for (int row = 0; row < static_cast<int>(5.0F * s); ++row) {
        const float half = 4.5F * s - static_cast<float>(row);
        const int y = static_cast<int>(cy - 2.0F * s) + row;
        canvas_.fill({static_cast<int>(cx - half), y, static_cast<int>(2.0F * half), 1}, kTextDim);
    }
}

void Painter::slider(const Rect& logical, float value, float origin) const noexcept {
    const Rect r = pixels(logical);
    const int trackHeight = std::max(px(6), 4);
    const Rect track = {r.x, r.y + (r.height - trackHeight) / 2, r.width, trackHeight};
    canvas_.fill(track, kTrack);
    const float position = std::clamp(value, 0.0F, 1.0F);
    const int from =
        track.x + static_cast<int>(std::lround(origin * static_cast<float>(track.width)));
    const int to =
        track.x + static_cast<int>(std::lround(position * static_cast<float>(track.width)));
    // The value may lie on either side of the origin: on a track 200 wide, value 0.25 with origin
    // 0.5 fills from 50 to 100.
    canvas_.fill({std::min(from, to), track.y, std::abs(to - from), track.height}, kAccent);
    const int knob = std::max(px(4), 3);
    const int knobHeight = std::max(px(14), 8);
    // Centred on the value but held inside the box, so at 0 and 1 the knob does not stick out.
    canvas_.fill({std::clamp(to - knob / 2, r.x, r.x + r.width - knob),
                  r.y + (r.height - knobHeight) / 2, knob, knobHeight},
                 kText);
}

} // namespace halyard::editor
