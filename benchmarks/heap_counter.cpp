// Counts the bytes requested through the global operator new, for the memory figures. A file of
// its own, so the replaced operators are never inlined into the code they measure.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gHeapBytes{0};
} // namespace

std::size_t heapBytes() noexcept {
    return gHeapBytes.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    gHeapBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t /*size*/) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t /*size*/) noexcept {
    std::free(p);
}
