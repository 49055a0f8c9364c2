#include "plugin/Halyard.h"

#include "device/Indices.h"
#include "params/Text.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string_view>

namespace halyard::plugin {

namespace {

constexpr std::int32_t kPrograms = 1;
constexpr std::int32_t kChannels = 2;
constexpr std::size_t kCanDoLength = 32;

// Host texts are zero-filled to their full size, then cut: hosts copy fixed-size records.
void fillText(std::size_t capacity, char* buffer, std::string_view text) noexcept {
    std::memset(buffer, 0, capacity);
    params::copyText(capacity, buffer, text);
}

void copyChannel(const float* input, float* output, std::int32_t frames) noexcept {
    if (input == nullptr || output == nullptr || input == output) {
        return;
    }
    std::memmove(output, input, static_cast<std::size_t>(frames) * sizeof(float));
}

} // namespace

Halyard::Halyard(vst::HostCallback host, const platform::TickClock& clock)
    : AudioEffectX(host, kPrograms, 0), clock_(clock), device_(clock) {
    canProcessReplacing();
    isSynth();
    setNumInputs(kChannels);
    setNumOutputs(kChannels);
    setUniqueID(kUniqueId);
    setNumParams(static_cast<std::int32_t>(device_.parameterCount()));
    params::copyText(programName_.size(), programName_.data(), kDefaultProgramName);
}

// Waiting messages live inline in the ring and go with it; nothing else to free.
Halyard::~Halyard() = default;

bool Halyard::isIndex(std::int32_t index) const noexcept {
    return index >= 0 && static_cast<std::size_t>(index) < device_.parameterCount();
}

void Halyard::setParameter(std::int32_t index, float value) noexcept {
    // A misbehaving host cannot send an out-of-range value to the instrument: NaN is ignored and
    // everything else is brought into 0..1 before any test.
    if (!isIndex(index) || std::isnan(value)) {
        return;
    }
    const float normalized = value < 0.0F ? 0.0F : (value > 1.0F ? 1.0F : value);
    const std::lock_guard<SpinLock> guard(producerLock_);
    changeParameter(static_cast<std::size_t>(index), normalized);
}

void Halyard::changeParameter(std::size_t index, float normalized) noexcept {
    params::ParameterValue& parameter = device_.parameter(index);
    const std::int64_t now = clock_.now();
    // The time is recorded as soon as the rate allows a send, even if the change then turns out
    // to alter nothing.
    const bool allowed = now - parameter.lastSendTime() >= device_.minSendInterval();
    if (allowed) {
        parameter.setLastSendTime(now);
    }
    const bool control = index < device::kControlCount;
    const bool tested =
        !parameter.isUnset() && !(control && parameter.hasFlag(params::kAlwaysApply));
    if (tested && (!parameter.wouldChange(normalized) || !allowed)) {
        return; // a change inside the rate window is lost, not postponed
    }

    if (!control) {
        parameter.setNormalized(normalized);
        protocol::OutgoingMessage* slot = queue_.beginPush();
        if (slot == nullptr) {
            // The ring is full: the message is dropped, but the parameter is left unsent so its
            // next change reaches the instrument whatever its value.
            parameter.markUnset();
            return;
        }
        const std::uint32_t offset =
            parameter.hasFlag(params::kPatchRelative) ? device_.patchBase() : 0;
        if (protocol::makeSysEx(parameter, factory_, offset, *slot) > 0) {
            queue_.commitPush();
        }
        return;
    }

    if (!device_.setNormalizedAt(index, normalized)) {
        return; // the rate limit and the patch selection apply here and send nothing
    }
    const params::ParameterValueBits* setting = device_.controllerSetting(index);
    if (setting == nullptr) {
        return;
    }
    protocol::OutgoingMessage* slot = queue_.beginPush();
    if (slot == nullptr) {
        parameter.markUnset();
        return;
    }
    const int length =
        parameter.encodeData(slot->storage().size(), slot->storage().data(), setting->intValue());
    if (length > 0) {
        slot->setSize(static_cast<std::size_t>(length));
        queue_.commitPush();
    }
}

float Halyard::getParameter(std::int32_t index) noexcept {
    return isIndex(index) ? device_.parameter(static_cast<std::size_t>(index)).getNormalized()
                          : 0.0F;
}

void Halyard::setProgramName(char* name) noexcept {
    const std::size_t limit = programName_.size() - 1;
    const void* end = std::memchr(name, '\0', limit);
    const std::size_t length =
        end == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(end) - name);
    fillText(programName_.size(), programName_.data(), {name, length});
}

void Halyard::getProgramName(char* name) noexcept {
    fillText(vst::kProgramNameCapacity, name, programName_.data());
}

void Halyard::getParameterLabel(std::int32_t index, char* label) noexcept {
    fillText(vst::kParamLabelCapacity, label,
             isIndex(index) ? device_.parameter(static_cast<std::size_t>(index)).label() : "");
}

void Halyard::getParameterDisplay(std::int32_t index, char* text) noexcept {
    if (!isIndex(index)) {
        params::copyText(vst::kParamDisplayCapacity, text, "");
        return;
    }
    device_.parameter(static_cast<std::size_t>(index)).getDisplay(vst::kParamDisplayCapacity, text);
}

void Halyard::getParameterName(std::int32_t index, char* text) noexcept {
    fillText(vst::kParamNameCapacity, text,
             isIndex(index) ? device_.parameter(static_cast<std::size_t>(index)).name() : "");
}

bool Halyard::getEffectName(char* name) noexcept {
    fillText(vst::kEffectNameCapacity, name, kEffectName);
    return true;
}

bool Halyard::getVendorString(char* text) noexcept {
    fillText(vst::kVendorStringCapacity, text, kVendorName);
    return true;
}

bool Halyard::getProductString(char* text) noexcept {
    fillText(vst::kProductStringCapacity, text, kProductName);
    return true;
}

std::int32_t Halyard::getVendorVersion() noexcept {
    return kVendorVersion;
}

std::intptr_t Halyard::vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr,
                                      float opt) noexcept {
    // REAPER asks for the text of any value of any parameter without setting it: index is the
    // parameter-display opcode, value the parameter, ptr the text buffer, opt the value.
    if (index != vst::effGetParamDisplay || ptr == nullptr) {
        return 0;
    }
    auto* text = static_cast<char*>(ptr);
    if (value < 0 || static_cast<std::uintptr_t>(value) >= device_.parameterCount()) {
        params::copyText(vst::kParamDisplayCapacity, text, "");
        return 0;
    }
    device_.parameter(static_cast<std::size_t>(value))
        .formatNormalized(vst::kParamDisplayCapacity, text, opt);
    return kCockosAnswer;
}

std::int32_t Halyard::canDo(const char* text) noexcept {
    if (text == nullptr) {
        return 0;
    }
    if (std::strncmp(text, "hasCockosExtensions", kCanDoLength) == 0) {
        return static_cast<std::int32_t>(kCockosExtensions);
    }
    if (std::strncmp(text, "sendVstMidiEvent", kCanDoLength) == 0 ||
        std::strncmp(text, "receiveVstMidiEvent", kCanDoLength) == 0) {
        return 1;
    }
    return -1;
}

std::int32_t Halyard::processEvents(vst::VstEvents* events) noexcept {
    // Incoming MIDI goes straight back out: the host gets the very record it gave.
    if (hostCallback() != nullptr) {
        sendVstEventsToHost(events);
    }
    return 0;
}

void Halyard::processReplacing(float** inputs, float** outputs,
                               std::int32_t sampleFrames) noexcept {
    sendWaitingMessages(sampleFrames);
    if (inputs == nullptr || outputs == nullptr || sampleFrames <= 0) {
        return;
    }
    for (std::int32_t channel = 0; channel < kChannels; ++channel) {
        copyChannel(inputs[channel], outputs[channel], sampleFrames);
    }
}

void Halyard::sendWaitingMessages(std::int32_t sampleFrames) noexcept {
    // Counted once: messages that arrive while the block runs wait for the next block.
    const std::uint32_t count = queue_.pending();
    if (count == 0) {
        return;
    }
    // Spread evenly over the block; more messages than frames all land on frame 0.
    const std::int32_t interval =
        sampleFrames > 0 ? sampleFrames / static_cast<std::int32_t>(count) : 0;
    eventList_.numEvents = 0;
    eventList_.reserved = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const protocol::OutgoingMessage& message = queue_.peek(i);
        const std::int32_t delta = static_cast<std::int32_t>(i) * interval;
        if (message.empty()) {
            continue;
        }
        const std::uint8_t status = message.data()[0];
        vst::VstEvent* event = nullptr;
        if (status == protocol::kSysExStart) {
            vst::VstMidiSysexEvent& sysex = sysexEvents_[i];
            sysex = {};
            sysex.type = vst::kVstSysExType;
            sysex.byteSize = static_cast<std::int32_t>(sizeof(vst::VstMidiSysexEvent));
            sysex.deltaFrames = delta;
            sysex.dumpBytes = static_cast<std::int32_t>(message.size());
            // The event points at the slot's own bytes; the slot is handed back only after the
            // host call returns. The interface declares the pointer non-const; hosts only read it.
            sysex.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(message.data()));
            event = reinterpret_cast<vst::VstEvent*>(&sysex);
        } else if ((status & 0xF0U) == 0xB0U && message.size() >= 3) {
            vst::VstMidiEvent& midi = midiEvents_[i];
            midi = {};
            midi.type = vst::kVstMidiType;
            midi.byteSize = static_cast<std::int32_t>(sizeof(vst::VstMidiEvent));
            midi.deltaFrames = delta;
            for (std::size_t b = 0; b < 3; ++b) {
                midi.midiData[b] = static_cast<char>(message.data()[b]);
            }
            event = reinterpret_cast<vst::VstEvent*>(&midi);
        }
        if (event != nullptr) {
            eventList_.events[static_cast<std::size_t>(eventList_.numEvents++)] = event;
        }
    }
    if (hostCallback() != nullptr) {
        sendVstEventsToHost(reinterpret_cast<vst::VstEvents*>(&eventList_));
    }
    queue_.release(count);
}

// ---- Typed values ----

bool Halyard::string2parameter(std::int32_t index, char* text) noexcept {
    if (text == nullptr) {
        return true; // the host only asks whether typed values are read
    }
    // A typed value is short; a text without its zero in reach is no value of any parameter.
    constexpr std::size_t kTypedTextLimit = 256;
    const void* end = std::memchr(text, '\0', kTypedTextLimit);
    if (end == nullptr || !isIndex(index)) {
        return false;
    }
    const std::string_view typed{text,
                                 static_cast<std::size_t>(static_cast<const char*>(end) - text)};
    float normalized = 0.0F;
    if (!device_.parameter(static_cast<std::size_t>(index)).parseText(typed, normalized)) {
        return false;
    }
    setParameter(index, normalized);
    return true;
}

// ---- Editor ----

void Halyard::setEditorFactory(EditorViewFactory factory) noexcept {
    editor_.setFactory(factory);
    hasEditor(editor_.available());
}

bool Halyard::editGetRect(vst::ERect** rect) noexcept {
    return editor_.getRect(rect);
}

bool Halyard::editOpen(void* parent) noexcept {
    return editor_.open(parent);
}

void Halyard::editClose() noexcept {
    editor_.close();
}

void Halyard::editIdle() noexcept {
    editor_.idle();
}

} // namespace halyard::plugin
