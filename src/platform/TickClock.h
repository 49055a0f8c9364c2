#pragma once

#include <atomic>
#include <cstdint>

namespace halyard::platform {

// A monotonic 64-bit tick counter and its frequency. The send path reads it once per host
// parameter change; tests inject a manual clock instead of sleeping.
// [any thread]
class TickClock {
public:
    TickClock() = default;
    virtual ~TickClock() = default;
    TickClock(const TickClock&) = delete;
    TickClock& operator=(const TickClock&) = delete;
    TickClock(TickClock&&) = delete;
    TickClock& operator=(TickClock&&) = delete;

    [[nodiscard]] virtual std::int64_t now() const noexcept = 0;
    [[nodiscard]] virtual std::int64_t frequency() const noexcept = 0; // ticks per second
};

// The operating system's high-resolution counter: QueryPerformanceCounter on Windows, the
// monotonic clock in nanoseconds elsewhere.
const TickClock& systemClock() noexcept;

// A clock that moves only when told to.
class ManualClock final : public TickClock {
public:
    explicit ManualClock(std::int64_t frequency = 1'000'000, std::int64_t start = 0) noexcept
        : frequency_(frequency), now_(start) {}

    [[nodiscard]] std::int64_t now() const noexcept override {
        return now_.load(std::memory_order_relaxed);
    }
    [[nodiscard]] std::int64_t frequency() const noexcept override { return frequency_; }

    void set(std::int64_t ticks) noexcept { now_.store(ticks, std::memory_order_relaxed); }
    void advance(std::int64_t ticks) noexcept { now_.fetch_add(ticks, std::memory_order_relaxed); }
    // Advances by a number of milliseconds at this clock's frequency.
    void advanceMs(std::int64_t ms) noexcept { advance(ms * frequency_ / 1000); }

private:
    std::int64_t frequency_;
    std::atomic<std::int64_t> now_;
};

} // namespace halyard::platform
