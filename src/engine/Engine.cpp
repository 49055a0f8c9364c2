#include "engine/Engine.h"

#include "device/Indices.h"
#include "params/ParameterValue.h"

#include <algorithm>
#include <cmath>

namespace halyard::engine {

namespace {

// Messages from the own input port read per block, so a flood never starves the block.
constexpr std::size_t kInputPerBlock = 64;

} // namespace

Engine::Engine(const platform::TickClock& clock, DirectPorts::System portSystem)
    : clock_(clock), device_(clock), receiver_(device_, factory_),
      librarian_(receiver_.map(), factory_), delivery_(device_, factory_),
      ports_(clock, portSystem) {
    device_.attachStatus(device::kReceive, &receiver_);
    device_.attachStatus(device::kMidiPort, &ports_);
}

// The parameters that show the receiver's and the ports' states let go of them before they go.
Engine::~Engine() {
    device_.attachStatus(device::kReceive, nullptr);
    device_.attachStatus(device::kMidiPort, nullptr);
}

void Engine::setHostValue(std::size_t index, float value) noexcept {
    // A misbehaving host cannot send an out-of-range value to the instrument: NaN is ignored and
    // everything else is brought into 0..1 before any test.
    if (!isIndex(index) || std::isnan(value)) {
        return;
    }
    Delivery::Change change(delivery_);
    if (change.store(index, std::clamp(value, 0.0F, 1.0F))) {
        receiver_.start(clock_.now());
        change.wake();
    }
}

void Engine::setHostInteger(std::size_t index, std::uint32_t value) noexcept {
    if (isIndex(index)) {
        Delivery::Change change(delivery_);
        change.storeInteger(index, value);
    }
}

void Engine::sendPatch(std::uint32_t patchBase) noexcept {
    Delivery::Change change(delivery_);
    change.sendPatch(patchBase);
}

float Engine::hostValue(std::size_t index) const noexcept {
    return isIndex(index) ? device_.parameter(index).getNormalized() : 0.0F;
}

bool Engine::parseValue(std::size_t index, std::string_view text,
                        float& normalized) const noexcept {
    return isIndex(index) && device_.parameter(index).parseText(text, normalized);
}

bool Engine::takeMidi(std::span<const std::uint8_t> message) noexcept {
    // Only a system-exclusive message can be the instrument's; the clock is read for it alone.
    if (message.empty() || message[0] != protocol::kSysExStart) {
        return false;
    }
    const std::int64_t now = clock_.now();
    const bool ours = receiver_.take(message, now);
    if (ours) {
        librarian_.take(message, now);
    }
    return ours;
}

HostMessages Engine::runBlock(std::int32_t frames, bool hostTakesMidi) noexcept {
    reportedCount_ = 0;
    // What the instrument sent to the own input port takes the road of the host's MIDI input.
    ports_.drainInput(kInputPerBlock,
                      [this](std::span<const std::uint8_t> message) { takeMidi(message); });
    // The own port takes the messages instead of the host: no more than its sender has room
    // for, so nothing taken from the delivery is ever dropped; while it opens, nothing leaves.
    // They are paced here on the block's time and again by the sender on the wall clock (see
    // ports::LinkPacer for why both).
    const bool toPort = ports_.holdsOutput();
    std::span<protocol::OutgoingMessage> room(messages_);
    if (toPort) {
        ports_.setUsb(device_.bits(device::kMidiLink).intValue() != 0);
        room = room.first(std::min(ports_.room(), room.size()));
    } else if (!hostTakesMidi) {
        room = {}; // nothing could leave: the values keep waiting instead of being lost
    }
    std::size_t count = 0;
    {
        Delivery::Block block(delivery_, frames, receiver_.hasInbox() || librarian_.wantsLane());
        if (block.held()) {
            const std::int64_t now = clock_.now();
            count = block.sendChanges(now, room, messageFrames_);
            count += sendRequests(block, now, room.subspan(count),
                                  std::span(messageFrames_).subspan(count));
            block.spread(std::span(messages_).first(count), std::span(messageFrames_).first(count));
            receiver_.tick(now, clock_.frequency()); // no answer after a second of silence
            applyReported(block, now);
            librarian_.tick(now, clock_.frequency());
            if (receiver_.state() == Receiver::State::Receiving || librarian_.wantsLane()) {
                block.stayAwake();
            }
        }
    }
    if (toPort) {
        for (std::size_t i = 0; i < count; ++i) {
            ports_.send(messages_[i]);
        }
        return {};
    }
    return {std::span<const protocol::OutgoingMessage>(messages_).first(count),
            std::span<const std::int32_t>(messageFrames_).first(count)};
}

std::size_t Engine::sendRequests(Delivery::Block& block, std::int64_t now,
                                 std::span<protocol::OutgoingMessage> out,
                                 std::span<std::int32_t> frames) noexcept {
    // Requests go after the host's changes, so that a fetch never holds up an edit. One fetch at
    // a time: a running library fetch keeps an asked "Receive" waiting (it shows "Receiving 0%"
    // until it begins), and a "Receive" that runs or is asked keeps the library waiting.
    const bool library = librarian_.running() || (librarian_.wantsLane() &&
                                                  receiver_.state() != Receiver::State::Receiving);
    std::size_t count = 0;
    while (!block.stopped() && count < out.size()) {
        const bool next = library ? librarian_.nextRequest(now, clock_.frequency(), out[count])
                                  : receiver_.nextRequest(device_.patchBase(), out[count]);
        if (!next || !block.place(out[count], frames[count])) {
            break;
        }
        if (library) {
            librarian_.requestSent(now);
        } else {
            receiver_.requestSent(now);
        }
        ++count;
    }
    return count;
}

void Engine::applyReported(Delivery::Block& block, std::int64_t now) noexcept {
    const std::size_t taken = receiver_.drain(received_);
    const std::int64_t sentSince = receiver_.answersMayArrive(now, clock_.frequency())
                                       ? receiver_.fetchStart()
                                       : Delivery::kNoFetch;
    for (std::size_t k = 0; k < taken; ++k) {
        const std::size_t index = received_[k].index;
        if (block.report(index, received_[k].value, sentSince)) {
            reported_[reportedCount_++] = {static_cast<std::uint32_t>(index),
                                           device_.parameter(index).getNormalized()};
        }
    }
}

} // namespace halyard::engine
