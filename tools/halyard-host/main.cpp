// halyard-host: a small command-line VST 2.4 host. It loads any module through its entry point
// and speaks to it only through the AEffect record, so what it shows is what a host sees:
// identity, parameters, and every MIDI event the plug-in emits while it processes audio.
#include "HostWindow.h"
#include "Module.h"

#include "vst/VstAbi.h"

#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard::host {
namespace {

using namespace vst;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr float kSampleRate = 44100.0F;
constexpr std::int32_t kMaxFrames = 1 << 20;
// Text buffers well above the sizes the interface promises, so a plug-in that writes past its
// limit shows up as a long text instead of a broken host.
constexpr std::size_t kTextBuffer = 256;

constexpr const char* kUsage = R"(Usage: halyard-host MODULE [options]

Loads the VST 2.4 module MODULE (a shared object exporting VSTPluginMain), opens one
instance at 44100 Hz and reports what a host sees.

Options:
  --info                  Print the identity: names, version, unique id, parameter and
                          channel counts, flags, category and MIDI capabilities. This is the
                          default when neither --list nor --set is given.
  --list                  List every parameter: index, name, value text, label and normalized
                          value, tab-separated. Runs after all --set changes.
  --set TARGET=VALUE      Set one parameter. TARGET is an index (decimal digits) or the exact
                          full name; names may contain spaces, ':' and '=', so the text is split
                          at the last '='. VALUE is a normalized value from 0 to 1. May be given
                          many times; changes are applied in order, and after each one the host
                          runs the audio blocks of --blocks and prints the events they carry.
  --blocks N              Audio blocks run after each change (default 1; 0 runs none).
  --frames F              Frames per block, 1 to 1048576 (default 512). The audio is silence.
  --syx FILE              Write the bytes of every system-exclusive event, concatenated, to FILE.
  --editor                Open the plug-in's editor in a top-level window on the X display
                          (after --set changes and --list) and keep it open until the host is
                          stopped (SIGTERM or SIGINT close it first) or for --seconds.
  --seconds N             How long each editor stays open, 0 to 86400 seconds.
  --no-idle               Never call effEditIdle (by default it is called every 50 ms).
  --destroy-parent-first  Destroy the top-level window before effEditClose, as some hosts do.
  --parent-depth D        Colour depth of the top-level window: 24 (default) or 32 (ARGB).
  --cycles N              Open and close the editor N times (1 to 10000, default 1).
  --hold                  After the last editor closed, keep running until stopped.
  -h, --help              Show this text.

Events are printed as they arrive, one line each:
  block B delta D: F0 41 10 ... F7
where B counts the blocks run after the change and D is the event's frame within the block.
Events that arrive outside a block name the call instead (open, resume, setParameter,
close).

The host's notifications from the plug-in print as they arrive (from any thread), one line each:
  begin edit I | automate I V | end edit I
and the editor's course as "editor open 0xWINDOW WxH", "parent destroyed",
"editor closed C: files F heap H" (cycle C, open files and heap bytes of the host after it),
"cycles done".

Exit status: 0 on success; 1 when the module cannot be loaded or run, or a TARGET names no
parameter; 2 when the command line is malformed.
)";

struct Change {
    std::string target;
    float value;
};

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

// ---- command line ---------------------------------------------------------------------------

template <typename Number> std::optional<Number> parseNumber(std::string_view text) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

std::optional<Change> parseChange(std::string_view text, std::string& error) {
    const std::size_t split = text.rfind('=');
    if (split == std::string_view::npos || split == 0) {
        error = "--set wants TARGET=VALUE, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::string_view valueText = text.substr(split + 1);
    const std::optional<float> value = parseNumber<float>(valueText);
    if (!value || !std::isfinite(*value) || *value < 0.0F || *value > 1.0F) {
        error = "--set value '" + std::string(valueText) + "' is not a number from 0 to 1";
        return std::nullopt;
    }
    return Change{std::string(text.substr(0, split)), *value};
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options options;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        auto operand = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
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
    if (!options.list && options.changes.empty() && !options.editor) {
        options.info = true;
    }
    return options;
}

// ---- events from the plug-in ----------------------------------------------------------------

struct Event {
    std::int32_t deltaFrames;
    std::vector<std::uint8_t> bytes; // empty for an event that is not MIDI
    std::string note;                // what was wrong or unusual, printed after the bytes
};

// Length of a MIDI message from its status byte; the event record always holds three bytes.
std::size_t midiLength(std::uint8_t status) {
    switch (status & 0xF0U) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        return status == 0xF1 || status == 0xF3 ? 2 : status == 0xF2 ? 3 : 1;
    default:
        return 3;
    }
}

// What the host callback collects. The plug-in owns its event records and bytes only for the
// duration of the call, so everything is copied before the callback returns.
class EventLog {
public:
    // Called from the host callback, inside the plug-in's call.
    bool receive(const VstEvents* events) noexcept {
        try {
            if (events == nullptr) {
                received_.push_back({0, {}, "events record is null"});
                return false;
            }
            if (events->numEvents < 0) {
                received_.push_back(
                    {0, {}, "events record counts " + std::to_string(events->numEvents)});
                return false;
            }
            // Declared with room for two pointers, allocated with room for all of them.
            vst::VstEvent* const* list = events->events;
            for (std::int32_t i = 0; i < events->numEvents; ++i) {
                copy(list[i]);
            }
            return true;
        } catch (...) {
            lost_ = true;
            return false;
        }
    }

    // Prints and forgets what arrived since the last call, each line prefixed by `context`.
    void print(const std::string& context) {
        for (const Event& event : received_) {
            std::printf("  %s delta %d:", context.c_str(), static_cast<int>(event.deltaFrames));
            for (const std::uint8_t byte : event.bytes) {
                std::printf(" %02X", static_cast<unsigned>(byte));
            }
            if (!event.note.empty()) {
                std::printf(" %s", event.note.c_str());
            }
            std::printf("\n");
        }
        received_.clear();
    }

    const std::vector<std::uint8_t>& sysex() const { return sysex_; }
    bool lost() const { return lost_; }

private:
    void copy(const VstEvent* event) {
        if (event == nullptr) {
            received_.push_back({0, {}, "event pointer is null"});
            return;
        }
        Event copied{event->deltaFrames, {}, {}};
        if (event->type == kVstMidiType) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            const auto status = static_cast<std::uint8_t>(midi->midiData[0]);
            for (std::size_t i = 0; i < midiLength(status); ++i) {
                copied.bytes.push_back(static_cast<std::uint8_t>(midi->midiData[i]));
            }
        } else if (event->type == kVstSysExType) {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            if (sysex->dumpBytes < 0 || (sysex->dumpBytes > 0 && sysex->sysexDump == nullptr)) {
                copied.note = "malformed system exclusive event: dumpBytes " +
                              std::to_string(sysex->dumpBytes) +
                              (sysex->sysexDump == nullptr ? ", no data" : "");
            } else {
                const auto* first = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
                copied.bytes.assign(first, first + sysex->dumpBytes);
                sysex_.insert(sysex_.end(), copied.bytes.begin(), copied.bytes.end());
            }
        } else {
            copied.note = "event of type " + std::to_string(event->type) + ", " +
                          std::to_string(event->byteSize) + " bytes";
        }
        received_.push_back(std::move(copied));
    }

    std::vector<Event> received_;
    std::vector<std::uint8_t> sysex_;
    bool lost_ = false;
};

// One line per notification, flushed at once: a test reads them while the host runs, and they
// may come from the plug-in's editor thread.
void printLine(const char* format, int index, double value = 0.0) noexcept {
    std::array<char, 64> line{};
    std::snprintf(line.data(), line.size(), format, index, value);
    std::fputs(line.data(), stdout);
    std::fflush(stdout);
}

std::intptr_t HALYARD_VSTCALL hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                           std::intptr_t /*value*/, void* ptr, float opt) noexcept {
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
        printLine("automate %d %.6g\n", static_cast<int>(index), static_cast<double>(opt));
        return 0;
    case audioMasterBeginEdit:
        printLine("begin edit %d\n", static_cast<int>(index));
        return 1;
    case audioMasterEndEdit:
        printLine("end edit %d\n", static_cast<int>(index));
        return 1;
    case audioMasterProcessEvents:
        // `user` is set right after the entry point returns; events sent before that have no
        // log to go to.
        if (effect == nullptr || effect->user == nullptr) {
            return 0;
        }
        return static_cast<EventLog*>(effect->user)->receive(static_cast<const VstEvents*>(ptr))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

// ---- the plug-in instance -------------------------------------------------------------------

// One open instance, closed when the object goes. After effClose the record is gone with the
// plug-in's object, so the pointer is dropped at once.
class Instance {
public:
    explicit Instance(AEffect* effect) noexcept : effect_{effect} {}
    ~Instance() { close(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    Instance(Instance&&) = delete;
    Instance& operator=(Instance&&) = delete;

    const AEffect* operator->() const noexcept { return effect_; }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) const {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }

    std::string text(std::int32_t opcode, std::int32_t index = 0) const {
        std::array<char, kTextBuffer> buffer{};
        dispatch(opcode, index, 0, buffer.data());
        buffer.back() = '\0';
        return buffer.data();
    }

    std::int32_t numParams() const noexcept { return std::max(effect_->numParams, 0); }

    void open() {
        dispatch(effOpen);
        opened_ = true;
    }

    void setParameter(std::int32_t index, float value) const {
        effect_->setParameter(effect_, index, value);
    }
    float getParameter(std::int32_t index) const { return effect_->getParameter(effect_, index); }
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) const {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    }

    void close() {
        if (effect_ == nullptr) {
            return;
        }
        if (opened_) {
            dispatch(effMainsChanged, 0, 0);
            dispatch(effClose);
        }
        effect_ = nullptr;
    }

private:
    AEffect* effect_;
    bool opened_ = false;
};

std::string fourChars(std::int32_t id) {
    std::string text;
    const auto bits = static_cast<std::uint32_t>(id);
    for (unsigned shift = 24;; shift -= 8) {
        const auto c = static_cast<char>((bits >> shift) & 0xFFU);
        text += c >= 0x20 && c <= 0x7E ? c : '.';
        if (shift == 0) {
            break;
        }
    }
    return text;
}

std::string flagNames(std::int32_t flags) {
    struct Name {
        std::int32_t flag;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {effFlagsHasEditor, "editor"},
        {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "chunks"},
        {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "no sound in stop"},
        {effFlagsCanDoubleReplacing, "double replacing"},
    };
    std::string text;
    std::int32_t rest = flags;
    for (const Name& n : kNames) {
        if ((flags & n.flag) != 0) {
            text += text.empty() ? "" : ", ";
            text += n.name;
            rest &= ~n.flag;
        }
    }
    if (rest != 0) {
        std::array<char, 32> unknown{};
        std::snprintf(unknown.data(), unknown.size(), "unknown 0x%X", static_cast<unsigned>(rest));
        text += text.empty() ? "" : ", ";
        text += unknown.data();
    }
    return text.empty() ? "none" : text;
}

const char* categoryName(std::intptr_t category) {
    switch (category) {
    case kPlugCategUnknown:
        return "unknown";
    case kPlugCategEffect:
        return "effect";
    case kPlugCategSynth:
        return "synth";
    default:
        return "other";
    }
}

const char* canDoName(std::intptr_t answer) {
    return answer > 0 ? "yes" : answer < 0 ? "no" : "don't know";
}

void printInfo(const Instance& effect) {
    const auto number = [](std::intptr_t n) { return static_cast<long long>(n); };
    std::printf("effect name:     %s\n", effect.text(effGetEffectName).c_str());
    std::printf("vendor:          %s\n", effect.text(effGetVendorString).c_str());
    std::printf("product:         %s\n", effect.text(effGetProductString).c_str());
    std::printf("vendor version:  %lld\n", number(effect.dispatch(effGetVendorVersion)));
    std::printf("unique id:       '%s' (0x%08X)\n", fourChars(effect->uniqueID).c_str(),
                static_cast<unsigned>(effect->uniqueID));
    std::printf("parameters:      %d\n", static_cast<int>(effect->numParams));
    std::printf("programs:        %d\n", static_cast<int>(effect->numPrograms));
    std::printf("inputs:          %d\n", static_cast<int>(effect->numInputs));
    std::printf("outputs:         %d\n", static_cast<int>(effect->numOutputs));
    std::printf("flags:           0x%X (%s)\n", static_cast<unsigned>(effect->flags),
                flagNames(effect->flags).c_str());
    const std::intptr_t category = effect.dispatch(effGetPlugCategory);
    std::printf("category:        %lld (%s)\n", number(category), categoryName(category));
    std::printf("VST version:     %lld\n", number(effect.dispatch(effGetVstVersion)));
    for (const char* capability : {"sendVstMidiEvent", "receiveVstMidiEvent"}) {
        std::string question = capability;
        const std::intptr_t answer = effect.dispatch(effCanDo, 0, 0, question.data());
        std::printf("can do %-20s %lld (%s)\n", (question + ":").c_str(), number(answer),
                    canDoName(answer));
    }
}

void printParameters(const Instance& effect) {
    std::printf("index\tname\tvalue\tlabel\tnormalized\n");
    for (std::int32_t i = 0; i < effect.numParams(); ++i) {
        std::printf(
            "%d\t%s\t%s\t%s\t%.6g\n", static_cast<int>(i), effect.text(effGetParamName, i).c_str(),
            effect.text(effGetParamDisplay, i).c_str(), effect.text(effGetParamLabel, i).c_str(),
            static_cast<double>(effect.getParameter(i)));
    }
}

struct ResolvedChange {
    std::int32_t index;
    float value;
};

// Finds every target before anything is changed, so a mistake in the last --set changes nothing.
std::optional<std::vector<ResolvedChange>> resolve(const Instance& effect,
                                                   const std::vector<Change>& changes) {
    std::vector<std::string> names;
    std::vector<ResolvedChange> resolved;
    for (const Change& change : changes) {
        const bool isIndex = std::all_of(change.target.begin(), change.target.end(),
                                         [](char c) { return c >= '0' && c <= '9'; });
        if (isIndex) {
            const std::optional<std::int32_t> index = parseNumber<std::int32_t>(change.target);
            if (!index || *index >= effect.numParams()) {
                std::fprintf(stderr,
                             "halyard-host: parameter index %s is out of range (the module has "
                             "%d parameters)\n",
                             change.target.c_str(), static_cast<int>(effect.numParams()));
                return std::nullopt;
            }
            resolved.push_back({*index, change.value});
            continue;
        }
        if (names.empty()) {
            for (std::int32_t i = 0; i < effect.numParams(); ++i) {
                names.push_back(effect.text(effGetParamName, i));
            }
        }
        const auto found = std::find(names.begin(), names.end(), change.target);
        if (found == names.end()) {
            std::fprintf(stderr, "halyard-host: no parameter is named '%s'\n",
                         change.target.c_str());
            return std::nullopt;
        }
        if (std::find(found + 1, names.end(), change.target) != names.end()) {
            std::fprintf(stderr, "halyard-host: more than one parameter is named '%s'\n",
                         change.target.c_str());
            return std::nullopt;
        }
        resolved.push_back({static_cast<std::int32_t>(found - names.begin()), change.value});
    }
    return resolved;
}

// Silent audio in as many channels as the plug-in asks for, and never fewer than two.
class AudioBuffers {
public:
    AudioBuffers(const Instance& effect, std::int32_t frames)
        : frames_{static_cast<std::size_t>(frames)}, inputs_{channels(effect->numInputs),
                                                             std::vector<float>(frames_)},
          outputs_{channels(effect->numOutputs), std::vector<float>(frames_)} {
        for (auto& channel : inputs_) {
            inputPointers_.push_back(channel.data());
        }
        for (auto& channel : outputs_) {
            outputPointers_.push_back(channel.data());
        }
    }

    void run(const Instance& effect) {
        for (auto* group : {&inputs_, &outputs_}) {
            for (auto& channel : *group) {
                std::fill(channel.begin(), channel.end(), 0.0F);
            }
        }
        effect.processReplacing(inputPointers_.data(), outputPointers_.data(),
                                static_cast<std::int32_t>(frames_));
    }

private:
    static std::size_t channels(std::int32_t declared) {
        return static_cast<std::size_t>(std::max(declared, 2));
    }

    std::size_t frames_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
};

bool writeBytes(std::ofstream& file, const std::vector<std::uint8_t>& bytes) {
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

int fail(const std::string& message) {
    std::fprintf(stderr, "halyard-host: %s\n", message.c_str());
    return kExitFailure;
}

// ---- the editor ----------------------------------------------------------------------------

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void requestStop(int /*signal*/) {
    gStopRequested = 1;
}

bool stopRequested() {
    return gStopRequested != 0;
}

constexpr int kIdleMilliseconds = 50;

std::size_t openFiles() {
    std::size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

int runEditor(const Instance& effect, const Options& options) {
    if ((effect->flags & effFlagsHasEditor) == 0) {
        return fail(options.modulePath + " offers no editor");
    }
    std::signal(SIGTERM, &requestStop);
    std::signal(SIGINT, &requestStop);
    for (std::int32_t cycle = 1; cycle <= options.cycles && !stopRequested(); ++cycle) {
        ERect* rect = nullptr;
        int width = 400;
        int height = 300;
        if (effect.dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr) {
            width = std::max(1, rect->right - rect->left);
            height = std::max(1, rect->bottom - rect->top);
        }
        std::string error;
        std::unique_ptr<HostWindow> window =
            HostWindow::create(width, height, options.parentDepth, error);
        if (window == nullptr) {
            return fail(error);
        }
        if (effect.dispatch(effEditOpen, 0, 0, window->parent()) == 0) {
            return fail("the editor did not open");
        }
        std::printf("editor open 0x%lx %dx%d\n", window->id(), width, height);
        std::fflush(stdout);
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds.value_or(0));
        do {
            window->pump(kIdleMilliseconds);
            if (options.idle) {
                effect.dispatch(effEditIdle);
            }
        } while (!stopRequested() && (!options.seconds || std::chrono::steady_clock::now() < end));
        if (options.destroyParentFirst) {
            window->destroy();
            std::printf("parent destroyed\n");
            std::fflush(stdout);
            if (options.idle) {
                effect.dispatch(effEditIdle);
            }
        }
        effect.dispatch(effEditClose);
        window.reset();
        std::printf("editor closed %d: files %zu heap %zu\n", static_cast<int>(cycle), openFiles(),
                    mallinfo2().uordblks);
        std::fflush(stdout);
    }
    std::printf("cycles done\n");
    std::fflush(stdout);
    // Polled: a signal between the test and a blocking wait would otherwise be missed.
    while (options.hold && !stopRequested()) {
        poll(nullptr, 0, kIdleMilliseconds);
    }
    return 0;
}

int run(const Options& options) {
    // Opened first, so a path that cannot be written stops the run before it starts.
    std::ofstream syx;
    if (options.syxPath) {
        syx.open(*options.syxPath, std::ios::binary | std::ios::trunc);
        if (!syx) {
            return fail("cannot write " + *options.syxPath);
        }
    }

    std::string error;
    Module module;
    if (!module.load(options.modulePath, error)) {
        return fail("cannot load " + options.modulePath + ": " + error);
    }
    const PluginEntryProc entry = module.findEntry(error);
    if (entry == nullptr) {
        return fail("no entry point in " + options.modulePath + ": " + error);
    }
    AEffect* record = entry(&hostCallback);
    if (record == nullptr) {
        return fail("the entry point of " + options.modulePath + " created no effect");
    }
    if (record->magic != kEffectMagic || record->dispatcher == nullptr ||
        record->setParameter == nullptr || record->getParameter == nullptr) {
        return fail(options.modulePath + " answered a record that is not a VST effect");
    }

    EventLog events;
    record->user = &events;
    Instance effect{record};
    effect.open();
    events.print("open");
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
    effect.dispatch(effSetBlockSize, 0, options.frames);
    effect.dispatch(effMainsChanged, 0, 1);
    events.print("resume");

    if (options.info) {
        printInfo(effect);
    }

    const std::optional<std::vector<ResolvedChange>> changes = resolve(effect, options.changes);
    if (!changes) {
        return kExitFailure;
    }
    if (!changes->empty() && options.blocks > 0 && effect->processReplacing == nullptr) {
        return fail(options.modulePath + " offers no processReplacing");
    }
    AudioBuffers audio{effect, options.frames};
    for (const ResolvedChange& change : *changes) {
        std::printf("set %d \"%s\" = %.6g\n", static_cast<int>(change.index),
                    effect.text(effGetParamName, change.index).c_str(),
                    static_cast<double>(change.value));
        effect.setParameter(change.index, change.value);
        events.print("setParameter");
        for (std::int32_t block = 0; block < options.blocks; ++block) {
            audio.run(effect);
            events.print("block " + std::to_string(block));
        }
    }

    if (options.list) {
        printParameters(effect);
    }

    if (options.editor) {
        if (const int status = runEditor(effect, options); status != 0) {
            return status;
        }
    }

    effect.close();
    events.print("close");
    if (events.lost()) {
        return fail("out of memory while copying events; some were not recorded");
    }
    if (options.syxPath && !writeBytes(syx, events.sysex())) {
        return fail("cannot write " + *options.syxPath);
    }
    return 0;
}

} // namespace
} // namespace halyard::host

int main(int argc, char** argv) {
    using namespace halyard::host;
    try {
        std::string error;
        const std::optional<Options> options = parseOptions(argc, argv, error);
        if (!options) {
            std::fprintf(stderr, "halyard-host: %s\nTry 'halyard-host --help'.\n", error.c_str());
            return kExitUsage;
        }
        if (options->help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halyard-host: %s\n", e.what());
        return kExitFailure;
    }
}
