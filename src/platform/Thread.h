#pragma once

#if !defined(_WIN32)
#include <thread>
#endif

namespace halyard::platform {

// A thread of our own. The Windows toolchain's win32 thread model has no std::thread, so the
// plug-in's threads go through this: CreateThread on Windows, std::thread elsewhere.
// The owner starts it once and joins it (the destructor joins a thread still running).
class Thread {
public:
    using Entry = void (*)(void* context);

    Thread() = default;
    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    Thread(Thread&&) = delete;
    Thread& operator=(Thread&&) = delete;

    // [any thread, the one that owns it] Runs `entry(context)` on a new thread; false when none could be started
    // (or one was started already).
    bool start(Entry entry, void* context) noexcept;
    // [any thread, the one that owns it] Waits until the thread has returned; nothing when none runs.
    void join() noexcept;
    [[nodiscard]] bool joinable() const noexcept;

private:
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    std::thread thread_;
#endif
};

} // namespace halyard::platform
