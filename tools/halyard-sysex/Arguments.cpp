/*
 * Turns the words of a command line into an Arguments value or an error text. The first word picks
 * the command, and the command decides which options the loop accepts. Patch names pass through
 * parsePatch(), which puts temporary and user patches into one run of indexes. Checks that depend
 * on the whole line, such as required options, defaults and conflicts, wait until the loop is
 * done.
 */
#include "Arguments.h"

#include "device/RolandVSynthXT.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace halyard::sysex {

namespace {

// The error messages below write these ranges out as 1..16 and 1..512, so they have to change with
// the constants.
constexpr std::uint32_t kTempPatches = device::RolandVSynthXT::kTempPatches;
constexpr std::uint32_t kUserPatches = device::RolandVSynthXT::kUserPatches;
constexpr double kLongestTimeout = 3600.0;

// Accepts only a text that is a number from end to end: "12x" fails on the end pointer, an empty
// text or "-1" on the error code, and a value beyond 32 bits as out of range.
std::optional<std::uint32_t> number(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> seconds(std::string_view text) {
    // from_chars for double needs g++ 11; the text is short and ASCII.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The isfinite() test is what stops "nan", since a NaN compares false with both limits. The
    // end pointer must reach the end of the copy, which rejects "5s".
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value) ||
        value <= 0.0 || value > kLongestTimeout) {
        return std::nullopt;
    }
    return value;
}

// Leaves the options empty; success is the reverse, options with an empty error.
ParsedArguments failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

} // namespace

// Maps the 1-based names to one 0-based index, user patches after the temporary ones: temp:1 is 0,
// temp:16 is 15, user:1 is 16 and user:512 is 527.
std::optional<std::uint32_t> parsePatch(std::string_view text) {
    const auto in = [&](std::string_view prefix, std::uint32_t count,
                        std::uint32_t first) -> std::optional<std::uint32_t> {
        if (!text.starts_with(prefix)) {
            return std::nullopt;
        }
        const std::optional<std::uint32_t> n = number(text.substr(prefix.size()));
        // Zero has to be refused before the subtraction below: user:0 would become 16 + 0 - 1 =
        // 15, which is temp:16, and temp:0 would wrap round to the largest 32-bit value.
        if (!n || *n < 1 || *n > count) {
            return std::nullopt;
        }
        return first + *n - 1;
    };
    // Tests that a value is present, not that it is non-zero, so index 0 for temp:1 counts as
    // found.
    if (auto temp = in("temp:", kTempPatches, 0)) {
        return temp;
    }
    return in("user:", kUserPatches, kTempPatches);
}

// Stops at the first error. Nothing from a partly read line is returned.
ParsedArguments parseArguments(std::span<const std::string_view> words) {
    Arguments a;
    if (words.empty()) {
        return failure("no command");
    }
    const std::string_view command = words.front();
    // Help is recognized only as the first word; after a command, the same word is an unknown
    // option.
    if (command == "--help" || command == "-h") {
        return {a, {}};
    }
    if (command == "decode") {
        a.command = Command::Decode;
    } else if (command == "ports") {
        a.command = Command::Ports;
    } else if (command == "send") {
        a.command = Command::Send;
    } else if (command == "receive") {
        a.command = Command::Receive;
    } else if (command == "names") {
        a.command = Command::Names;
    } else {
        return failure("unknown command \"" + std::string(command) + "\"");
    }

    // These gates decide which options a command knows. "names" listens, so it takes --in and
    // --timeout but not -o; "decode" and "ports" set none of them and take no options.
    const bool receives = a.command == Command::Receive;
    const bool listens = receives || a.command == Command::Names;
    const bool sends = a.command == Command::Send;
    const bool talks = sends || listens;
    bool patchGiven = false;
    std::vector<std::string_view> positional;
    for (std::size_t at = 1; at < words.size(); ++at) {
        const std::string_view word = words[at];
        // Moves the loop's own index forward, so the value is not read again as a word. The next
        // word is taken as it is, even with a leading dash: "--port --usb" names a port "--usb".
        const auto value = [&]() -> std::optional<std::string_view> {
            if (at + 1 >= words.size()) {
                return std::nullopt;
            }
            return words[++at];
        };
        if (talks && word == "--usb") {
            a.usb = true;
        } else if (receives && word == "--system") {
            a.areas.system = true;
        } else if (receives && word == "--setup") {
            a.areas.setup = true;
        } else if (receives && word == "--bank") {
            // The command is checked only here; the chain inside looks at the word alone, and its
            // last branch is --patch.
            a.bank = true;
        } else if ((talks && word == "--port") || (sends && word == "--to") ||
                   (listens && (word == "--in" || word == "--timeout")) ||
                   (receives && (word == "-o" || word == "--patch"))) {
            const std::optional<std::string_view> text = value();
            if (!text || text->empty()) {
                return failure(std::string(word) + " needs a value");
            }
            if (word == "--port") {
                a.port = *text;
            } else if (word == "--in") {
                a.inPort = *text;
            } else if (word == "-o") {
                a.file = *text;
            } else if (word == "--timeout") {
                const std::optional<double> timeout = seconds(*text);
                if (!timeout) {
                    return failure("--timeout takes seconds above 0, not \"" + std::string(*text) +
                                   "\"");
                }
                a.timeoutSeconds = *timeout;
            } else if (word == "--to") {
                a.to = parsePatch(*text);
                if (!a.to) {
                    return failure("--to takes temp:1..16 or user:1..512, not \"" +
                                   std::string(*text) + "\"");
                }
            } else {
                const std::optional<std::uint32_t> selection = parsePatch(*text);
                if (!selection) {
                    return failure("--patch takes temp:1..16 or user:1..512, not \"" +
                                   std::string(*text) + "\"");
                }
                // A second --patch is an error even when it names the same patch, whereas a
                // repeated --port or --to replaces the earlier value.
                if (patchGiven) {
                    return failure("--patch names one patch");
                }
                patchGiven = true;
                a.areas.patch = true;
                a.patchSelection = *selection;
            }
        } else if (word.starts_with("-")) {
            // Options that belong to another command end here too, as in "decode --usb". A file
            // whose name begins with a dash needs a path in front, such as "./-a.syx".
            return failure("unknown option \"" + std::string(word) + "\" for " +
                           std::string(command));
        } else {
            positional.push_back(word);
        }
    }

    // Only decode and send read a file given as a plain word; receive names its output with -o.
    const std::size_t files = a.command == Command::Decode || a.command == Command::Send ? 1 : 0;
    if (positional.size() != files) {
        return failure(std::string(command) +
                       (files == 1 ? " reads one FILE.syx" : " takes no file"));
    }
    if (files == 1) {
        a.file = positional.front();
    }
    if (talks && a.port.empty()) {
        return failure(std::string(command) + " needs --port NAME");
    }
    if (receives && a.file.empty()) {
        return failure("receive needs -o FILE.syx");
    }
    // Comes after the --port check, so the name copied here is not empty.
    if (listens && a.inPort.empty()) {
        a.inPort = a.port;
    }
    // Has to be worked out before the default below fills in the areas, so that it reflects only
    // what the user asked for.
    const bool areasGiven = a.areas.setup || a.areas.system || a.areas.patch;
    if (a.bank && areasGiven) {
        return failure("--bank fetches the user patches alone: leave out --setup, --system and "
                       "--patch");
    }
    if (receives && !a.bank && !areasGiven) {
        a.areas = device::kFetchAll; // setup, system and temp:1
    }
    return {a, {}};
}

} // namespace halyard::sysex
