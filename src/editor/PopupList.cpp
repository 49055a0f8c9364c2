/*
 * Shows a window of up to `kItems` consecutive integers of one parameter, starting at `first_`. A
 * non-null `bits_` is what makes the list open; `open` sets it with the anchor and the first
 * integer, and `close` clears it. Geometry is worked out from these on each call, so hit testing
 * and drawing agree without a stored layout.
 */
#include "editor/PopupList.h"

#include "editor/Painter.h"
#include "editor/Theme.h"
#include "editor/ValueText.h"
#include "params/ParameterValueBits.h"

#include <algorithm>
#include <array>

namespace halyard::editor {

// Keeps a pointer to `bits`, which must stay alive until `close` or the next `open`.
void PopupList::open(std::size_t parameter, const params::ParameterValueBits& bits,
                     const Rect& anchor, int current) noexcept {
    parameter_ = parameter;
    bits_ = &bits;
    anchor_ = anchor;
    const int lowest = static_cast<int>(bits.minimum());
    const int highest = static_cast<int>(bits.maximum());
    // Puts `current` near the middle, then keeps the window in range: for 0 to 127, 64 starts at
    // 58 and 127 starts at 116. The inner max covers ranges shorter than the window, which start
    // at their lowest integer.
    first_ = std::clamp(current - kItems / 2, lowest, std::max(highest - kItems + 1, lowest));
}

void PopupList::close() noexcept {
    parameter_ = kClosed;
    bits_ = nullptr;
}

void PopupList::scroll(int steps) noexcept {
    if (bits_ == nullptr) {
        return;
    }
    const int lowest = static_cast<int>(bits_->minimum());
    const int most = static_cast<int>(bits_->maximum()) - kItems + 1;
    // Positive steps move towards lower integers: one step from 58 gives 55.
    first_ = std::clamp(first_ - steps * 3, lowest, std::max(most, lowest));
}

Rect PopupList::area() const noexcept {
    if (bits_ == nullptr) {
        return {};
    }
    const int count = static_cast<int>(bits_->maximum() - bits_->minimum() + 1);
    const int shown = std::min(count, kItems);
    const int w = std::max(anchor_.width, 200);
    // The 4 is a margin of 2 above and below the entries, so twelve entries take 268.
    const int h = shown * kItemHeight + 4;
    int y = anchor_.y + anchor_.height + 2;
    if (y + h > kBaseHeight) {
        y = anchor_.y - h - 2;
    }
    return {anchor_.x, y, w, h};
}

bool PopupList::valueAt(int y, int& value) const noexcept {
    if (bits_ == nullptr) {
        return false;
    }
    // Only the height is tested, so the caller must already know the point is in the area.
    // Division truncates towards zero, so the top margin counts as the first entry. On a false
    // answer for an open list, `value` has still been written.
    value = first_ + (y - area().y - 2) / kItemHeight;
    return value <= static_cast<int>(bits_->maximum());
}

Rect PopupList::itemArea(int value) const noexcept {
    const Rect list = area();
    const int index = value - first_;
    if (list.empty() || index < 0 || index >= kItems) {
        return {};
    }
    return {list.x + 2, list.y + 2 + index * kItemHeight, list.width - 4, kItemHeight};
}

void PopupList::draw(const Painter& paint, int current) const noexcept {
    const Rect list = area();
    if (list.empty()) {
        return;
    }
    Canvas& canvas = paint.canvas();
    // The list lies over other parts of the view, and a clip left from drawing them would cut it.
    canvas.resetClip();
    const Rect r = paint.pixels(list);
    canvas.fill(r, kBox);
    canvas.frame(r, kAccent);
    std::array<char, 64> shown{};
    for (int i = 0; i < kItems; ++i) {
        const int value = first_ + i;
        if (value > static_cast<int>(bits_->maximum())) {
            break;
        }
        const Rect item = {list.x + 2, list.y + 2 + i * kItemHeight, list.width - 4, kItemHeight};
        if (value == current) {
            canvas.fill(paint.pixels(item), kNavSelected);
        }
        bits_->formatNormalized(shown.size(), shown.data(), normalizedOf(*bits_, value));
        paint.text(paint.fonts().regular, {item.x + 8, item.y, item.width - 16, item.height},
                   shown.data(), kText);
    }
    // Where the shown entries lie in a longer list.
    const int count = static_cast<int>(bits_->maximum() - bits_->minimum()) + 1;
    if (count > kItems) {
        const int track = list.height - 4;
        // For 128 entries the track is 264 and the thumb 24; at the last window, first 116, it
        // sits 240 down and ends flush with the track. The test above keeps the divisor positive.
        const int thumb = std::max(track * kItems / count, 12);
        const int first = first_ - static_cast<int>(bits_->minimum());
        const int y = list.y + 2 + (track - thumb) * first / (count - kItems);
        canvas.fill(paint.pixels({list.x + list.width - 6, y, 4, thumb}), kBoxLine);
    }
}

} // namespace halyard::editor
