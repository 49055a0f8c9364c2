#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halyard::platform {

// Which MIDI ports Halyard opens itself. An empty name means none is configured.
struct MidiSettings {
    std::string output;
    std::string input;

    bool operator==(const MidiSettings&) const = default;
};

// Reads the text of a settings file over `settings`: `key = value` lines (`midi-output`,
// `midi-input`), whitespace around both trimmed, '#' starting a comment line, blank lines and
// unknown keys ignored, a line without '=' ignored, the last of repeated keys winning. A byte
// order mark and Windows line ends are accepted, since the file may come from a Windows editor.
// Pure: no file or environment access.
void parseSettings(std::string_view text, MidiSettings& settings);

// The environment variables HALYARD_MIDI_OUTPUT and HALYARD_MIDI_INPUT override the file; one
// that is unset or empty leaves the file's value.
void applyOverrides(const char* output, const char* input, MidiSettings& settings);

// Where the settings file lives, from the environment's values (null when unset):
// `$XDG_CONFIG_HOME/halyard/halyard.conf`, or `$HOME/.config/halyard/halyard.conf` when
// XDG_CONFIG_HOME is unset, empty or relative (such a value is to be ignored); nothing without
// either. On Windows `%APPDATA%\Halyard\halyard.conf`.
std::optional<std::string> settingsPathFrom(const char* xdgConfigHome, const char* home);
std::optional<std::string> windowsSettingsPathFrom(const char* appData);

// Where Halyard keeps its data (the librarian's names and patch files), from the environment's
// values (null when unset): `$XDG_DATA_HOME/halyard`, or `$HOME/.local/share/halyard` when
// XDG_DATA_HOME is unset, empty or relative; nothing without either. On Windows
// `%APPDATA%\Halyard`, the folder of the settings file.
std::optional<std::string> dataFolderFrom(const char* xdgDataHome, const char* home);
std::optional<std::string> windowsDataFolderFrom(const char* appData);
// [any thread] This user's data folder, from the environment; nothing when it names none.
std::optional<std::string> userDataFolder() noexcept;

// [any thread] The settings of this user: the file when it can be read, then the environment.
// Never throws; a missing or unreadable file gives empty names.
MidiSettings loadSettings() noexcept;

} // namespace halyard::platform
