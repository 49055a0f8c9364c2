#pragma once

#include "Reports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halyard::host {

// One open instance of a plug-in, whatever its format, as the run and the editor use it. Each
// format's instance records the events the plug-in sends into the run's EventLog and prints the
// edit notifications it hears.
class HostedPlugin {
public:
    HostedPlugin() = default;
    virtual ~HostedPlugin() = default;
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;
    HostedPlugin(HostedPlugin&&) = delete;
    HostedPlugin& operator=(HostedPlugin&&) = delete;

    // Prepares processing at `sampleRate` in blocks of `frames` and turns the plug-in on.
    virtual void start(float sampleRate, std::int32_t frames) = 0;
    // Turns the plug-in off and closes it; nothing may be called afterwards.
    virtual void close() = 0;

    [[nodiscard]] virtual Identity identity() const = 0;
    [[nodiscard]] virtual std::int32_t numParams() const = 0;
    [[nodiscard]] virtual std::string parameterName(std::int32_t index) const = 0;
    [[nodiscard]] virtual std::vector<ParameterRow> parameters() const = 0;
    // A change as the host makes it; it reaches the plug-in before the next block at the latest.
    virtual void setParameter(std::int32_t index, float value) = 0;
    // Whether the plug-in can run blocks at all.
    [[nodiscard]] virtual bool canProcess() const = 0;
    // One block of silence.
    virtual void runBlock() = 0;

    // The editor: whether there is one, its size (false when it names none), opening it in
    // the window `parent`, the host's idle call, the host's own loop (timers a plug-in asked
    // for), and closing it.
    [[nodiscard]] virtual bool hasEditor() const = 0;
    virtual bool editorSize(int& width, int& height) = 0;
    virtual bool openEditor(void* parent) = 0;
    virtual void idleEditor() = 0;
    virtual void runLoop() = 0;
    virtual void closeEditor() = 0;
};

} // namespace halyard::host
