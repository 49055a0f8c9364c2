#include "unit/AllocationCounter.h"

#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif
#include <new>

namespace {

thread_local bool tCounting = false;
thread_local std::size_t tAllocations = 0;

void* allocate(std::size_t size) {
    if (tCounting) {
        ++tAllocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (tCounting) {
        ++tAllocations;
    }
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
#if defined(_WIN32)
    // The Windows C runtime has no aligned_alloc; its own aligned blocks need _aligned_free.
    if (void* p = _aligned_malloc(rounded == 0 ? align : rounded, align)) {
#else
    if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
#endif
        return p;
    }
    throw std::bad_alloc();
}

void freeAligned(void* p) noexcept {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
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
void operator delete(void* p, std::align_val_t /*alignment*/) noexcept {
    freeAligned(p);
}
void operator delete[](void* p, std::align_val_t /*alignment*/) noexcept {
    freeAligned(p);
}
void operator delete(void* p, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    freeAligned(p);
}
void operator delete[](void* p, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    freeAligned(p);
}

namespace halyard::test {

AllocationCounter::AllocationCounter() noexcept : start_(tAllocations), wasCounting_(tCounting) {
    tCounting = true;
}

AllocationCounter::~AllocationCounter() {
    tCounting = wasCounting_;
}

std::size_t AllocationCounter::count() const noexcept {
    return tAllocations - start_;
}

} // namespace halyard::test
