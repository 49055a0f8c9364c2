/*
 * Takes a plug-in's editor through repeated cycles of window, open, loop and close, and prints a
 * line at each stage for whoever watches the output. A signal only sets a flag, which the loops
 * poll, so a stop still closes the editor and window of the current cycle in order.
 */
#include "EditorRun.h"

#include "HostWindow.h"
#include "Reports.h"

#include <malloc.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace halyard::host {
namespace {

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void requestStop(int /*signal*/) {
    gStopRequested = 1;
}

bool stopRequested() {
    return gStopRequested != 0;
}

constexpr int kIdleMilliseconds = 50;

// Iterating the directory holds a descriptor of its own, which is counted too; it adds the same to
// each cycle, so the counts stay comparable. An error ends the count early.
std::size_t openFiles() {
    std::size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

} // namespace

int runEditor(HostedPlugin& effect, const Options& options) {
    if (!effect.hasEditor()) {
        return fail(options.modulePath + " offers no editor");
    }
    std::signal(SIGTERM, &requestStop);
    std::signal(SIGINT, &requestStop);
    for (std::int32_t cycle = 1; cycle <= options.cycles && !stopRequested(); ++cycle) {
        // This size stands when editorSize() answers false and leaves both values alone.
        int width = 400;
        int height = 300;
        effect.editorSize(width, height);
        std::string error;
        std::unique_ptr<HostWindow> window =
            HostWindow::create(width, height, options.parentDepth, error);
        if (window == nullptr) {
            return fail(error);
        }
        if (!effect.openEditor(window->parent())) {
            return fail("the editor did not open");
        }
        std::printf("editor open 0x%lx %dx%d\n", window->id(), width, height);
        std::fflush(stdout);
        // Without a time limit `end` is already past, but the loop condition then ignores it. The
        // body runs at least once, even for zero seconds.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds.value_or(0));
        do {
            window->pump(kIdleMilliseconds);
            effect.runLoop();
            if (options.idle) {
                effect.idleEditor();
            }
        } while (!stopRequested() && (!options.seconds || std::chrono::steady_clock::now() < end));
        if (options.destroyParentFirst) {
            window->destroy();
            std::printf("parent destroyed\n");
            std::fflush(stdout);
            effect.runLoop();
            if (options.idle) {
                effect.idleEditor();
            }
        }
        effect.closeEditor();
        window.reset();
        // Measured after the editor and window are both gone, so a count that climbs from cycle to
        // cycle points to something not released.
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

} // namespace halyard::host
