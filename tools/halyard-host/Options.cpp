/*
 * Turns the command-line words into one Options, or into a message saying what is wrong with them.
 * A single pass from left to right compares each word with the known options; an option that needs
 * an operand consumes the next word too, and a word that is no option becomes the module path. The
 * first mistake ends the pass, so a caller gets complete options or an error. What depends on
 * several words, the required module and the default report, is settled after the pass.
 */
#include "Options.h"

#include <cmath>
#include <limits>

namespace halyard::host {
namespace {

// Splits at the last '=', so a parameter name may itself hold one: "A=B=0.5" gives the target
// "A=B" and the value 0.5. An empty target is refused here, an empty value by parseNumber.
std::optional<Change> parseChange(std::string_view text, std::string& error) {
    const std::size_t split = text.rfind('=');
    if (split == std::string_view::npos || split == 0) {
        error = "--set wants TARGET=VALUE, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::string_view valueText = text.substr(split + 1);
    const std::optional<float> value = parseNumber<float>(valueText);
    // from_chars also reads "nan", and NaN makes both range comparisons false, so isfinite is what
    // stops it.
    if (!value || !std::isfinite(*value) || *value < 0.0F || *value > 1.0F) {
        error = "--set value '" + std::string(valueText) + "' is not a number from 0 to 1";
        return std::nullopt;
    }
    return Change{std::string(text.substr(0, split)), *value};
}

std::optional<Options> readOptions(std::span<const std::string_view> args, std::string& error) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        auto operand = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            // Moving i past the operand keeps the loop from reading it again as a word of its own.
            // It is taken as it stands, even with a leading dash.
            return args[++i];
        };
        // An empty answer means `error` is already set, by operand or here, so callers just
        // return. Both bounds are themselves accepted.
        auto count = [&](std::int32_t low, std::int32_t high) -> std::optional<std::int32_t> {
            const std::optional<std::string_view> text = operand();
            if (!text) {
                return std::nullopt;
            }
            const std::optional<std::int32_t> number = parseNumber<std::int32_t>(*text);
            if (!number || *number < low || *number > high) {
                error = std::string(arg) + " wants a whole number from " + std::to_string(low) +
                        " to " + std::to_string(high) + ", got '" + std::string(*text) + "'";
                return std::nullopt;
            }
            return number;
        };

        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--info") {
            options.info = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--set") {
            const std::optional<std::string_view> text = operand();
            const std::optional<Change> change = text ? parseChange(*text, error) : std::nullopt;
            if (!change) {
                return std::nullopt;
            }
            options.changes.push_back(*change);
        } else if (arg == "--blocks") {
            const std::optional<std::int32_t> n =
                count(0, std::numeric_limits<std::int32_t>::max());
            if (!n) {
                return std::nullopt;
            }
            options.blocks = *n;
        } else if (arg == "--frames") {
            const std::optional<std::int32_t> n = count(1, kMaxFrames);
            if (!n) {
                return std::nullopt;
            }
            options.frames = *n;
        } else if (arg == "--syx") {
            const std::optional<std::string_view> text = operand();
            if (!text) {
                return std::nullopt;
            }
            options.syxPath = std::string(*text);
        } else if (arg == "--editor") {
            options.editor = true;
        } else if (arg == "--seconds") {
            // Stored directly, because the option is itself optional: empty after this line means
            // the operand was bad, while empty at the end means --seconds was not given.
            options.seconds = count(0, 86400);
            if (!options.seconds) {
                return std::nullopt;
            }
        } else if (arg == "--no-idle") {
            options.idle = false;
        } else if (arg == "--destroy-parent-first") {
            options.destroyParentFirst = true;
        } else if (arg == "--parent-depth") {
            const std::optional<std::int32_t> depth = count(24, 32);
            if (!depth) {
                return std::nullopt;
            }
            // The range lets 28 through, so the two accepted depths are compared by value here.
            if (*depth != 24 && *depth != 32) {
                error = "--parent-depth wants 24 or 32";
                return std::nullopt;
            }
            options.parentDepth = *depth;
        } else if (arg == "--cycles") {
            const std::optional<std::int32_t> n = count(1, 10000);
            if (!n) {
                return std::nullopt;
            }
            options.cycles = *n;
        } else if (arg == "--hold") {
            options.hold = true;
        } else if (arg.starts_with("-")) {
            // The known options were tested above, so whatever else starts with a dash ends here.
            // A module file with such a name needs a path in front, such as ./-name.so.
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else if (options.modulePath.empty()) {
            options.modulePath = std::string(arg);
        } else {
            error = "more than one module given: " + std::string(arg);
            return std::nullopt;
        }
    }
    if (!options.help && options.modulePath.empty()) {
        error = "no module given";
        return std::nullopt;
    }
    // Settled last because --list, --set and --editor may stand anywhere among the words. --blocks
    // or --frames alone still leads to the info report.
    if (!options.list && options.changes.empty() && !options.editor) {
        options.info = true;
    }
    return options;
}

} // namespace

ParsedOptions parseOptions(std::span<const std::string_view> words) {
    ParsedOptions parsed;
    parsed.options = readOptions(words, parsed.error);
    return parsed;
}

} // namespace halyard::host
