/*
 * Pins down how command-line words become an Arguments value, or an error text when they are
 * malformed. The tests are tables: each row holds the input and the expected result, and a loop
 * passes the input to parseArguments or parsePatch and compares. Three tests go through
 * parseArguments, covering accepted lines, refused lines, and the names, --to and --bank forms.
 * The last calls parsePatch directly to fix the numbering that the patch values in the other
 * tables rely on. No MIDI port or file is opened, so port and file names here are plain text.
 */
#include "Arguments.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace halyard::sysex {
namespace {

// Flattens the three area flags into one string, so a table row can state them in one column and a
// failed comparison prints readable text. The order is fixed, and "setup " and "system " keep
// their trailing space: setup alone gives "setup ", all three give "setup system patch", none
// gives "".
std::string areasText(const device::FetchAreas& areas) {
    return std::string(areas.setup ? "setup " : "") + (areas.system ? "system " : "") +
           (areas.patch ? "patch" : "");
}

TEST(SysExArguments, WellFormedCommandLines) {
    struct Case {
        const char* what;
        std::vector<std::string_view> words;
        Command command;
        const char* file;
        const char* port;
        // Without --in, receive takes the input name from --port, so "XT" appears in both columns;
        // send leaves it empty.
        const char* inPort;
        bool usb;
        const char* areas;
        // Zero-based number over temporary then user patches. It is 0 both for temp:1 and when no
        // patch is named, so only the areas column shows whether a patch is fetched.
        std::uint32_t patchSelection;
        double timeout;
    };
    // The receive rows show that the area options narrow the fetch: with none given all three
    // areas are set, while --patch user:512 alone drops setup and system. Its selection is 16
    // temporary patches + 512 - 1 = 527. Options may come before or after the file name.
    const Case cases[] = {
        {"help", {"--help"}, Command::Help, "", "", "", false, "", 0, 2.0},
        {"decode", {"decode", "a.syx"}, Command::Decode, "a.syx", "", "", false, "", 0, 2.0},
        {"ports", {"ports"}, Command::Ports, "", "", "", false, "", 0, 2.0},
        {"send on DIN",
         {"send", "a.syx", "--port", "XT"},
         Command::Send,
         "a.syx",
         "XT",
         "",
         false,
         "",
         0,
         2.0},
        {"send on USB, options first",
         {"send", "--usb", "--port", "XT", "a.syx"},
         Command::Send,
         "a.syx",
         "XT",
         "",
         true,
         "",
         0,
         2.0},
        {"receive: everything by default",
         {"receive", "--port", "XT", "-o", "b.syx"},
         Command::Receive,
         "b.syx",
         "XT",
         "XT",
         false,
         "setup system patch",
         0,
         2.0},
        {"receive a user patch only",
         {"receive", "--port", "XT", "--patch", "user:512", "-o", "b.syx"},
         Command::Receive,
         "b.syx",
         "XT",
         "XT",
         false,
         "patch",
         527,
         2.0},
        {"receive system and temp:16 from another input",
         {"receive", "--system", "--patch", "temp:16", "--port", "out", "--in", "in", "-o", "b",
          "--timeout", "0.5"},
         Command::Receive,
         "b",
         "out",
         "in",
         false,
         "system patch",
         15,
         0.5},
        {"receive the setup",
         {"receive", "--setup", "--port", "XT", "-o", "b"},
         Command::Receive,
         "b",
         "XT",
         "XT",
         false,
         "setup ",
         0,
         2.0},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure in this pass of the loop.
        SCOPED_TRACE(c.what);
        const ParsedArguments parsed = parseArguments(c.words);
        // Must be an ASSERT: the next line dereferences the optional, which is undefined when it
        // is empty. A failure ends the whole test, so later rows do not run.
        ASSERT_TRUE(parsed.arguments.has_value()) << parsed.error;
        const Arguments& a = *parsed.arguments;
        EXPECT_EQ(a.command, c.command);
        EXPECT_EQ(a.file, c.file);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.inPort, c.inPort);
        EXPECT_EQ(a.usb, c.usb);
        EXPECT_EQ(areasText(a.areas), c.areas);
        EXPECT_EQ(a.patchSelection, c.patchSelection);
        EXPECT_DOUBLE_EQ(a.timeoutSeconds, c.timeout);
    }
}

TEST(SysExArguments, MalformedCommandLinesSayWhy) {
    struct Case {
        // An empty list stands for the program started without arguments, as main drops argv[0]
        // before parsing.
        std::vector<std::string_view> words;
        const char* error;
    };
    // The texts are compared in full, so rewording a message in the parser means changing its row
    // here. The two --bank rows put the clashing option after and before --bank, since the
    // conflict must be found in either order.
    const Case cases[] = {
        {{}, "no command"},
        {{"encode", "a.syx"}, "unknown command \"encode\""},
        {{"decode"}, "decode reads one FILE.syx"},
        {{"decode", "a.syx", "b.syx"}, "decode reads one FILE.syx"},
        {{"decode", "a.syx", "--usb"}, "unknown option \"--usb\" for decode"},
        {{"ports", "x"}, "ports takes no file"},
        {{"send", "a.syx"}, "send needs --port NAME"},
        {{"send", "a.syx", "--port"}, "--port needs a value"},
        {{"send", "a.syx", "--port", "XT", "-o", "b"}, "unknown option \"-o\" for send"},
        {{"receive", "--port", "XT"}, "receive needs -o FILE.syx"},
        {{"receive", "-o", "b"}, "receive needs --port NAME"},
        {{"receive", "--port", "XT", "-o", "b", "c"}, "receive takes no file"},
        {{"receive", "--port", "XT", "-o", "b", "--patch", "user:513"},
         "--patch takes temp:1..16 or user:1..512, not \"user:513\""},
        {{"receive", "--port", "XT", "-o", "b", "--patch", "temp:1", "--patch", "temp:2"},
         "--patch names one patch"},
        {{"receive", "--port", "XT", "-o", "b", "--timeout", "0"},
         "--timeout takes seconds above 0, not \"0\""},
        {{"receive", "--port", "XT", "-o", "b", "--timeout", "2s"},
         "--timeout takes seconds above 0, not \"2s\""},
        {{"names"}, "names needs --port NAME"},
        {{"names", "--port", "XT", "list.txt"}, "names takes no file"},
        {{"names", "--port", "XT", "-o", "b"}, "unknown option \"-o\" for names"},
        {{"names", "--port", "XT", "--patch", "user:1"}, "unknown option \"--patch\" for names"},
        {{"send", "a.syx", "--port", "XT", "--to", "user:513"},
         "--to takes temp:1..16 or user:1..512, not \"user:513\""},
        {{"send", "a.syx", "--port", "XT", "--to"}, "--to needs a value"},
        {{"send", "a.syx", "--port", "XT", "--bank"}, "unknown option \"--bank\" for send"},
        {{"receive", "--port", "XT", "-o", "b", "--to", "temp:1"},
         "unknown option \"--to\" for receive"},
        {{"receive", "--bank", "--port", "XT", "-o", "b", "--patch", "user:1"},
         "--bank fetches the user patches alone: leave out --setup, --system and --patch"},
        {{"receive", "--system", "--bank", "--port", "XT", "-o", "b"},
         "--bank fetches the user patches alone: leave out --setup, --system and --patch"},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = parseArguments(c.words);
        // The expected text doubles as the label of the row, in place of a trace name.
        EXPECT_FALSE(parsed.arguments.has_value()) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(SysExArguments, TheLibrarysCommandLines) {
    struct Case {
        const char* what;
        std::vector<std::string_view> words;
        Command command;
        const char* inPort;
        bool usb;
        bool bank;
        // Empty when --to is absent. A plain number could not say that, because 0 already means
        // temp:1.
        std::optional<std::uint32_t> to;
        // Stays empty with --bank: the default of setup, system and patch applies to a receive
        // without --bank only.
        const char* areas;
    };
    // The targets use the same numbering as --patch: user:200 gives 16 + 200 - 1 = 215 and temp:2
    // gives 1.
    const Case cases[] = {
        {"names", {"names", "--port", "XT"}, Command::Names, "XT", false, false, {}, ""},
        {"names from another input on USB",
         {"names", "--usb", "--port", "out", "--in", "in", "--timeout", "5"},
         Command::Names,
         "in",
         true,
         false,
         {},
         ""},
        {"send to user:200",
         {"send", "a.syx", "--port", "XT", "--to", "user:200"},
         Command::Send,
         "",
         false,
         false,
         215,
         ""},
        {"send to temp:2",
         {"send", "a.syx", "--to", "temp:2", "--port", "XT"},
         Command::Send,
         "",
         false,
         false,
         1,
         ""},
        {"receive the bank",
         {"receive", "--bank", "--port", "XT", "-o", "bank.syx"},
         Command::Receive,
         "XT",
         false,
         true,
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedArguments parsed = parseArguments(c.words);
        ASSERT_TRUE(parsed.arguments.has_value()) << parsed.error;
        const Arguments& a = *parsed.arguments;
        EXPECT_EQ(a.command, c.command);
        EXPECT_EQ(a.inPort, c.inPort);
        EXPECT_EQ(a.usb, c.usb);
        EXPECT_EQ(a.bank, c.bank);
        EXPECT_EQ(a.to, c.to);
        EXPECT_EQ(areasText(a.areas), c.areas);
    }
}

TEST(SysExArguments, PatchNamesGiveThePatchSelectValue) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> selection;
    };
    // Covers both ends of each range and the values just outside. temp:1 to temp:16 map to 0 to
    // 15, and user:1 follows on at 16. The prefix is required and case-sensitive, and the number
    // must fill the rest of the text, so "user:1x" and "user:" are refused.
    const Case cases[] = {
        {"temp:1", 0},
        {"temp:16", 15},
        {"user:1", 16},
        {"user:512", 527},
        {"temp:0", std::nullopt},
        {"temp:17", std::nullopt},
        {"user:0", std::nullopt},
        {"user:", std::nullopt},
        {"user:1x", std::nullopt},
        {"User:1", std::nullopt},
        {"1", std::nullopt},
        {"user:-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Compares optionals, so a refused text must give an empty result and not 0, which is a
        // valid selection.
        EXPECT_EQ(parsePatch(c.text), c.selection);
    }
}

} // namespace
} // namespace halyard::sysex
