#pragma once

#include <cstdint>

namespace halyard::engine {

// A small random generator of our own (SplitMix64), so that one seed gives the same numbers on
// every system and compiler, which the standard library's distributions do not promise.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) noexcept : state_(seed) {}

    std::uint64_t next() noexcept {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }
    // A number in [0, 1), from the top 53 bits.
    double unit() noexcept { return static_cast<double>(next() >> 11U) * 0x1.0p-53; }
    // A number in [0, count); 0 when count is 0. The slight bias of the modulo is far below
    // what a sound designer could hear.
    std::uint64_t below(std::uint64_t count) noexcept { return count == 0 ? 0 : next() % count; }

private:
    std::uint64_t state_;
};

} // namespace halyard::engine
