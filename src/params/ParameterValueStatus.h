#pragma once

#include "params/ParameterValueBits.h"

#include <atomic>

namespace halyard::params {

// Writes a text that describes a state of the plug-in (progress, a port's name) rather than a
// value. [any thread]
class StatusText {
public:
    StatusText() = default;
    virtual ~StatusText() = default;
    StatusText(const StatusText&) = delete;
    StatusText& operator=(const StatusText&) = delete;
    StatusText(StatusText&&) = delete;
    StatusText& operator=(StatusText&&) = delete;

    // Writes at most `capacity` bytes, zero included, like the displays.
    virtual int write(std::size_t capacity, char* buffer) const noexcept = 0;
};

// A control parameter whose text shows a state of the plug-in once one is attached; its value
// and the texts of other values stay those of its display.
class ParameterValueStatus final : public ParameterValueBits {
public:
    using ParameterValueBits::ParameterValueBits;

    int getDisplay(std::size_t capacity, char* buffer) const noexcept override {
        const StatusText* source = source_.load(std::memory_order_acquire);
        return source != nullptr ? source->write(capacity, buffer)
                                 : ParameterValueBits::getDisplay(capacity, buffer);
    }

    // [host thread] The state to show; null shows the value again. The source must
    // outlive the parameter or be detached first.
    void attach(const StatusText* source) noexcept {
        source_.store(source, std::memory_order_release);
    }

private:
    std::atomic<const StatusText*> source_{nullptr};
};

} // namespace halyard::params
