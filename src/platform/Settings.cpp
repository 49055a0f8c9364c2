#include "platform/Settings.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>

#if defined(_WIN32)
#include "platform/WideText.h"
#endif

namespace halyard::platform {

namespace {

constexpr std::string_view kWhitespace = " \t\r\n\f\v";

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// An environment variable as UTF-8 (port names are UTF-8 on every system); empty when unset.
// Windows keeps the environment in UTF-16, and its narrow getenv would lose what the ANSI code
// page cannot spell.
std::string environment(const char* name) {
#if defined(_WIN32)
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    return utf8FromWide(_wgetenv(wideName.c_str()));
#else
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
#endif
}

const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

void parseSettings(std::string_view text, MidiSettings& settings) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if (key == "midi-output") {
            settings.output = value;
        } else if (key == "midi-input") {
            settings.input = value;
        }
    }
}

void applyOverrides(const char* output, const char* input, MidiSettings& settings) {
    if (isSet(output)) {
        settings.output = output;
    }
    if (isSet(input)) {
        settings.input = input;
    }
}

namespace {

// `rest` below the XDG base folder `xdg` when it is absolute, else below `fallback` of the home
// folder.
std::optional<std::string> xdgPath(const char* xdg, const char* home, const char* fallback,
                                   const char* rest) {
    if (isSet(xdg) && *xdg == '/') {
        return std::string(xdg) + rest;
    }
    if (isSet(home)) {
        return std::string(home) + fallback + rest;
    }
    return std::nullopt;
}

std::optional<std::string> below(const char* folder, const char* rest) {
    return isSet(folder) ? std::optional<std::string>(std::string(folder) + rest) : std::nullopt;
}

} // namespace

std::optional<std::string> settingsPathFrom(const char* xdgConfigHome, const char* home) {
    return xdgPath(xdgConfigHome, home, "/.config", "/halyard/halyard.conf");
}

std::optional<std::string> windowsSettingsPathFrom(const char* appData) {
    return below(appData, "\\Halyard\\halyard.conf");
}

std::optional<std::string> dataFolderFrom(const char* xdgDataHome, const char* home) {
    return xdgPath(xdgDataHome, home, "/.local/share", "/halyard");
}

std::optional<std::string> windowsDataFolderFrom(const char* appData) {
    return below(appData, "\\Halyard");
}

std::optional<std::string> userDataFolder() noexcept {
    try {
#if defined(_WIN32)
        return windowsDataFolderFrom(orNull(environment("APPDATA")));
#else
        return dataFolderFrom(orNull(environment("XDG_DATA_HOME")), orNull(environment("HOME")));
#endif
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Reads a settings file of at most 64 KiB. C's stdio rather than C++ streams: a stream pulls the
// library's locale machinery into the statically linked Windows module, about a megabyte.
bool readSmallFile(const std::string& path, std::string& text) {
    constexpr std::size_t kLimit = 64 * 1024;
#if defined(_WIN32)
    // The path is UTF-8; on Windows only a wide path reaches every folder name.
    std::FILE* file = _wfopen(wideFromUtf8(path).c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        return false;
    }
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0 && text.size() < kLimit) {
        text.append(chunk.data(), got);
    }
    std::fclose(file);
    return true;
}

} // namespace

MidiSettings loadSettings() noexcept {
    MidiSettings settings;
    try {
#if defined(_WIN32)
        const std::optional<std::string> path =
            windowsSettingsPathFrom(orNull(environment("APPDATA")));
#else
        const std::optional<std::string> path =
            settingsPathFrom(orNull(environment("XDG_CONFIG_HOME")), orNull(environment("HOME")));
#endif
        if (path) {
            std::string text;
            if (readSmallFile(*path, text)) {
                parseSettings(text, settings);
            }
        }
        applyOverrides(orNull(environment("HALYARD_MIDI_OUTPUT")),
                       orNull(environment("HALYARD_MIDI_INPUT")), settings);
    } catch (const std::exception&) {
        // Out of memory while reading: what was read so far stands.
    }
    return settings;
}

} // namespace halyard::platform
