#pragma once

#include "vst/EffectBase.h"

#include <cstdint>

namespace halyard::vst {

// The extended base: events in both directions, identity texts, host capability questions and
// the vendor-specific door. Opcodes it does not handle go on to AudioEffect.
class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                             void* ptr, float opt) noexcept override;

    // Asks the host for MIDI, since the effect may want events as soon as it runs. An override
    // calls this one.
    void resume() noexcept override;

    // [audio thread] The record and everything it points at belong to the host for the duration
    // of the call only.
    virtual std::int32_t processEvents(VstEvents* events) noexcept;

    // Text operations answer true when they wrote the text (kEffectNameCapacity,
    // kVendorStringCapacity, kProductStringCapacity bytes at most).
    virtual bool getEffectName(char* name) noexcept;
    virtual bool getVendorString(char* text) noexcept;
    virtual bool getProductString(char* text) noexcept;
    virtual std::int32_t getVendorVersion() noexcept;

    virtual std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr,
                                         float opt) noexcept;
    // Answers 1 for yes, -1 for no and 0 for "don't know". The host's question reaches it only
    // with a text.
    virtual std::int32_t canDo(const char* text) noexcept;
    virtual std::int32_t getPlugCategory() noexcept;
    // Reads a value typed for a parameter (a zero-terminated text) and sets it; answers true when
    // it did. A null text asks only whether the effect reads typed values at all. Reached only
    // with 0 <= index < numParams.
    virtual bool string2parameter(std::int32_t index, char* text) noexcept;
    virtual std::int32_t getVstVersion() noexcept;

protected:
    // Hands events to the host; answers true when the host took them. The host must copy what it
    // keeps before it returns.
    bool sendVstEventsToHost(VstEvents* events) noexcept;
    void wantEvents() noexcept;
};

} // namespace halyard::vst
