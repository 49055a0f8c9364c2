/*
 * Runs a plain function pointer with its context on one system thread, by CreateThread on Windows
 * and std::thread elsewhere. The handle or thread object doubles as the state: start refuses while
 * it is occupied, and join empties it, so a later start can succeed.
 */
#include "platform/Thread.h"

#if defined(_WIN32)
#include <windows.h>

#include <new>
#else
#include <exception>
#endif

namespace halyard::platform {

#if defined(_WIN32)

namespace {

struct Start {
    Thread::Entry entry;
    void* context;
};

DWORD WINAPI trampoline(LPVOID parameter) {
    // Copied to the stack so the heap block is freed before the entry runs, however long that
    // takes.
    const Start start = *static_cast<Start*>(parameter);
    delete static_cast<Start*>(parameter);
    start.entry(start.context);
    return 0;
}

} // namespace

bool Thread::start(Entry entry, void* context) noexcept {
    if (handle_ != nullptr || entry == nullptr) {
        return false;
    }
    auto* start = new (std::nothrow) Start{entry, context};
    if (start == nullptr) {
        return false;
    }
    // Once the thread exists, the trampoline owns the block and frees it; only a failed creation
    // leaves it to be deleted here.
    handle_ = CreateThread(nullptr, 0, &trampoline, start, 0, nullptr);
    if (handle_ == nullptr) {
        delete start;
        return false;
    }
    return true;
}

void Thread::join() noexcept {
    if (handle_ == nullptr) {
        return;
    }
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    // Clearing the closed handle makes a second join, such as the destructor's, do nothing.
    handle_ = nullptr;
}

bool Thread::joinable() const noexcept {
    return handle_ != nullptr;
}

#else

bool Thread::start(Entry entry, void* context) noexcept {
    if (thread_.joinable() || entry == nullptr) {
        return false;
    }
    try {
        thread_ = std::thread(entry, context);
    } catch (const std::exception&) { // no thread (system_error) or no memory
        return false;
    }
    return true;
}

void Thread::join() noexcept {
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool Thread::joinable() const noexcept {
    return thread_.joinable();
}

#endif

} // namespace halyard::platform
