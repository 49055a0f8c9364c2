/*
 * Presents a run of character parameters as one editable text, with the parameters themselves as
 * the only lasting copy of the name. Each reading goes through `current`, which turns the host's
 * normalized values into characters; drawing, change detection, the start of typing and the commit
 * all rest on it. Typed text stays apart in `typed_` until `finish(true)` writes back the
 * characters that differ.
 */
#include "editor/NameField.h"

#include "device/Layout.h"
#include "editor/Painter.h"
#include "editor/Theme.h"
#include "editor/ValueText.h"
#include "params/ParameterValueBits.h"

#include <algorithm>

namespace halyard::editor {

NameField::NameField(EditorHost& host, const device::TextGroup& group) : host_(host) {
    const std::size_t count = group.characters.size();
    // A refused group leaves `length_` at 0, so the loops below run zero times and `focus` does
    // nothing.
    if (count > 0 && count <= kMaxLength && group.characters.end <= host.parameterCount()) {
        first_ = group.characters.first;
        length_ = count;
        lowest_ = group.lowest;
        highest_ = group.highest;
    }
}

std::string_view NameField::current(std::array<char, kMaxLength + 1>& out) const noexcept {
    out.fill(0);
    for (std::size_t k = 0; k < length_; ++k) {
        const params::ParameterValueBits* bits = bitsOf(host_.parameter(first_ + k));
        const std::uint32_t code =
            bits == nullptr ? ' '
                            : bits->toInteger(std::clamp(host_.value(first_ + k), 0.0F, 1.0F));
        // A code outside the group's range shows as a space, as does a parameter without bits.
        out[k] = static_cast<char>(code >= lowest_ && code <= highest_ ? code : ' ');
    }
    return {out.data(), length_};
}

bool NameField::moved() const noexcept {
    std::array<char, kMaxLength + 1> now{};
    return current(now) != std::string_view(shown_.data(), length_);
}

void NameField::focus() noexcept {
    if (!available()) {
        return;
    }
    std::array<char, kMaxLength + 1> now{};
    std::string_view name = current(now);
    // For a name of spaces only, the search gives npos; npos + 1 wraps to 0 and the field starts
    // empty.
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    typed_.assign(name, false);
    focused_ = true;
}

void NameField::finish(bool apply) noexcept {
    if (!focused_) {
        return;
    }
    focused_ = false;
    if (!apply) {
        return;
    }
    std::array<char, kMaxLength + 1> now{};
    // `held` is a copy taken before the first edit, so the edits below cannot disturb the
    // comparison.
    const std::string_view held = current(now);
    const std::string_view typed = typed_.text();
    for (std::size_t k = 0; k < length_; ++k) {
        // With a length of 4, typing "AB" over "ABC " changes only the third parameter, to a
        // space.
        const char wanted = k < typed.size() ? typed[k] : ' ';
        if (wanted == held[k]) {
            continue;
        }
        const std::size_t index = first_ + k;
        if (const params::ParameterValueBits* bits = bitsOf(host_.parameter(index))) {
            host_.beginEdit(index);
            // Through unsigned char, a Latin-1 code above 127 stays positive where char is signed.
            host_.performEdit(index, normalizedOf(*bits, static_cast<unsigned char>(wanted)));
            host_.endEdit(index);
        }
    }
}

bool NameField::key(Key key) noexcept {
    switch (key) {
    case Key::Enter:
    case Key::Tab:
        finish(true);
        return true;
    case Key::Escape:
        finish(false);
        return true;
    case Key::Backspace:
        typed_.backspace();
        return true;
    default:
        return false;
    }
}

bool NameField::text(std::string_view utf8) noexcept {
    std::array<char, 16> latin{};
    const std::size_t count = typedLatin1(utf8, latin);
    std::array<char, 16> kept{};
    std::size_t keep = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const auto code = static_cast<unsigned char>(latin[k]);
        if (code >= lowest_ && code <= highest_) {
            kept[keep++] = latin[k];
        }
    }
    // All or nothing: with 15 of 16 characters typed, two more are both refused.
    if (keep == 0 || typed_.text().size() + keep > length_) {
        return false;
    }
    return typed_.insert({kept.data(), keep});
}

void NameField::draw(const Painter& paint, const Rect& logical) noexcept {
    const Rect field = paint.pixels(logical);
    paint.canvas().fill(field, kField);
    paint.canvas().frame(field, focused_ ? kAccent : kBoxLine);
    const Rect inner = {logical.x + 8, logical.y, logical.width - 16, logical.height};
    // Refreshed while typing too, because `moved` compares the parameters with this copy and not
    // with the typed text.
    current(shown_);
    if (focused_) {
        typed_.draw(paint, inner, true, 5);
    } else {
        paint.text(paint.fonts().regular, inner, std::string_view(shown_.data(), length_), kText);
    }
}

} // namespace halyard::editor
