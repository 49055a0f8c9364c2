#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace halyard::host {

inline constexpr std::int32_t kMaxFrames = 1 << 20;

// One --set: a parameter named by index or full name, and a normalized value.
struct Change {
    std::string target;
    float value;
};

// One command line of halyard-host, read but not yet acted on. Nothing here depends on the
// plug-in format the module speaks.
struct Options {
    std::string modulePath;
    bool info = false;
    bool list = false;
    bool help = false;
    std::vector<Change> changes;
    std::int32_t blocks = 1;
    std::int32_t frames = 512;
    std::optional<std::string> syxPath;
    bool editor = false;
    std::optional<std::int32_t> seconds;
    bool idle = true;
    bool destroyParentFirst = false;
    std::int32_t parentDepth = 24;
    std::int32_t cycles = 1;
    bool hold = false;
};

struct ParsedOptions {
    std::optional<Options> options; // set when the command line is well-formed
    std::string error;              // else what is wrong with it
};

// Reads the words after the program's name.
[[nodiscard]] ParsedOptions parseOptions(std::span<const std::string_view> words);

// The whole of `text` as a number of type `Number`; nothing for any other text.
template <typename Number> std::optional<Number> parseNumber(std::string_view text) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

} // namespace halyard::host
