#pragma once

#include "ports/MidiPorts.h"

#include <exception>
#include <utility>

namespace halyard::ports {

// What every backend's open does around its own steps: `open` makes a port and answers it with
// its status (a std::pair); the port is handed out only when open, and an exception (no memory,
// an error the backend throws) answers Error, so none reaches the caller.
template <class Port, class Open> Opened<Port> openCatching(Open open) noexcept {
    try {
        auto [status, port] = open();
        if (status != OpenStatus::Open) {
            return {status, nullptr};
        }
        return {status, std::move(port)};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace halyard::ports
