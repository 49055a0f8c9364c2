#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace halyard::ports {

// A fixed ring of `Slots` values between one producer thread and one consumer thread; it holds
// at most Slots - 1 (full when one more would make the write index meet the read index).
//
// The producer copies a value into the free slot, then publishes it by storing `write_` with
// release; the consumer loads `write_` with acquire, so the slot is complete when seen. The
// consumer reads the oldest value in place and hands its slot back by storing `read_` with
// release once done with it; the producer loads `read_` with acquire before reusing a slot.
// Nothing locks, waits or allocates.
template <class T, std::uint32_t Slots> class SpscQueue {
    static_assert(Slots >= 2 && (Slots & (Slots - 1)) == 0, "a power of two keeps wrapping cheap");

public:
    static constexpr std::uint32_t kCapacity = Slots - 1;

    // [any thread, the one producer] Copies `value` in; false (storing nothing) when full.
    bool tryPush(const T& value) noexcept {
        const std::uint32_t write = write_.load(std::memory_order_relaxed);
        const std::uint32_t next = (write + 1) & kMask;
        if (next == read_.load(std::memory_order_acquire)) {
            return false;
        }
        slots_[write] = value;
        write_.store(next, std::memory_order_release);
        return true;
    }

    // [any thread, the one producer] How many values `tryPush` takes now (more may free up
    // meanwhile).
    [[nodiscard]] std::uint32_t room() const noexcept {
        const std::uint32_t write = write_.load(std::memory_order_relaxed);
        const std::uint32_t read = read_.load(std::memory_order_acquire);
        return kCapacity - ((write - read) & kMask);
    }
    // [any thread] Whether no value waits: a glance that the other side may change at once.
    [[nodiscard]] bool empty() const noexcept {
        return read_.load(std::memory_order_relaxed) == write_.load(std::memory_order_relaxed);
    }

    // [any thread, the one consumer] The oldest value, or null when none waits. It stays in the
    // queue (and counts against the capacity) until `pop`.
    [[nodiscard]] const T* front() const noexcept {
        const std::uint32_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &slots_[read];
    }

    // [any thread, the one consumer] How many values wait to be read (more may arrive meanwhile).
    [[nodiscard]] std::uint32_t waiting() const noexcept {
        const std::uint32_t read = read_.load(std::memory_order_relaxed);
        return (write_.load(std::memory_order_acquire) - read) & kMask;
    }
    // [any thread, the one consumer] The value `k` places after the oldest, or null when fewer
    // wait. Like `front`, it stays in the queue until popped.
    [[nodiscard]] const T* peek(std::uint32_t k) const noexcept {
        if (k >= waiting()) {
            return nullptr;
        }
        return &slots_[(read_.load(std::memory_order_relaxed) + k) & kMask];
    }

    // [any thread, the one consumer] Hands the oldest slot back; only after `front` answered a
    // value.
    void pop() noexcept {
        const std::uint32_t read = read_.load(std::memory_order_relaxed);
        read_.store((read + 1) & kMask, std::memory_order_release);
    }

private:
    static constexpr std::uint32_t kMask = Slots - 1;

    std::array<T, Slots> slots_{};
    std::atomic<std::uint32_t> read_{0};
    std::atomic<std::uint32_t> write_{0};
};

} // namespace halyard::ports
