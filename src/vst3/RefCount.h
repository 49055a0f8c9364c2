#pragma once

#include <atomic>
#include <cstdint>

namespace halyard::vst3 {

// An object's reference count behind its addRef and release. A new object holds one reference,
// the creator's. Hosts take and drop references on their audio thread as well. [any thread]
class RefCount {
public:
    RefCount() noexcept = default;

    // Answers the new count.
    std::uint32_t add() noexcept { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }

    // Answers the new count; at 0 the caller destroys the object. Dropping a reference releases
    // this holder's writes and acquires the others', so destruction sees all of them.
    std::uint32_t drop() noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

    std::uint32_t count() const noexcept { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> count_{1};
};

} // namespace halyard::vst3
