/*
 * Reads the system's monotonic counter through one shared, stateless clock object. A tick count
 * means nothing without the frequency from the same clock: a difference of two readings divided by
 * it gives seconds.
 */
#include "platform/TickClock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace halyard::platform {

namespace {

#if defined(_WIN32)
class SystemClock final : public TickClock {
public:
    [[nodiscard]] std::int64_t now() const noexcept override {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return counter.QuadPart;
    }
    [[nodiscard]] std::int64_t frequency() const noexcept override {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }
};
#else
class SystemClock final : public TickClock {
public:
    [[nodiscard]] std::int64_t now() const noexcept override {
        timespec time{};
        clock_gettime(CLOCK_MONOTONIC, &time);
        // Widened to 64 bits before multiplying, so a 32-bit tv_sec cannot overflow; 2 s and 5 ns
        // give 2,000,000,005.
        return std::int64_t{time.tv_sec} * kNanosecondsPerSecond + time.tv_nsec;
    }
    [[nodiscard]] std::int64_t frequency() const noexcept override { return kNanosecondsPerSecond; }

private:
    static constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
};
#endif

} // namespace

const TickClock& systemClock() noexcept {
    // Built on the first call, which the language makes safe when threads race to it.
    static const SystemClock clock;
    return clock;
}

} // namespace halyard::platform
