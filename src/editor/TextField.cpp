/*
 * Keeps an edited line as a string plus one flag that marks all of it as selected. Typing and
 * deleting happen only at the end of the text, so no cursor position is stored and the caret is
 * placed from the measured text width. Keyboard input reaches the field as 8-bit characters, which
 * typedLatin1 can produce from UTF-8.
 */
#include "editor/TextField.h"

#include "editor/Painter.h"
#include "editor/Theme.h"

#include <algorithm>
#include <cstdint>

namespace halyard::editor {

TextField::TextField(std::size_t capacity) : capacity_(capacity) {
    text_.reserve(capacity);
}

void TextField::assign(std::string_view text, bool select) noexcept {
    // A capacity of 8 keeps 7 characters, the same limit as in insert; the test for 0 stops the
    // unsigned subtraction from wrapping.
    text_.assign(text.substr(0, capacity_ > 0 ? std::min(text.size(), capacity_ - 1) : 0));
    selected_ = select;
}

void TextField::clear() noexcept {
    text_.clear();
    selected_ = false;
}

bool TextField::insert(std::string_view typed) noexcept {
    const std::size_t kept = selected_ ? 0 : text_.size();
    // Checked before the selection is dropped, so a refusal leaves text and selection as they
    // were.
    if (kept + typed.size() >= capacity_) {
        return false;
    }
    if (selected_) {
        text_.clear();
        selected_ = false;
    }
    text_.append(typed);
    return true;
}

bool TextField::backspace() noexcept {
    if (selected_) {
        clear();
        return true;
    }
    if (text_.empty()) {
        return false;
    }
    text_.pop_back();
    return true;
}

void TextField::draw(const Painter& paint, const Rect& inner, bool caret,
                     int caretInset) const noexcept {
    const GlyphCache& font = paint.fonts().regular;
    const Rect r = paint.pixels(inner);
    if (selected_) {
        paint.canvas().fill({r.x - 1, r.y + paint.px(3), std::min(font.measure(text_), r.width) + 2,
                             r.height - paint.px(6)},
                            kNavSelected);
    }
    paint.text(font, inner, text_, kText);
    if (caret) {
        // Text wider than the field leaves the caret at its right edge.
        const int x = r.x + std::min(font.measure(text_), r.width - 1) + 1;
        paint.canvas().fill({x, r.y + paint.px(caretInset), std::max(paint.px(1), 1),
                             r.height - paint.px(2 * caretInset)},
                            kText);
    }
}

std::size_t typedLatin1(std::string_view utf8, std::span<char> out) noexcept {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size() && count < out.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = lead;
        std::size_t length = 1;
        // For example 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
        if (lead >= 0xC0 && lead < 0xE0 && i + 1 < utf8.size()) {
            code = ((lead & 0x1FU) << 6U) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3FU);
            length = 2;
        } else if (lead >= 0x80) {
            // Longer sequences are skipped whole, a stray or cut-off byte alone; code 0 then fails
            // the range test below.
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 1;
            code = 0;
        }
        if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF)) {
            out[count++] = static_cast<char>(code);
        }
        i += length;
    }
    return count;
}

} // namespace halyard::editor
