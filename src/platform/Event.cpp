#include "platform/Event.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <ctime>
#endif

namespace halyard::platform {

namespace {

constexpr double kLongestWaitSeconds = 86'400.0;

double clampWait(double seconds) noexcept {
    if (!(seconds > 0.0)) {
        return 0.0;
    }
    return seconds < kLongestWaitSeconds ? seconds : kLongestWaitSeconds;
}

} // namespace

#if defined(_WIN32)

Event::Event() noexcept : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    valid_ = handle_ != nullptr;
}

Event::~Event() {
    if (valid_) {
        CloseHandle(handle_);
    }
}

void Event::signal() noexcept {
    if (valid_) {
        SetEvent(handle_);
    }
}

void Event::wait(double seconds) noexcept {
    if (!valid_) {
        return;
    }
    // Rounded up, so a wait for a due time never ends just before it.
    const double milliseconds = clampWait(seconds) * 1000.0 + 0.999;
    WaitForSingleObject(handle_, static_cast<DWORD>(milliseconds));
}

#else

Event::Event() noexcept {
    valid_ = sem_init(&semaphore_, 0, 0) == 0;
}

Event::~Event() {
    if (valid_) {
        sem_destroy(&semaphore_);
    }
}

void Event::signal() noexcept {
    if (valid_) {
        sem_post(&semaphore_); // EOVERFLOW only after two billion unanswered signals: harmless
    }
}

void Event::wait(double seconds) noexcept {
    if (!valid_) {
        return;
    }
    constexpr long kNanosecondsPerSecond = 1'000'000'000;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const double waitSeconds = clampWait(seconds);
    const auto whole = static_cast<long>(waitSeconds);
    deadline.tv_sec += whole;
    deadline.tv_nsec += static_cast<long>((waitSeconds - static_cast<double>(whole)) *
                                          static_cast<double>(kNanosecondsPerSecond));
    if (deadline.tv_nsec >= kNanosecondsPerSecond) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= kNanosecondsPerSecond;
    }
    while (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
    }
    // Signals that piled up while the waiter was busy are answered by this one return.
    while (sem_trywait(&semaphore_) == 0) {
    }
}

#endif

} // namespace halyard::platform
