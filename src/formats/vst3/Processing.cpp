// The audio thread's side of the plug-in: one block of process().
#include "formats/vst3/Halyard.h"

#include "protocol/RolandFactory.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace halyard::formats::vst3 {

namespace {

constexpr std::uint8_t kControlChange = 0xB0;

bool isEcho(abi::EventType type) noexcept {
    return type == abi::EventType::NoteOn || type == abi::EventType::NoteOff ||
           type == abi::EventType::PolyPressure;
}

// The event of one outgoing message: the whole system-exclusive message as a data event, a
// control change as a controller event; false for anything else.
bool eventOf(const protocol::OutgoingMessage& message, std::int32_t frame,
             abi::Event& event) noexcept {
    event = {};
    event.sampleOffset = frame;
    if (message.empty()) {
        return false;
    }
    const std::uint8_t status = message.data()[0];
    if (status == protocol::kSysExStart) {
        event.type = abi::EventType::Data;
        event.data = {static_cast<std::uint32_t>(message.size()), abi::kDataTypeSysEx,
                      message.data()};
        return true;
    }
    if ((status & 0xF0U) == kControlChange && message.size() >= 3) {
        event.type = abi::EventType::LegacyMidiCcOut;
        event.midiCCOut = {static_cast<std::uint8_t>(message.data()[1] & 0x7FU),
                           static_cast<std::int8_t>(status & 0x0FU),
                           static_cast<std::int8_t>(message.data()[2] & 0x7FU), 0};
        return true;
    }
    return false;
}

// Copies the input bus's audio to the output bus of the same index, or writes silence where
// there is no input.
void passAudio(const abi::ProcessData& data, std::int32_t frames) noexcept {
    if (data.symbolicSampleSize != abi::SymbolicSampleSize::Sample32 || data.outputs == nullptr) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(frames) * sizeof(float);
    for (std::int32_t bus = 0; bus < data.numOutputs; ++bus) {
        abi::AudioBusBuffers& out = data.outputs[bus];
        const abi::AudioBusBuffers* in =
            bus < data.numInputs && data.inputs != nullptr ? &data.inputs[bus] : nullptr;
        std::uint64_t silent = 0;
        for (std::int32_t channel = 0; channel < out.numChannels; ++channel) {
            float* to = out.channelBuffers != nullptr ? out.channelBuffers[channel] : nullptr;
            const float* from =
                in != nullptr && in->channelBuffers != nullptr && channel < in->numChannels
                    ? in->channelBuffers[channel]
                    : nullptr;
            const std::uint64_t bit = channel < 64 ? std::uint64_t{1} << channel : 0;
            if (to == nullptr) {
                continue;
            }
            if (from == nullptr) {
                std::memset(to, 0, bytes);
                silent |= bit;
            } else {
                if (from != to) {
                    std::memmove(to, from, bytes);
                }
                silent |= in->silenceFlags & bit;
            }
        }
        out.silenceFlags = silent;
    }
}

} // namespace

abi::tresult HALYARD_VST3CALL Halyard::process(abi::ProcessData* data) noexcept {
    if (data == nullptr) {
        return abi::kInvalidArgument;
    }
    // The host's changes first, as a host sets parameters before it runs the block.
    if (data->inputParameterChanges != nullptr) {
        inputChanges_.forEach(*data->inputParameterChanges,
                              [this](abi::ParamID id, abi::ParamValue value) {
                                  if (isParameter(id)) {
                                      engine_.setHostValue(id, static_cast<float>(value));
                                  }
                              });
    }
    // A block of no frames (a host flushing its changes) places nothing: what it brings waits
    // for the next block.
    const std::int32_t frames = std::max(data->numSamples, 0);
    outbox_.begin(frames);
    const bool outboxFree = outbox_.sendWaiting(data->outputEvents);
    echoCount_ = 0;
    if (data->inputEvents != nullptr) {
        takeEvents(*data->inputEvents);
    }
    engine::HostMessages messages;
    if (frames > 0) {
        // While the host's list refused events, the engine's values keep waiting with it.
        messages = engine_.runBlock(frames, outboxFree && data->outputEvents != nullptr);
    }
    sendEvents(data->outputEvents, messages);
    if (frames > 0) {
        reportValues(data->outputParameterChanges);
        passAudio(*data, frames);
    }
    return abi::kResultOk;
}

void Halyard::takeEvents(abi::IEventList& events) noexcept {
    const std::int32_t count = events.getEventCount();
    for (std::int32_t i = 0; i < count; ++i) {
        abi::Event event{};
        if (events.getEvent(i, &event) != abi::kResultOk) {
            continue;
        }
        if (event.type == abi::EventType::Data) {
            const abi::DataEvent& data = event.data;
            if (data.type != abi::kDataTypeSysEx || data.bytes == nullptr || data.size == 0) {
                continue;
            }
            // The instrument's own messages are consumed; any other goes back out unchanged.
            if (engine_.takeMidi({data.bytes, data.size})) {
                continue;
            }
        } else if (!isEcho(event.type)) {
            continue; // not MIDI: nothing to pass on
        }
        // The bytes of an input event are the host's only during this call.
        if (echoCount_ == echoes_.size() || !outbox_.keep(event)) {
            continue;
        }
        echoes_[echoCount_++] = event;
    }
}

void Halyard::sendEvents(abi::IEventList* out, const engine::HostMessages& messages) noexcept {
    // Two lists in rising frames, merged; at the same frame the echo goes first, as the host's
    // events are handled before the block's own messages.
    std::size_t echo = 0;
    std::size_t message = 0;
    const std::size_t messageCount = messages.messages.size();
    while (echo < echoCount_ || message < messageCount) {
        const bool takeEcho =
            message == messageCount ||
            (echo < echoCount_ && echoes_[echo].sampleOffset <= messages.frame(message));
        if (takeEcho) {
            outbox_.send(out, echoes_[echo++], true);
            continue;
        }
        abi::Event event{};
        if (eventOf(messages.messages[message], messages.frame(message), event)) {
            outbox_.send(out, event, false);
        }
        ++message;
    }
}

void Halyard::reportValues(abi::IParameterChanges* out) noexcept {
    if (out == nullptr) {
        return;
    }
    for (const engine::ReportedValue& reported : engine_.reported()) {
        const abi::ParamID id = reported.index;
        std::int32_t queueIndex = 0;
        abi::IParamValueQueue* queue = out->addParameterData(&id, &queueIndex);
        if (queue != nullptr) {
            std::int32_t pointIndex = 0;
            queue->addPoint(0, static_cast<abi::ParamValue>(reported.normalized), &pointIndex);
        }
    }
}

} // namespace halyard::formats::vst3
