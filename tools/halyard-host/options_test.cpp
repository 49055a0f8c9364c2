/*
 * Checks parseOptions() with two tables of command lines. An accepted line is turned back into
 * text by summary() and compared as a whole, so a side effect on another printed option fails the
 * row too. A rejected line must give no options and an error that contains the row's fragment.
 * Each row carries a description that is traced, so a failure names the row it came from.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace halyard::host {
namespace {

// The options that differ from their defaults, as one line, so a case reads like the command.
std::string summary(const Options& o) {
    // The defaults come from Options itself, not from copies here. A new field has to be added to
    // this function, or no row will notice its value.
    const Options d;
    std::string s = "module=" + o.modulePath;
    // A switch that is on by default shows with '!' when turned off: --no-idle gives "!idle",
    // while --hold gives "hold".
    const auto flag = [&](bool value, bool byDefault, const char* word) {
        if (value != byDefault) {
            s += std::string(" ") + (value ? "" : "!") + word;
        }
    };
    // A value equal to the default prints nothing, so "--blocks 0" shows as "blocks=0", but giving
    // the default explicitly looks the same as leaving the option out.
    const auto number = [&](std::int32_t value, std::int32_t byDefault, const char* word) {
        if (value != byDefault) {
            s += std::string(" ") + word + "=" + std::to_string(value);
        }
    };
    flag(o.help, d.help, "help");
    flag(o.info, d.info, "info");
    flag(o.list, d.list, "list");
    // Changes print in stored order, which checks that the parser keeps the order given. The
    // brackets show where the text was split: "A=B: x=1" becomes "set[A=B: x]=1".
    for (const Change& change : o.changes) {
        // %g gives at most six significant digits, so any float fits in 32 bytes with room to
        // spare.
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(change.value));
        s += " set[" + change.target + "]=" + value;
    }
    number(o.blocks, d.blocks, "blocks");
    number(o.frames, d.frames, "frames");
    if (o.syxPath) {
        s += " syx=" + *o.syxPath;
    }
    flag(o.editor, d.editor, "editor");
    // Tests whether a time was given, not whether it is above zero, so "--seconds 0" stays
    // distinct from no --seconds at all.
    if (o.seconds) {
        s += " seconds=" + std::to_string(*o.seconds);
    }
    flag(o.idle, d.idle, "idle");
    flag(o.destroyParentFirst, d.destroyParentFirst, "destroy-parent-first");
    number(o.parentDepth, d.parentDepth, "depth");
    number(o.cycles, d.cycles, "cycles");
    flag(o.hold, d.hold, "hold");
    return s;
}

TEST(HostOptions, WellFormedCommandLines) {
    struct Case {
        const char* what;
        std::vector<std::string_view> words;
        const char* options;
    };
    // Several rows sit exactly on an accepted limit: 0 blocks, 1048576 frames, 10000 cycles, 86400
    // seconds. The first two rows show that the identity is chosen when neither --list nor --set
    // is given.
    const Case cases[] = {
        {"a module alone shows its identity", {"m.so"}, "module=m.so info"},
        {"help needs no module", {"--help"}, "module= help info"},
        {"list instead of the identity", {"m.so", "--list"}, "module=m.so list"},
        {"info and list together", {"--info", "m.so", "--list"}, "module=m.so info list"},
        {"changes in order, split at the last '='",
         {"m.so", "--set", "A=B: x=1", "--set", "7=0.25"},
         "module=m.so set[A=B: x]=1 set[7]=0.25"},
        {"a change of 0", {"m.so", "--set", "Pad X=0"}, "module=m.so set[Pad X]=0"},
        {"blocks, frames and a SysEx file",
         {"m.so", "--set", "1=1", "--blocks", "0", "--frames", "1048576", "--syx", "out.syx"},
         "module=m.so set[1]=1 blocks=0 frames=1048576 syx=out.syx"},
        {"the editor with all its options",
         {"m.so", "--editor", "--seconds", "0", "--no-idle", "--destroy-parent-first",
          "--parent-depth", "32", "--cycles", "10000", "--hold"},
         "module=m.so editor seconds=0 !idle destroy-parent-first depth=32 cycles=10000 hold"},
        {"the longest editor time",
         {"m.so", "--editor", "--seconds", "86400"},
         "module=m.so editor seconds=86400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedOptions parsed = parseOptions(c.words);
        // Must be an ASSERT, because the next check dereferences the optional. A failure here
        // leaves the whole test, so later rows do not run.
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        EXPECT_EQ(summary(*parsed.options), c.options);
        EXPECT_TRUE(parsed.error.empty());
    }
}

TEST(HostOptions, MalformedCommandLinesSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::vector<std::string_view> words;
        const char* error;
    };
    // The numeric rows lie just outside the limits: 1048577 frames, 86401 seconds, 0 frames, 0
    // cycles. "nan" has a row of its own because a NaN compares false with both ends of a range.
    const Case cases[] = {
        {"nothing", {}, "no module given"},
        {"two modules", {"a.so", "b.so"}, "more than one module given: b.so"},
        {"an unknown option", {"m.so", "--fast"}, "unknown option --fast"},
        {"an option without its value", {"m.so", "--blocks"}, "--blocks needs a value"},
        {"a change without '='", {"m.so", "--set", "Pad X"}, "--set wants TARGET=VALUE"},
        {"a change with an empty target", {"m.so", "--set", "=1"}, "--set wants TARGET=VALUE"},
        {"a value that is no number", {"m.so", "--set", "A=loud"}, "'loud' is not a number"},
        {"a value above 1", {"m.so", "--set", "A=1.5"}, "'1.5' is not a number from 0 to 1"},
        {"a value below 0", {"m.so", "--set", "A=-0.1"}, "from 0 to 1"},
        {"a value that is not finite", {"m.so", "--set", "A=nan"}, "from 0 to 1"},
        {"frames of 0", {"m.so", "--frames", "0"}, "--frames wants a whole number from 1"},
        {"frames past the largest block", {"m.so", "--frames", "1048577"}, "to 1048576"},
        {"negative blocks", {"m.so", "--blocks", "-1"}, "--blocks wants a whole number"},
        {"blocks with text after the number", {"m.so", "--blocks", "3x"}, "got '3x'"},
        {"seconds past a day", {"m.so", "--seconds", "86401"}, "--seconds wants"},
        {"a depth other than 24 or 32",
         {"m.so", "--parent-depth", "30"},
         "--parent-depth wants 24 or 32"},
        {"no cycles", {"m.so", "--cycles", "0"}, "--cycles wants a whole number from 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedOptions parsed = parseOptions(c.words);
        EXPECT_FALSE(parsed.options.has_value());
        // A fragment is enough, so the wording around it may change without breaking the row. The
        // full message is printed when the fragment is not found.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

} // namespace
} // namespace halyard::host
