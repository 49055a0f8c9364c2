#include "vst/EffectBase.h"

namespace halyard::vst {
namespace {

AudioEffect* self(AEffect* effect) noexcept {
    return static_cast<AudioEffect*>(effect->object);
}

// The record's entries. Each one is the last line of defence before the host: whatever is
// thrown below it ends here as an answer of 0.

std::intptr_t HALYARD_VSTCALL dispatchEntry(AEffect* effect, std::int32_t opcode,
                                            std::int32_t index, std::intptr_t value, void* ptr,
                                            float opt) noexcept {
    try {
        // On effClose the object is gone when this returns; only the answer is passed on.
        return self(effect)->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// The old accumulating call adds into the outputs. The effect only knows how to replace them,
// and a host that offers processReplacing uses it, so this entry leaves the outputs untouched.
void HALYARD_VSTCALL processEntry(AEffect* /*effect*/, float** /*inputs*/, float** /*outputs*/,
                                  std::int32_t /*sampleFrames*/) noexcept {}

void HALYARD_VSTCALL processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                           std::int32_t sampleFrames) noexcept {
    try {
        self(effect)->processReplacing(inputs, outputs, sampleFrames);
    } catch (...) {
    }
}

// The double-precision flag is never set, so no host should call this.
void HALYARD_VSTCALL processDoubleReplacingEntry(AEffect* /*effect*/, double** /*inputs*/,
                                                 double** /*outputs*/,
                                                 std::int32_t /*sampleFrames*/) noexcept {}

void HALYARD_VSTCALL setParameterEntry(AEffect* effect, std::int32_t index, float value) noexcept {
    try {
        if (index >= 0 && index < effect->numParams) {
            self(effect)->setParameter(index, value);
        }
    } catch (...) {
    }
}

float HALYARD_VSTCALL getParameterEntry(AEffect* effect, std::int32_t index) noexcept {
    try {
        if (index >= 0 && index < effect->numParams) {
            return self(effect)->getParameter(index);
        }
    } catch (...) {
    }
    return 0.0F;
}

} // namespace

AudioEffect::AudioEffect(HostCallback host, std::int32_t numPrograms,
                         std::int32_t numParams) noexcept
    : effect_{}, host_{host} {
    effect_.magic = kEffectMagic;
    effect_.dispatcher = &dispatchEntry;
    effect_.process = &processEntry;
    effect_.setParameter = &setParameterEntry;
    effect_.getParameter = &getParameterEntry;
    effect_.numPrograms = numPrograms;
    effect_.numParams = numParams;
    effect_.ioRatio = 1.0F;
    effect_.object = this;
    effect_.version = 1;
    effect_.processReplacing = &processReplacingEntry;
    effect_.processDoubleReplacing = &processDoubleReplacingEntry;
}

std::intptr_t AudioEffect::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                      void* ptr, float opt) noexcept {
    auto* text = static_cast<char*>(ptr);
    // A parameter text request outside the list gets an empty text rather than none at all, so
    // a host that prints the buffer regardless prints nothing.
    auto parameterText = [&](void (AudioEffect::*operation)(std::int32_t, char*)) {
        if (text == nullptr) {
            return;
        }
        if (isParameterIndex(index)) {
            (this->*operation)(index, text);
        } else {
            text[0] = '\0';
        }
    };

    switch (opcode) {
    case effClose:
        // The entry point made the object with new and handed it to the host; this is the
        // matching delete.
        delete this;
        return 1;
    case effSetProgramName:
        if (text != nullptr) {
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (text != nullptr) {
            getProgramName(text);
        }
        return 0;
    case effGetParamLabel:
        parameterText(&AudioEffect::getParameterLabel);
        return 0;
    case effGetParamDisplay:
        parameterText(&AudioEffect::getParameterDisplay);
        return 0;
    case effGetParamName:
        parameterText(&AudioEffect::getParameterName);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<std::int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value == 0) {
            suspend();
        } else {
            resume();
        }
        return 0;
    case effEditGetRect:
        if (ptr == nullptr) {
            return 0;
        }
        return editGetRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editOpen(ptr) ? 1 : 0;
    case effEditClose:
        editClose();
        return 0;
    case effEditIdle:
        editIdle();
        return 0;
    case effCanBeAutomated:
        return isParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    default:
        return 0;
    }
}

void AudioEffect::processReplacing(float** /*inputs*/, float** /*outputs*/,
                                   std::int32_t /*sampleFrames*/) noexcept {}
void AudioEffect::setParameter(std::int32_t /*index*/, float /*value*/) noexcept {}
float AudioEffect::getParameter(std::int32_t /*index*/) noexcept {
    return 0.0F;
}
void AudioEffect::setProgramName(char* /*name*/) noexcept {}
void AudioEffect::getProgramName(char* /*name*/) noexcept {}
void AudioEffect::getParameterLabel(std::int32_t /*index*/, char* /*label*/) noexcept {}
void AudioEffect::getParameterDisplay(std::int32_t /*index*/, char* /*text*/) noexcept {}
void AudioEffect::getParameterName(std::int32_t /*index*/, char* /*text*/) noexcept {}
void AudioEffect::setSampleRate(float /*sampleRate*/) noexcept {}
void AudioEffect::setBlockSize(std::int32_t /*blockSize*/) noexcept {}
void AudioEffect::suspend() noexcept {}
void AudioEffect::resume() noexcept {}

bool AudioEffect::editGetRect(ERect** /*rect*/) noexcept {
    return false;
}
bool AudioEffect::editOpen(void* /*parent*/) noexcept {
    return false;
}
void AudioEffect::editClose() noexcept {}
void AudioEffect::editIdle() noexcept {}

bool AudioEffect::canParameterBeAutomated(std::int32_t index) noexcept {
    return isParameterIndex(index);
}

std::intptr_t AudioEffect::callHost(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                    void* ptr, float opt) noexcept {
    if (host_ == nullptr) {
        return 0;
    }
    return host_(&effect_, opcode, index, value, ptr, opt);
}

void AudioEffect::setFlag(std::int32_t flag, bool state) noexcept {
    if (state) {
        effect_.flags |= flag;
    } else {
        effect_.flags &= ~flag;
    }
}

} // namespace halyard::vst
