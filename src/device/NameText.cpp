/*
 * Builds names in a fixed buffer without allocating. `expand` walks a pattern, passing literal
 * pieces to the text `append` and numbers to the padded one, and takes one value per placeholder.
 * Each write is checked against the capacity first, and any mismatch throws; pieces that `expand`
 * appended before the throw stay in the name.
 */
#include "device/NameText.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace halyard::device {

NameText& NameText::append(std::string_view text) {
    // The length never exceeds the capacity, so the subtraction cannot wrap, whereas adding the
    // sizes could.
    if (text.size() > kCapacity - length_) {
        throw std::logic_error("a name outgrows its capacity");
    }
    std::memcpy(text_.data() + length_, text.data(), text.size());
    length_ += text.size();
    return *this;
}

NameText& NameText::append(int number, int width) {
    char digits[16]; // an int takes at most 11 characters with its sign
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
    std::string_view shown(digits, static_cast<std::size_t>(written.ptr - digits));
    // The sign counts toward the width and the zeros follow it: "%03d" writes -5 as "-05".
    const auto wanted = static_cast<std::size_t>(width > 0 ? width : 0);
    // For -5 at width 3 the digits take 2 places, leaving 1 zero. A number wider than `width` gets
    // none and is not cut.
    const std::size_t zeros = wanted > shown.size() ? wanted - shown.size() : 0;
    // Checked before the sign is written, so a throw leaves the name as it was.
    if (zeros + shown.size() > kCapacity - length_) {
        throw std::logic_error("a name outgrows its capacity");
    }
    if (number < 0) {
        text_[length_++] = '-';
        shown.remove_prefix(1);
    }
    std::memset(text_.data() + length_, '0', zeros);
    length_ += zeros;
    return append(shown);
}

// The pattern "Env%d (%s)" with 1 and "Osc1 Pitch" gives "Env1 (Osc1 Pitch)".
NameText& NameText::expand(std::string_view pattern, std::initializer_list<NameValue> values) {
    const NameValue* next = values.begin();
    const auto take = [&]() -> const NameValue& {
        if (next == values.end()) {
            throw std::logic_error("a placeholder without its value");
        }
        return *next++;
    };
    for (std::size_t at = pattern.find('%'); at != std::string_view::npos; at = pattern.find('%')) {
        append(pattern.substr(0, at));
        pattern.remove_prefix(at + 1);
        int width = 0;
        if (!pattern.empty() && pattern.front() == '0') {
            pattern.remove_prefix(1);
            // The bound stops the width at three digits, so it cannot overflow; a fourth digit is
            // then read as the kind and throws.
            while (!pattern.empty() && pattern.front() >= '0' && pattern.front() <= '9' && width < 100) {
                width = width * 10 + (pattern.front() - '0');
                pattern.remove_prefix(1);
            }
        }
        // A '%' at the very end yields the null character, which no branch accepts.
        const char kind = pattern.empty() ? '\0' : pattern.front();
        pattern.remove_prefix(pattern.empty() ? 0 : 1);
        if (kind == '%' && width == 0) {
            append("%");
        } else if (kind == 'd') {
            const NameValue& value = take();
            if (value.isText()) {
                throw std::logic_error("a text for a number's placeholder");
            }
            append(value.number(), width);
        } else if (kind == 's' && width == 0) {
            const NameValue& value = take();
            if (!value.isText()) {
                throw std::logic_error("a number for a text's placeholder");
            }
            append(value.text());
        } else {
            throw std::logic_error("a placeholder names cannot hold");
        }
    }
    append(pattern);
    if (next != values.end()) {
        throw std::logic_error("a value without its placeholder");
    }
    return *this;
}

} // namespace halyard::device
