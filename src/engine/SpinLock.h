#pragma once

#include <atomic>

namespace halyard::engine {

// Serializes the few instructions of one parameter change when a host calls setParameter from
// two threads at once (automation on the audio thread, edits on the interface thread). It spins
// on an atomic flag and never waits in the kernel; it is held for one change only.
class SpinLock {
public:
    void lock() noexcept {
        while (flag_.test_and_set(std::memory_order_acquire)) {
            while (flag_.test(std::memory_order_relaxed)) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
        }
    }
    // Never waits: answers false when another thread holds the lock.
    bool try_lock() noexcept {
        return !flag_.test_and_set(std::memory_order_acquire);
    }
    void unlock() noexcept {
        flag_.clear(std::memory_order_release);
    }

private:
    std::atomic_flag flag_;
};

} // namespace halyard::engine
