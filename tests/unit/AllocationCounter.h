#pragma once

#include <cstddef>

namespace halyard::test {

// Counts the global operator new calls made by the current thread while an instance lives. The
// test binary replaces the global operator new to feed it, so a path that allocates makes the
// count non-zero and the test fails.
class AllocationCounter {
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    [[nodiscard]] std::size_t count() const noexcept;

private:
    std::size_t start_;
    bool wasCounting_;
};

} // namespace halyard::test
