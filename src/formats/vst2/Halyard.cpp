#include "formats/vst2/Halyard.h"

#include "device/Indices.h"
#include "editor/Editor.h"
#include "params/Text.h"
#include "platform/Settings.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace halyard::formats::vst2 {

namespace {

constexpr std::int32_t kPrograms = 1;
constexpr std::int32_t kChannels = 2;
constexpr std::size_t kCanDoLength = 32;
// Messages from our own input port read per block, so a flood never starves the block.
constexpr std::size_t kInputPerBlock = 64;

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
                 DirectPorts::System portSystem)
    : AudioEffectX(host, kPrograms, 0), clock_(clock), device_(clock), receiver_(device_, factory_),
      delivery_(device_, factory_, clock, receiver_), ports_(clock, portSystem) {
    canProcessReplacing();
    isSynth();
    setNumInputs(kChannels);
    setNumOutputs(kChannels);
    setUniqueID(kUniqueId);
    setNumParams(static_cast<std::int32_t>(device_.parameterCount()));
    params::copyText(programName_.size(), programName_.data(), kDefaultProgramName);
    device_.attachStatus(device::kReceive, &receiver_);
    device_.attachStatus(device::kMidiPort, &ports_);
    setEditorFactory(&makeEditor);
}

// Waiting values live in the delivery's fixed arrays and go with it; the receiver goes before
// the device, so the parameter that shows its state lets go of it first.
Halyard::~Halyard() {
    device_.attachStatus(device::kReceive, nullptr);
    device_.attachStatus(device::kMidiPort, nullptr);
}

void Halyard::resume() noexcept {
    AudioEffectX::resume();
    openPorts(platform::loadSettings());
}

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
    delivery_.change(static_cast<std::size_t>(index), normalized);
}

void Halyard::setSampleRate(float sampleRate) noexcept {
    AudioEffectX::setSampleRate(sampleRate);
    delivery_.setSampleRate(sampleRate);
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
    if (events == nullptr || events->numEvents <= 0) {
        return 0;
    }
    // What the instrument sends us (its data sets, replies to our requests, and anything else of
    // its model) is consumed: echoed, it would go straight back into the instrument. Everything
    // else goes back out unchanged and in order.
    const std::int64_t now = clock_.now();
    std::int32_t kept = 0;
    bool consumed = false;
    echoList_.numEvents = 0;
    echoList_.reserved = 0;
    // The record is declared with room for two pointers and allocated with room for all of
    // them: read them through a plain pointer, not the two-element array.
    vst::VstEvent* const* list = events->events;
    for (std::int32_t i = 0; i < events->numEvents; ++i) {
        vst::VstEvent* event = list[i];
        if (event != nullptr && event->type == vst::kVstSysExType) {
            const auto* sysex = reinterpret_cast<const vst::VstMidiSysexEvent*>(event);
            if (sysex->sysexDump != nullptr && sysex->dumpBytes > 0 &&
                receiver_.take({reinterpret_cast<const std::uint8_t*>(sysex->sysexDump),
                                static_cast<std::size_t>(sysex->dumpBytes)},
                               now)) {
                consumed = true;
                continue;
            }
        }
        if (kept == static_cast<std::int32_t>(echoList_.events.size())) {
            echo(reinterpret_cast<vst::VstEvents*>(&echoList_), kept);
            kept = 0;
        }
        echoList_.events[static_cast<std::size_t>(kept++)] = event;
    }
    if (!consumed) {
        echo(events, events->numEvents); // the very record the host gave
    } else if (kept > 0) {
        echo(reinterpret_cast<vst::VstEvents*>(&echoList_), kept);
    }
    return 0;
}

void Halyard::echo(vst::VstEvents* events, std::int32_t count) noexcept {
    if (hostCallback() == nullptr) {
        return;
    }
    if (events == reinterpret_cast<vst::VstEvents*>(&echoList_)) {
        echoList_.numEvents = count;
    }
    sendVstEventsToHost(events);
}

void Halyard::processReplacing(float** inputs, float** outputs,
                               std::int32_t sampleFrames) noexcept {
    // What the instrument sent to our own input port takes the road of the host's MIDI input.
    const std::int64_t now = clock_.now();
    ports_.drainInput(kInputPerBlock,
                      [&](std::span<const std::uint8_t> message) { receiver_.take(message, now); });
    if (ports_.holdsOutput()) {
        sendToPort(sampleFrames);
    } else {
        sendWaitingMessages(sampleFrames);
    }
    reportReceivedValues();
    if (inputs == nullptr || outputs == nullptr || sampleFrames <= 0) {
        return;
    }
    for (std::int32_t channel = 0; channel < kChannels; ++channel) {
        copyChannel(inputs[channel], outputs[channel], sampleFrames);
    }
}

// The host hears of every value the instrument changed, so its view and automation recording
// follow the instrument. Called on the audio thread, after the delivery's lock is released: a
// host may answer audioMasterAutomate with a setParameter of the same value, which finds the
// lock free and sends nothing (the instrument already holds that value). Hosts accept
// audioMasterAutomate from the audio thread, where plug-ins that turn MIDI into parameter
// changes call it too; at most a bounded number per block keeps the block short.
void Halyard::reportReceivedValues() noexcept {
    for (const Delivery::Applied& applied : delivery_.applied()) {
        callHost(vst::audioMasterAutomate, static_cast<std::int32_t>(applied.index), 0, nullptr,
                 applied.normalized);
    }
}

// Our own port takes the messages instead of the host: no more than its sender has room for, so
// nothing taken from the delivery is ever dropped; while the port opens, nothing leaves.
void Halyard::sendToPort(std::int32_t sampleFrames) noexcept {
    ports_.setUsb(device_.bits(device::kMidiLink).intValue() != 0);
    const std::size_t room = ports_.room();
    const std::size_t count = delivery_.collect(
        sampleFrames, std::span(blockMessages_)
                          .first(room < blockMessages_.size() ? room : blockMessages_.size()));
    for (std::size_t i = 0; i < count; ++i) {
        ports_.send(blockMessages_[i]);
    }
}

void Halyard::sendWaitingMessages(std::int32_t sampleFrames) noexcept {
    // Without a host nothing could leave: the values keep waiting instead of being lost.
    if (hostCallback() == nullptr) {
        return;
    }
    const std::size_t count = delivery_.collect(sampleFrames, blockMessages_);
    if (count == 0) {
        return;
    }
    // Spread evenly over the block; more messages than frames all land on frame 0.
    const std::int32_t interval =
        sampleFrames > 0 ? sampleFrames / static_cast<std::int32_t>(count) : 0;
    eventList_.numEvents = 0;
    eventList_.reserved = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const protocol::OutgoingMessage& message = blockMessages_[i];
        const std::int32_t delta = static_cast<std::int32_t>(i) * interval;
        const std::uint8_t status = message.data()[0];
        vst::VstEvent* event = nullptr;
        if (status == protocol::kSysExStart) {
            vst::VstMidiSysexEvent& sysex = sysexEvents_[i];
            sysex = {};
            sysex.type = vst::kVstSysExType;
            sysex.byteSize = static_cast<std::int32_t>(sizeof(vst::VstMidiSysexEvent));
            sysex.deltaFrames = delta;
            sysex.dumpBytes = static_cast<std::int32_t>(message.size());
            // The event points at the block's own copy of the bytes, which lives until the next
            // block. The interface declares the pointer non-const; hosts only read it.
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
    sendVstEventsToHost(reinterpret_cast<vst::VstEvents*>(&eventList_));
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

} // namespace halyard::formats::vst2
