#pragma once

// queryInterface as a table: the identifiers an object answers for and, for each, the part of the
// object that answers.

#include "vst3/Interfaces.h"

#include <span>

namespace halyard::vst3 {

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
