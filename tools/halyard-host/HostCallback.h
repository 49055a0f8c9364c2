#pragma once

#include "vst/VstAbi.h"

#include <cstdint>

namespace halyard::host {

// The VST 2 host callback: answers the version question, prints the edit notifications (begin
// edit, automate, end edit) as they come, from any thread, and copies every event the plug-in
// sends into the EventLog its AEffect's `user` field points at.
std::intptr_t HALYARD_VSTCALL hostCallback(vst::AEffect* effect, std::int32_t opcode,
                                           std::int32_t index, std::intptr_t value, void* ptr,
                                           float opt) noexcept;

} // namespace halyard::host
