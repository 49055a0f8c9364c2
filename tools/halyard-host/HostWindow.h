#pragma once

#include <memory>
#include <string>

namespace halyard::host {

// A top-level window on the X display a plug-in's editor opens into, the way a host's plug-in
// frame is. The only code of the host that knows the windowing system; X11's headers stay in
// its .cpp file.
class HostWindow {
public:
    // Opens a connection and a mapped window of `depth` bits (24, or 32 for an ARGB visual as
    // compositing hosts use). Answers null with the reason in `error`.
    static std::unique_ptr<HostWindow> create(int width, int height, int depth, std::string& error);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HostWindow(HostWindow&&) = delete;
    HostWindow& operator=(HostWindow&&) = delete;

    // What effEditOpen gets: the window id.
    [[nodiscard]] void* parent() const noexcept;
    [[nodiscard]] unsigned long id() const noexcept;
    // Destroys the window now, as a host does that closes its frame before effEditClose.
    void destroy() noexcept;
    // Handles the connection's events, waiting at most `milliseconds` for them.
    void pump(int milliseconds) noexcept;

private:
    struct State;
    explicit HostWindow(std::unique_ptr<State> state) noexcept;
    std::unique_ptr<State> state_;
};

} // namespace halyard::host
