#pragma once

#include "vst/VstAbi.h"

#include <cstdint>

namespace halyard::vst {

// The C++ side of one plug-in instance. It owns the AEffect record the host holds; the record's
// entries are static functions that find this object through `object` and call the virtual
// operations below, which a derived effect overrides.
//
// Every operation is noexcept and so must every override be: an exception cannot cross into the
// host. The entries also catch whatever might still be thrown and answer 0.
//
// Lifetime: the entry point creates the object with `new` and hands the record to the host; the
// host's effClose deletes the object (and with it the record), so nothing may touch either after
// the dispatcher has answered effClose.
//
// Parameter indices from the host are checked once, here: setParameter, getParameter, the three
// parameter text operations and canParameterBeAutomated are reached only with
// 0 <= index < numParams. Outside that range a write is ignored, a value reads 0 and a text
// request gets an empty text.
class AudioEffect {
public:
    AudioEffect(HostCallback host, std::int32_t numPrograms, std::int32_t numParams) noexcept;
    virtual ~AudioEffect() = default;

    // The record points back at this object, so the object stays where it was built.
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;
    AudioEffect(AudioEffect&&) = delete;
    AudioEffect& operator=(AudioEffect&&) = delete;

    AEffect* effect() noexcept { return &effect_; }
    HostCallback hostCallback() const noexcept { return host_; }

    // Routes one host request; opcodes it does not know answer 0. effClose deletes this object
    // and answers 1: an override must return at once after passing effClose on.
    virtual std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                     void* ptr, float opt) noexcept;

    // [audio thread]
    virtual void processReplacing(float** inputs, float** outputs,
                                  std::int32_t sampleFrames) noexcept;

    virtual void setParameter(std::int32_t index, float value) noexcept;
    virtual float getParameter(std::int32_t index) noexcept;

    // The text operations write into host buffers of the sizes named in VstAbi.h
    // (kProgramNameCapacity, kParamLabelCapacity, kParamDisplayCapacity, kParamNameCapacity).
    virtual void setProgramName(char* name) noexcept;
    virtual void getProgramName(char* name) noexcept;
    virtual void getParameterLabel(std::int32_t index, char* label) noexcept;
    virtual void getParameterDisplay(std::int32_t index, char* text) noexcept;
    virtual void getParameterName(std::int32_t index, char* text) noexcept;

    virtual void setSampleRate(float sampleRate) noexcept;
    virtual void setBlockSize(std::int32_t blockSize) noexcept;
    virtual void suspend() noexcept;
    virtual void resume() noexcept;

    virtual bool canParameterBeAutomated(std::int32_t index) noexcept;

    // The editor window, offered to the host only when the effect calls hasEditor(). A host asks
    // for the size first, then opens the window inside its own parent window (an X11 Window id
    // on Linux, an HWND on Windows), calls editIdle now and then (or never) and closes it.
    // editGetRect writes a pointer to a rectangle the effect owns and keeps valid until the next
    // call; it answers false when there is no editor. editOpen answers true when a window opened.
    // [interface thread]
    virtual bool editGetRect(ERect** rect) noexcept;
    virtual bool editOpen(void* parent) noexcept;
    virtual void editClose() noexcept;
    virtual void editIdle() noexcept;

protected:
    // Answers 0 without a host callback, so an effect built for a test needs no host.
    std::intptr_t callHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) noexcept;

    bool isParameterIndex(std::int32_t index) const noexcept {
        return index >= 0 && index < effect_.numParams;
    }
    bool hasFlag(std::int32_t flag) const noexcept { return (effect_.flags & flag) != 0; }

    void setNumInputs(std::int32_t count) noexcept { effect_.numInputs = count; }
    void setNumOutputs(std::int32_t count) noexcept { effect_.numOutputs = count; }
    void setUniqueID(std::int32_t id) noexcept { effect_.uniqueID = id; }
    void setNumParams(std::int32_t count) noexcept { effect_.numParams = count; }
    void canProcessReplacing(bool state = true) noexcept { setFlag(effFlagsCanReplacing, state); }
    void isSynth(bool state = true) noexcept { setFlag(effFlagsIsSynth, state); }
    void hasEditor(bool state = true) noexcept { setFlag(effFlagsHasEditor, state); }

private:
    void setFlag(std::int32_t flag, bool state) noexcept;

    AEffect effect_;
    HostCallback host_;
};

} // namespace halyard::vst
