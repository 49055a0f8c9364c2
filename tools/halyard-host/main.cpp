// halyard-host: a small command-line host of VST 2.4 and VST 3 plug-ins. It loads any module
// through its entry points and speaks to it only through the format's binary interface, so what
// it shows is what a host sees: identity, parameters, and every MIDI event the plug-in emits
// while it processes audio.
// This file reads the command line and runs the instance: Options.cpp reads the words,
// Module.cpp loads the module, Instance.cpp (VST 2, with HostCallback.cpp) and Vst3Instance.cpp
// (VST 3) speak to it, EventLog.cpp records what it sends, Reports.cpp prints, EditorRun.cpp
// opens its editor.
#include "EditorRun.h"
#include "EventLog.h"
#include "Instance.h"
#include "Module.h"
#include "Options.h"
#include "Reports.h"
#include "Vst3Instance.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::host {
namespace {

// The usage text below repeats this rate as plain text, so the two have to change together.
constexpr float kSampleRate = 44100.0F;

// Printed with fputs(), so a percent sign in it would need no escape. The ranges and defaults
// stated here are plain text: nothing ties them to the parser, and options_test.cpp checks several
// of the limits.
constexpr const char* kUsage = R"(Usage: halyard-host MODULE [options]

Loads the plug-in MODULE, opens one instance at 44100 Hz and reports what a host sees. MODULE
is a VST 2.4 module (a shared object exporting VSTPluginMain), a VST 3 module (one exporting
GetPluginFactory), or a VST 3 bundle folder (NAME.vst3, whose module for this machine is
NAME.vst3/Contents/x86_64-linux/NAME.so). A VST 3 plug-in runs its first audio module class.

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
  --no-idle               Never call effEditIdle (by default it is called every 50 ms). A VST 3
                          editor has no idle call; the host's run loop runs in any case.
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
(a VST 3 plug-in's edits come through its component handler, the values it reports in a block
as output parameter changes; both print the same way)
and the editor's course as "editor open 0xWINDOW WxH", "editor resized WxH" (a VST 3 editor
asking its frame for another size), "parent destroyed",
"editor closed C: files F heap H" (cycle C, open files and heap bytes of the host after it),
"cycles done".

Exit status: 0 on success; 1 when the module cannot be loaded or run, or a TARGET names no
parameter; 2 when the command line is malformed.
)";

// Writes to a stream that run() opened long before. An earlier error stays set in the stream and
// also makes the result false. An empty vector writes nothing and leaves an empty file.
bool writeBytes(std::ofstream& file, const std::vector<std::uint8_t>& bytes) {
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The stream buffers, so a full disk may show only when the rest is flushed here. close()
    // records such a failure in the stream, which is why the state is read after it.
    file.close();
    return !file.fail();
}

// Takes one instance through its life: open, start, changes with their blocks, list, editor,
// close. The SysEx file is written last, because events can still arrive during close(). The
// return value becomes the exit status.
int run(const Options& options) {
    // Opened first, so a path that cannot be written stops the run before it starts.
    std::ofstream syx;
    if (options.syxPath) {
        // Truncation happens now, so the former content of the file is gone even when the module
        // then fails to load.
        syx.open(*options.syxPath, std::ios::binary | std::ios::trunc);
        if (!syx) {
            return fail("cannot write " + *options.syxPath);
        }
    }

    std::string error;
    auto module = std::make_unique<Module>();
    // The message names the path as typed, which for a bundle folder differs from the file that
    // gets loaded.
    if (!module->load(Module::moduleFile(options.modulePath), error)) {
        return fail("cannot load " + options.modulePath + ": " + error);
    }
    // Declared before the instance, because a Vst3Instance keeps a reference to it. Locals are
    // destroyed in reverse order, so the log outlives the instance on every return below.
    EventLog events;
    // Asked while the module is still held here, since the std::move below gives it away. A module
    // that exports both entry points runs as VST 3.
    const bool vst3 = module->symbol("GetPluginFactory") != nullptr;
    std::unique_ptr<HostedPlugin> effect;
    if (vst3) {
        effect = Vst3Instance::open(std::move(module), events, error);
    } else {
        effect = Instance::open(std::move(module), events, error);
    }
    if (effect == nullptr) {
        return fail(options.modulePath + ": " + error);
    }
    // Each print directly follows the call it is labelled with, so events that came during that
    // call appear under its name. Moving one past the next call would put the events of both under
    // one label.
    events.print("open");
    effect->start(kSampleRate, options.frames);
    events.print("resume");

    if (options.info) {
        printInfo(effect->identity());
    }

    // All targets are resolved before the first change is applied, so a wrong name in the third
    // --set stops the run before the first two have touched the plug-in. Names are matched as they
    // stand before any change.
    const std::optional<std::vector<ResolvedChange>> changes = resolve(
        effect->numParams(), [&](std::int32_t index) { return effect->parameterName(index); },
        options.changes);
    if (!changes) {
        return kExitFailure;
    }
    // Processing is required only when blocks will really run. A plug-in that cannot process is
    // still accepted for --info or --list, or for --set together with --blocks 0.
    if (!changes->empty() && options.blocks > 0 && !effect->canProcess()) {
        return fail(options.modulePath +
                    (vst3 ? " offers no audio processor" : " offers no processReplacing"));
    }
    for (const ResolvedChange& change : *changes) {
        // The name is asked from the plug-in again, so a target given as an index shows its name
        // too: --set 7=0.25 prints index 7, that parameter's name and 0.25.
        std::printf("set %d \"%s\" = %.6g\n", static_cast<int>(change.index),
                    effect->parameterName(change.index).c_str(), static_cast<double>(change.value));
        effect->setParameter(change.index, change.value);
        events.print("setParameter");
        // Block numbers start again at 0 for each change: two changes with --blocks 3 run six
        // blocks, numbered 0, 1, 2 and 0, 1, 2. With --blocks 0, the part of a VST 3 change that
        // travels in the next block is not delivered by this loop.
        for (std::int32_t block = 0; block < options.blocks; ++block) {
            effect->runBlock();
            events.print("block " + std::to_string(block));
        }
    }

    if (options.list) {
        printParameters(effect->parameters());
    }

    if (options.editor) {
        if (const int status = runEditor(*effect, options); status != 0) {
            return status;
        }
    }

    // Called here and not left to the destructor, so that events sent while closing can still be
    // printed and reach the SysEx file.
    effect->close();
    events.print("close");
    // Asked after the last call that can add events and before the file is written, so an
    // incomplete record is reported as a failure and not saved as if it were whole.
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

// Parsing and the run share one try block, so a standard exception from either ends as a message
// and a failure status, with the locals of run() destroyed on the way out.
int main(int argc, char** argv) {
    using namespace halyard::host;
    try {
        // Skips the program name. The views point into argv, which lasts as long as the process.
        const std::vector<std::string_view> words(argv + 1, argv + argc);
        const ParsedOptions parsed = parseOptions(words);
        const std::optional<Options>& options = parsed.options;
        if (!options) {
            std::fprintf(stderr, "halyard-host: %s\nTry 'halyard-host --help'.\n",
                         parsed.error.c_str());
            return kExitUsage;
        }
        // Has to come before run(): the parser accepts --help without a module, and run() would
        // then try to load an empty path.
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
