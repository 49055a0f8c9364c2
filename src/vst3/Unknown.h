#pragma once

// What every object behind the VST 3 interface needs for its first three slots: a reference
// count and the lookup that hands out the right interface pointer.

#include "vst3/Interfaces.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace halyard::vst3 {

// An object's reference count. A new object holds one reference, the creator's. [any thread]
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

// One interface an object answers for: its identifier and the object's sub-object of that
// interface. With several interface bases an object has one table pointer per base, so the host
// must get the address of that base, never the object's own address.
struct InterfaceEntry {
    const TUID* iid;
    FUnknown* object;
};

// The entry for interface I of `object`. I = FUnknown or IPluginBase is ambiguous in an object
// with several bases: name the base to answer for them with entryVia.
template <class I, class Object> InterfaceEntry entryFor(Object* object) noexcept {
    return {&I::kIid, static_cast<I*>(object)};
}

// The entry for interface I answered by `Base`'s sub-object of `object`.
template <class I, class Base, class Object> InterfaceEntry entryVia(Object* object) noexcept {
    return {&I::kIid, static_cast<I*>(static_cast<Base*>(object))};
}

// queryInterface over a table of entries: for a known identifier, writes the entry's pointer to
// `out`, adds a reference through it and answers kResultOk; otherwise writes null (when `out`
// is not null) and answers kNoInterface, or kInvalidArgument for a null pointer. [any thread]
tresult answerInterface(std::span<const InterfaceEntry> entries, const TUID* iid,
                        void** out) noexcept;

} // namespace halyard::vst3
