#pragma once

#if defined(_WIN32)
#include <cstdint>
#else
#include <semaphore.h>
#endif

namespace halyard::platform {

// A wake-up signal between threads: one thread waits (with a timeout) until another signals.
// Signals that come while nobody waits are not lost: the next wait returns at once. Several
// signals before a wait count as one, so the waiter re-checks its own state after every return.
//
// `signal` takes no lock and allocates nothing, so the audio thread may call it: a POSIX
// semaphore elsewhere (a futex wake only when the waiter sleeps), an auto-reset event on Windows.
class Event {
public:
    Event() noexcept;
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) = delete;
    Event& operator=(Event&&) = delete;

    // False when the operating system gave no event; then `wait` returns at once.
    [[nodiscard]] bool valid() const noexcept { return valid_; }

    // [any thread] Wakes the waiter, or makes its next wait return at once.
    void signal() noexcept;
    // [any thread, the one that waits] Returns on a signal or after `seconds` (at most about a
    // day).
    void wait(double seconds) noexcept;

private:
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    sem_t semaphore_{};
#endif
    bool valid_ = false;
};

} // namespace halyard::platform
