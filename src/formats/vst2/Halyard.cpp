#include "formats/vst2/Halyard.h"

#include "editor/Editor.h"
#include "params/Text.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

namespace halyard::formats::vst2 {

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

std::int16_t toEdge(int pixels) noexcept {
    constexpr int kLargest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(pixels < 0 ? 0 : pixels > kLargest ? kLargest : pixels);
}

// The editor window's contents. Building it can fail (memory): then there is no window, and the
// host keeps its own view.
std::unique_ptr<editor::EditorView> makeEditor(editor::EditorHost& host) {
    try {
        return std::make_unique<editor::Editor>(host);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

Halyard::Halyard(vst::HostCallback host, const platform::TickClock& clock,
                 engine::DirectPorts::System portSystem)
    : AudioEffectX(host, kPrograms, 0), engine_(clock, portSystem) {
    canProcessReplacing();
    isSynth();
    setNumInputs(kChannels);
    setNumOutputs(kChannels);
    setUniqueID(kUniqueId);
    setNumParams(static_cast<std::int32_t>(engine_.parameterCount()));
    params::copyText(programName_.size(), programName_.data(), kDefaultProgramName);
    setEditorFactory(&makeEditor);
}

void Halyard::resume() noexcept {
    AudioEffectX::resume();
    engine_.resume();
}

void Halyard::setParameter(std::int32_t index, float value) noexcept {
    if (index >= 0) {
        engine_.setHostValue(static_cast<std::size_t>(index), value);
    }
}

void Halyard::setSampleRate(float sampleRate) noexcept {
    AudioEffectX::setSampleRate(sampleRate);
    engine_.setSampleRate(sampleRate);
}

float Halyard::getParameter(std::int32_t index) noexcept {
    return index >= 0 ? engine_.hostValue(static_cast<std::size_t>(index)) : 0.0F;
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
    const bool inside = index >= 0 && engine_.isIndex(static_cast<std::size_t>(index));
    fillText(vst::kParamLabelCapacity, label,
             inside ? engine_.device().parameter(static_cast<std::size_t>(index)).label() : "");
}

void Halyard::getParameterDisplay(std::int32_t index, char* text) noexcept {
    if (index < 0 || !engine_.isIndex(static_cast<std::size_t>(index))) {
        params::copyText(vst::kParamDisplayCapacity, text, "");
        return;
    }
    engine_.device()
        .parameter(static_cast<std::size_t>(index))
        .getDisplay(vst::kParamDisplayCapacity, text);
}

void Halyard::getParameterName(std::int32_t index, char* text) noexcept {
    const bool inside = index >= 0 && engine_.isIndex(static_cast<std::size_t>(index));
    fillText(vst::kParamNameCapacity, text,
             inside ? engine_.device().parameter(static_cast<std::size_t>(index)).name() : "");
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
    if (value < 0 || !engine_.isIndex(static_cast<std::uintptr_t>(value))) {
        params::copyText(vst::kParamDisplayCapacity, text, "");
        return 0;
    }
    engine_.device()
        .parameter(static_cast<std::size_t>(value))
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
    if (events == nullptr || events->numEvents <= 0) {
        return 0;
    }
    const auto send = [this](vst::VstEvents* record) noexcept { sendToHost(record); };
    // The record is declared with room for two pointers and allocated with room for all of
    // them: read them through a plain pointer, not the two-element array.
    vst::VstEvent* const* list = events->events;
    bool consumed = false;
    echo_.clear();
    for (std::int32_t i = 0; i < events->numEvents; ++i) {
        vst::VstEvent* event = list[i];
        bool taken = false;
        if (event != nullptr && event->type == vst::kVstSysExType) {
            const auto* sysex = reinterpret_cast<const vst::VstMidiSysexEvent*>(event);
            taken = sysex->sysexDump != nullptr && sysex->dumpBytes > 0 &&
                    engine_.takeMidi({reinterpret_cast<const std::uint8_t*>(sysex->sysexDump),
                                      static_cast<std::size_t>(sysex->dumpBytes)});
        }
        if (taken && !consumed) {
            // From here on the host's record no longer fits: what came before goes back
            // through our own.
            consumed = true;
            for (std::int32_t before = 0; before < i; ++before) {
                echo_.add(list[before], send);
            }
        } else if (!taken && consumed) {
            echo_.add(event, send);
        }
    }
    if (consumed) {
        echo_.flush(send);
    } else {
        send(events); // nothing consumed: the very record the host gave, all of it at once
    }
    return 0;
}

void Halyard::sendToHost(vst::VstEvents* events) noexcept {
    if (events != nullptr && hostCallback() != nullptr) {
        sendVstEventsToHost(events);
    }
}

void Halyard::processReplacing(float** inputs, float** outputs,
                               std::int32_t sampleFrames) noexcept {
    // Without a host callback nothing could leave: the engine keeps the values waiting.
    const engine::HostMessages messages = engine_.runBlock(sampleFrames, hostCallback() != nullptr);
    sendToHost(output_.build(messages));
    // The host hears of every value the instrument changed, so its view and automation
    // recording follow the instrument. Sent after the block's lock is released: a host may
    // answer audioMasterAutomate with a setParameter of the same value, which finds the lock
    // free and sends nothing (the instrument already holds that value). Hosts accept
    // audioMasterAutomate from the audio thread, where plug-ins that turn MIDI into parameter
    // changes call it too; at most a bounded number per block keeps the block short.
    for (const engine::ReportedValue& reported : engine_.reported()) {
        callHost(vst::audioMasterAutomate, static_cast<std::int32_t>(reported.index), 0, nullptr,
                 reported.normalized);
    }
    if (inputs == nullptr || outputs == nullptr || sampleFrames <= 0) {
        return;
    }
    for (std::int32_t channel = 0; channel < kChannels; ++channel) {
        copyChannel(inputs[channel], outputs[channel], sampleFrames);
    }
}

bool Halyard::string2parameter(std::int32_t index, char* text) noexcept {
    if (text == nullptr) {
        return true; // the host only asks whether typed values are read
    }
    // A typed value is short; a text without its zero in reach is no value of any parameter.
    constexpr std::size_t kTypedTextLimit = 256;
    const void* end = std::memchr(text, '\0', kTypedTextLimit);
    if (end == nullptr || index < 0) {
        return false;
    }
    const std::string_view typed{text,
                                 static_cast<std::size_t>(static_cast<const char*>(end) - text)};
    float normalized = 0.0F;
    if (!engine_.parseValue(static_cast<std::size_t>(index), typed, normalized)) {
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
    int width = 0;
    int height = 0;
    if (!editor_.size(width, height)) {
        return false;
    }
    rect_ = {0, 0, toEdge(height), toEdge(width)};
    *rect = &rect_;
    return true;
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

void Halyard::beginEdit(std::size_t index) noexcept {
    callHost(vst::audioMasterBeginEdit, static_cast<std::int32_t>(index));
}

void Halyard::valueChanged(std::size_t index, float normalized) noexcept {
    callHost(vst::audioMasterAutomate, static_cast<std::int32_t>(index), 0, nullptr, normalized);
}

void Halyard::endEdit(std::size_t index) noexcept {
    callHost(vst::audioMasterEndEdit, static_cast<std::int32_t>(index));
}

} // namespace halyard::formats::vst2
