#pragma once

#include <cstdint>

namespace halyard::params {

// The step among 0..last whose shown value is nearest to `target`, for a `shown(step)` that
// never decreases as the step grows (every display rounds or cuts a rising line). A binary
// search: at most 33 calls of `shown` for 2^32 steps, nothing allocated. Between two steps at
// the same distance the larger one wins; beyond either end the end wins.
template <typename Shown>
std::uint64_t nearestStep(std::uint64_t last, double target, const Shown& shown) noexcept {
    if (shown(last) <= target) {
        return last;
    }
    // The first step that shows the target or more; the one before it shows less.
    std::uint64_t low = 0;
    std::uint64_t high = last;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (shown(middle) >= target) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (low > 0 && target - shown(low - 1) < shown(low) - target) {
        return low - 1;
    }
    return low;
}

} // namespace halyard::params
