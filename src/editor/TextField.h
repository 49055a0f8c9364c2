#pragma once

#include "editor/EditorView.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace halyard::editor {

class Painter;

// One line of typed text in the 8-bit character set the parameters use: the search field, the
// value being typed into a row, and any other field that takes text. It may hold the whole text
// selected, so that the next key replaces it. Memory is taken once, when it is made; typing
// allocates nothing.
class TextField {
public:
    // Holds up to `capacity` - 1 characters.
    explicit TextField(std::size_t capacity);

    [[nodiscard]] std::string_view text() const noexcept { return text_; }
    [[nodiscard]] bool empty() const noexcept { return text_.empty(); }
    [[nodiscard]] bool selected() const noexcept { return selected_; }
    [[nodiscard]] std::size_t bytes() const noexcept { return text_.capacity(); }

    // Replaces the text (cut to the capacity); `select` selects all of it.
    void assign(std::string_view text, bool select) noexcept;
    void clear() noexcept;
    // Adds typed characters at the end, replacing a selected text. False, and nothing changes,
    // when they do not fit.
    bool insert(std::string_view typed) noexcept;
    // Removes the selected text, or else the last character; false when there was nothing.
    bool backspace() noexcept;

    // Draws the text into `inner` (logical), the selection behind it and, with `caret`, the caret
    // after it, `caretInset` logical pixels shorter than the field at each end.
    void draw(const Painter& paint, const Rect& inner, bool caret, int caretInset) const noexcept;

private:
    std::string text_;
    std::size_t capacity_; // the string may reserve more than asked
    bool selected_ = false;
};

// Typed UTF-8 as the parameters' 8-bit text: Latin-1 characters are kept, others dropped.
// Answers the characters written to `out` (at most its size).
std::size_t typedLatin1(std::string_view utf8, std::span<char> out) noexcept;

} // namespace halyard::editor
