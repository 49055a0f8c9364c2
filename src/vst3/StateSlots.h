#pragma once

// IComponent and IEditController both declare setState(IBStream*) and getState(IBStream*). In one
// object deriving from both, a single override of each name fills both interfaces' slots, so the
// model's state would also be written and read again as the controller's own state. An object
// derives from these two classes instead and implements the renamed operations; the four slots
// themselves are final here, so an override that would serve both again does not compile.
//
// initialize and terminate are shared on purpose: hosts call them through both interfaces of
// the one object, and one implementation answers both.

#include "vst3/Interfaces.h"

namespace halyard::vst3 {

class ComponentStateSlots : public IComponent {
public:
    tresult HALYARD_VST3CALL setState(IBStream* state) noexcept final;
    tresult HALYARD_VST3CALL getState(IBStream* state) noexcept final;

    // The whole model: read from the stream / write to it.
    virtual tresult restoreState(IBStream* state) noexcept = 0;
    virtual tresult storeState(IBStream* state) noexcept = 0;

protected:
    ~ComponentStateSlots() = default;
};

class ControllerStateSlots : public IEditController {
public:
    tresult HALYARD_VST3CALL setState(IBStream* state) noexcept final;
    tresult HALYARD_VST3CALL getState(IBStream* state) noexcept final;

    // The controller's own state, beside the model's.
    virtual tresult restoreControllerState(IBStream* state) noexcept = 0;
    virtual tresult storeControllerState(IBStream* state) noexcept = 0;

protected:
    ~ControllerStateSlots() = default;
};

} // namespace halyard::vst3
