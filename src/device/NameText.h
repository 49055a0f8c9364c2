#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace halyard::device {

// A value for one placeholder of a table text: a number for "%d" and "%0Nd", a text for "%s".
// Implicit, so that a call lists its values as plainly as a format's arguments.
class NameValue {
public:
    NameValue(int number) noexcept : number_(number) {}
    NameValue(std::string_view text) noexcept : text_(text), isText_(true) {}
    NameValue(const char* text) noexcept : NameValue(std::string_view(text)) {}

    [[nodiscard]] bool isText() const noexcept { return isText_; }
    [[nodiscard]] int number() const noexcept { return number_; }
    [[nodiscard]] std::string_view text() const noexcept { return text_; }

private:
    std::string_view text_;
    int number_ = 0;
    bool isText_ = false;
};

// A name put together from the texts of the tables while the device is built: a prefix, then a
// row's text with its placeholders filled in order ("%d", "%0Nd" padded with zeros to N places,
// "%s", and "%%" for the sign itself), written exactly as the C library's formatter writes them.
// The device builds thousands of names and the catalogue as many value names: the formatter's
// cost was most of the effect's construction.
//
// The tables are fixed and every test builds them, so a name that would outgrow the capacity, a
// placeholder of another kind, or a placeholder without its value (or a value without its
// placeholder) throws std::logic_error rather than yield a cut or a wrong name.
class NameText {
public:
    static constexpr std::size_t kCapacity = 128;

    NameText() = default;
    explicit NameText(std::string_view text) { append(text); }

    // Appends `text` as it stands: a '%' in it is an ordinary character.
    NameText& append(std::string_view text);
    // Appends `number` in decimal, padded with zeros to `width` places like "%0Nd".
    NameText& append(int number, int width = 0);
    // Appends `pattern` with its placeholders filled from `values`, in order.
    NameText& expand(std::string_view pattern, std::initializer_list<NameValue> values);

    [[nodiscard]] std::string_view view() const noexcept { return {text_.data(), length_}; }
    [[nodiscard]] std::size_t size() const noexcept { return length_; }
    // Cuts the name back to its first `length` characters (a shared prefix for the next name).
    void truncate(std::size_t length) noexcept { length_ = length < length_ ? length : length_; }

private:
    std::array<char, kCapacity> text_{};
    std::size_t length_ = 0;
};

} // namespace halyard::device
