// Counts the heap bytes held through the global operator new, for the memory figures. A file of
// its own, so the replaced operators are never inlined into the code they measure.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gLiveBytes{0};

void release(void* p) noexcept {
    if (p != nullptr) {
        gLiveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
        std::free(p);
    }
}
} // namespace

// Bytes currently held, as the allocator counts them (rounded up to its chunk sizes).
std::size_t heapBytes() noexcept {
    return gLiveBytes.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        gLiveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t /*size*/) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t /*size*/) noexcept {
    release(p);
}
