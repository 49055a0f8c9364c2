/*
 * Turns text into numbers and compares names without ASCII case. Both number readers parse into a
 * local and store it only once the whole text has been consumed, so a refused text leaves the
 * caller's value alone. The character helpers compare plain ASCII ranges, so the C locale has no
 * influence on the result.
 */
#include "params/TextRead.h"

#include <charconv>

namespace halyard::params {

namespace {

bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

char lowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string_view trimmed(std::string_view text) noexcept {
    constexpr std::string_view kBlank = " \t";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

bool readDecimal(std::string_view text, double& value) noexcept {
    bool negative = false;
    // from_chars accepts no '+', so either sign comes off here; a second one, as in "--3", then
    // fails the digit loop.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and exponents; only plain digits with one point
    // get this far.
    std::size_t digits = 0;
    std::size_t points = 0;
    for (const char c : text) {
        if (isDigit(c)) {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    // Refuses "", "-", "." and "1.2.3", while ".5" and "3." each have a digit and pass.
    if (digits == 0 || points > 1) {
        return false;
    }
    double magnitude = 0.0;
    const char* end = text.data() + text.size();
    const auto [next, error] =
        std::from_chars(text.data(), end, magnitude, std::chars_format::fixed);
    if (error != std::errc{} || next != end) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

bool readHex(std::string_view text, std::uint64_t& value) noexcept {
    // A bare "0x" is too short to lose its prefix, so parsing stops at the 'x' and it is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // from_chars takes neither a sign nor a prefix, so the digits are all it reads.
    std::uint64_t read = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, read, 16);
    // More than 64 bits of digits come back as an error, not as a wrapped value.
    if (text.empty() || error != std::errc{} || next != end) {
        return false;
    }
    value = read;
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace halyard::params
