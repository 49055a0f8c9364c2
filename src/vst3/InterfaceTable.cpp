#include "vst3/InterfaceTable.h"

namespace halyard::vst3 {

tresult answerInterface(std::span<const InterfaceEntry> entries, const TUID* iid,
                        void** out) noexcept {
    if (out == nullptr) {
        return kInvalidArgument;
    }
    *out = nullptr;
    if (iid == nullptr) {
        return kInvalidArgument;
    }
    for (const InterfaceEntry& entry : entries) {
        if (*entry.iid == *iid) {
            // The table pointer of an interface's unknown-object part is the interface's own:
            // each interface derives from FUnknown along a single line of bases.
            entry.object->addRef();
            *out = entry.object;
            return kResultOk;
        }
    }
    return kNoInterface;
}

} // namespace halyard::vst3
