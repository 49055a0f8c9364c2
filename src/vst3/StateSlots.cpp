/*
 * Forwards each interface's state calls to the renamed operation of the same class and hands its
 * result back unchanged, so that one object can keep two separate states.
 */
#include "vst3/StateSlots.h"

namespace halyard::vst3 {

tresult HALYARD_VST3CALL ComponentStateSlots::setState(IBStream* state) noexcept {
    return restoreState(state);
}

tresult HALYARD_VST3CALL ComponentStateSlots::getState(IBStream* state) noexcept {
    return storeState(state);
}

tresult HALYARD_VST3CALL ControllerStateSlots::setState(IBStream* state) noexcept {
    return restoreControllerState(state);
}

tresult HALYARD_VST3CALL ControllerStateSlots::getState(IBStream* state) noexcept {
    return storeControllerState(state);
}

} // namespace halyard::vst3
