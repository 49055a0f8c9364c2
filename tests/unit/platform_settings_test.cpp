/*
 * Checks how the MIDI port names are settled, first in pieces and then as a whole. The pieces are
 * pure functions fed from tables: text is parsed into a settings record, override values are laid
 * over it, and file paths are built from the folder values passed in. The last test, built only
 * off Windows, runs the real load against a temporary config folder and real environment
 * variables, which a scoped helper puts back afterwards.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace halyard::platform {
namespace {

TEST(SettingsTest, ParsesKeyValueLines) {
    struct Case {
        const char* what;
        std::string text;
        MidiSettings expected;
    };
    // Each case starts from empty names, so an empty expected field means that no line set it.
    // Keys are matched by exact case: "MIDI-OUTPUT = x" leaves the output empty. Only the first
    // '=' splits a line, which is why "a=b" survives as a value.
    const Case cases[] = {
        {"both keys",
         "midi-output = V-Synth XT\nmidi-input = V-Synth XT In\n",
         {"V-Synth XT", "V-Synth XT In"}},
        {"whitespace trimmed, inner spaces kept",
         "  midi-output\t=   UM-ONE MIDI 1  \t\n",
         {"UM-ONE MIDI 1", ""}},
        {"comments and blank lines",
         "# midi-output = commented\n\n   \n  # also\nmidi-input=In",
         {"", "In"}},
        {"a '#' inside a value is part of it", "midi-output = Port #2", {"Port #2", ""}},
        {"unknown keys and lines without '=' ignored",
         "colour = blue\nmidi-output\nMIDI-OUTPUT = x\nmidi-input = In",
         {"", "In"}},
        {"the last of repeated keys wins", "midi-output = A\nmidi-output = B", {"B", ""}},
        {"an empty value clears", "midi-output = A\nmidi-output =", {"", ""}},
        {"a value may hold '='", "midi-output = a=b", {"a=b", ""}},
        {"Windows line ends and a byte order mark",
         "\xEF\xBB\xBFmidi-output = Out\r\nmidi-input = In\r\n",
         {"Out", "In"}},
        {"last line without a line end", "midi-input = In", {"", "In"}},
        {"empty text", "", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case matters because parsing writes into the record it is given; a
        // shared one would carry names from one case to the next.
        MidiSettings settings;
        parseSettings(c.text, settings);
        EXPECT_EQ(settings.output, c.expected.output);
        EXPECT_EQ(settings.input, c.expected.input);
    }
}

TEST(SettingsTest, EnvironmentOverridesTheFileWhenSet) {
    struct Case {
        const char* what;
        const char* output;
        const char* input;
        MidiSettings expected;
    };
    const Case cases[] = {
        {"both set", "Env Out", "Env In", {"Env Out", "Env In"}},
        {"unset keeps the file", nullptr, nullptr, {"File Out", "File In"}},
        {"empty keeps the file", "", "", {"File Out", "File In"}},
        {"one set", nullptr, "Env In", {"File Out", "Env In"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is filled as if the file had been read already, so a name that survives shows
        // that its override was skipped. Null and "" both count as not set, and the two names are
        // decided separately.
        MidiSettings settings{"File Out", "File In"};
        applyOverrides(c.output, c.input, settings);
        EXPECT_EQ(settings, c.expected);
    }
}

TEST(SettingsTest, FilePathFollowsTheConfigHomeOrTheHomeFolder) {
    // The same XDG rule places the settings file (config home) and the data folder (data home).
    struct Case {
        const char* what;
        const char* xdgHome;
        const char* home;
        std::optional<std::string> settings;
        std::optional<std::string> data;
    };
    // A config home that is null, empty or not absolute falls back to the home folder. With "cfg"
    // and "/home/u" the settings path becomes "/home/u/.config/halyard/halyard.conf". With neither
    // value there is no path at all, not a relative one.
    const Case cases[] = {
        {"XDG home", "/xdg", "/home/u", "/xdg/halyard/halyard.conf", "/xdg/halyard"},
        {"unset XDG home", nullptr, "/home/u", "/home/u/.config/halyard/halyard.conf",
         "/home/u/.local/share/halyard"},
        {"empty XDG home", "", "/home/u", "/home/u/.config/halyard/halyard.conf",
         "/home/u/.local/share/halyard"},
        {"relative XDG home is ignored", "cfg", "/home/u", "/home/u/.config/halyard/halyard.conf",
         "/home/u/.local/share/halyard"},
        {"neither", nullptr, nullptr, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(settingsPathFrom(c.xdgHome, c.home), c.settings);
        EXPECT_EQ(dataFolderFrom(c.xdgHome, c.home), c.data);
    }
    EXPECT_EQ(windowsSettingsPathFrom("C:\\Users\\u\\AppData\\Roaming"),
              "C:\\Users\\u\\AppData\\Roaming\\Halyard\\halyard.conf");
    EXPECT_EQ(windowsDataFolderFrom("C:\\Users\\u\\AppData\\Roaming"),
              "C:\\Users\\u\\AppData\\Roaming\\Halyard");
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the loop's list type undeducible.
    for (const char* none : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(windowsSettingsPathFrom(none), std::nullopt);
        EXPECT_EQ(windowsDataFolderFrom(none), std::nullopt);
    }
}

#if !defined(_WIN32)
// Sets an environment variable for one test, restoring the previous value afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // The old value is copied into a string because the pointer from getenv may no longer
            // be valid once the variable is changed below.
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // An empty optional means the variable did not exist before, so it is removed again;
        // setting it to "" would leave a different environment behind.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy or a move would run the restoring destructor twice for one change, so all four
    // operations are deleted.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ScopedEnvironment(ScopedEnvironment&&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment&&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object. The string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

// The file in the config home, then the environment over it; no file gives empty names.
TEST(SettingsTest, LoadsTheUsersFileAndTheEnvironment) {
    // The process ID in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("halyard-settings-" + std::to_string(getpid()));
    // Only the folder is made here, so the first load finds no file in it.
    std::filesystem::create_directories(home / "halyard");
    const ScopedEnvironment config("XDG_CONFIG_HOME", home.c_str());
    // Cleared so that a value in the developer's own environment cannot hide the output name read
    // from the file.
    const ScopedEnvironment noOutput("HALYARD_MIDI_OUTPUT", nullptr);
    const ScopedEnvironment input("HALYARD_MIDI_INPUT", "Env In");

    EXPECT_EQ(loadSettings(), (MidiSettings{"", "Env In"})) << "no file yet";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the next load reads it.
    std::ofstream(home / "halyard" / "halyard.conf")
        << "midi-output = File Out\nmidi-input = File In\n";
    EXPECT_EQ(loadSettings(), (MidiSettings{"File Out", "Env In"}));
    std::filesystem::remove_all(home);
}
#endif

} // namespace
} // namespace halyard::platform
