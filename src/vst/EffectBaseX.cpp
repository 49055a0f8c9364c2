/*
 * Answers the host requests of the extended interface and hands every other opcode to
 * AudioEffect::dispatcher. The switch filters null pointers and bad indices for the operations
 * that rely on it, then turns their results into the integer the host expects. Calls towards the
 * host go through callHost, which yields 0 when there is no callback.
 */
#include "vst/EffectBaseX.h"

namespace halyard::vst {

std::intptr_t AudioEffectX::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt) noexcept {
    auto* text = static_cast<char*>(ptr);
    auto answer = [](bool wrote) -> std::intptr_t { return wrote ? 1 : 0; };

    switch (opcode) {
    case effProcessEvents:
        return ptr == nullptr ? 0 : processEvents(static_cast<VstEvents*>(ptr));
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return text == nullptr ? 0 : answer(getEffectName(text));
    case effGetVendorString:
        return text == nullptr ? 0 : answer(getVendorString(text));
    case effGetProductString:
        return text == nullptr ? 0 : answer(getProductString(text));
    case effGetVendorVersion:
        return getVendorVersion();
    // Nothing is checked here, so an override must validate index and ptr itself.
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text == nullptr ? 0 : canDo(text);
    // Unlike the text requests above, a null text is let through, because it carries a meaning of
    // its own; only the index is guarded.
    case effString2Parameter:
        return isParameterIndex(index) ? answer(string2parameter(index, text)) : 0;
    case effGetVstVersion:
        return getVstVersion();
    default:
        // effClose takes this path and deletes the object, so no member may be touched once this
        // call returns.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// Reached through the base dispatcher when effMainsChanged carries a non-zero value, so the MIDI
// request is repeated at every such switch-on.
void AudioEffectX::resume() noexcept {
    AudioEffect::resume();
    wantEvents();
}

std::int32_t AudioEffectX::processEvents(VstEvents* /*events*/) noexcept {
    return 0;
}
bool AudioEffectX::getEffectName(char* /*name*/) noexcept {
    return false;
}
bool AudioEffectX::getVendorString(char* /*text*/) noexcept {
    return false;
}
bool AudioEffectX::getProductString(char* /*text*/) noexcept {
    return false;
}
std::int32_t AudioEffectX::getVendorVersion() noexcept {
    return 0;
}

std::intptr_t AudioEffectX::vendorSpecific(std::int32_t /*index*/, std::intptr_t /*value*/,
                                           void* /*ptr*/, float /*opt*/) noexcept {
    return 0;
}

std::int32_t AudioEffectX::canDo(const char* /*text*/) noexcept {
    return 0;
}

std::int32_t AudioEffectX::getPlugCategory() noexcept {
    // Reads the flag at each request, so it follows isSynth(): with 0x100 set the answer is 2,
    // otherwise 0.
    return hasFlag(effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::string2parameter(std::int32_t /*index*/, char* /*text*/) noexcept {
    return false;
}

std::int32_t AudioEffectX::getVstVersion() noexcept {
    return kVstVersion;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) noexcept {
    // Any non-zero answer counts as taken; without a host callback this is false.
    return callHost(audioMasterProcessEvents, 0, 0, events) != 0;
}

void AudioEffectX::wantEvents() noexcept {
    callHost(audioMasterWantMidi, 0, 1);
}

} // namespace halyard::vst
