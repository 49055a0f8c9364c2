#include "engine/Receiver.h"

#include "params/Text.h"
#include "protocol/RolandParser.h"

namespace halyard::engine {

Receiver::Receiver(const device::RolandVSynthXT& device, const protocol::RolandFactory& factory)
    : device_(device), factory_(factory), map_(device), plan_(map_, device::kFetchAll),
      decoder_(map_), inbox_(device.parameterCount() + 1) {}

bool Receiver::take(std::span<const std::uint8_t> message, std::int64_t now) noexcept {
    const protocol::DataSetParse parsed = protocol::parseDataSet(message);
    if (!protocol::isOurs(parsed.status)) {
        return false;
    }
    if (parsed.status != protocol::ParseStatus::Ok) {
        return true; // ours but bad: consumed, and nothing of it is applied
    }
    lastActivity_.store(now, std::memory_order_relaxed);
    if (state_.load(std::memory_order_relaxed) == State::Receiving) {
        receivedBytes_.fetch_add(static_cast<std::uint32_t>(parsed.message.data.size()),
                                 std::memory_order_relaxed);
    }
    decoder_.decode(parsed.message, device_.patchBase(), *this);
    return true;
}

void Receiver::value(std::size_t index, std::uint32_t value) noexcept {
    const std::size_t write = inboxWrite_.load(std::memory_order_relaxed);
    const std::size_t next = (write + 1) % inbox_.size();
    if (next == inboxRead_.load(std::memory_order_acquire)) {
        lost_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    inbox_[write] = {static_cast<std::uint32_t>(index), value};
    inboxWrite_.store(next, std::memory_order_release);
}

void Receiver::unused(std::uint32_t /*address*/, std::span<const std::uint8_t> /*bytes*/,
                      device::UnusedReason /*reason*/) noexcept {
    // Bytes the map does not know (another patch, a gap) carry nothing for the host.
}

std::size_t Receiver::drain(std::span<ReceivedValue> out) noexcept {
    std::size_t read = inboxRead_.load(std::memory_order_relaxed);
    const std::size_t write = inboxWrite_.load(std::memory_order_acquire);
    std::size_t count = 0;
    while (read != write && count < out.size()) {
        out[count++] = inbox_[read];
        read = (read + 1) % inbox_.size();
    }
    inboxRead_.store(read, std::memory_order_release);
    return count;
}

void Receiver::start(std::int64_t now) noexcept {
    nextRequest_ = 0;
    fetchStart_ = now;
    requestedBytes_ = plan_.bytes();
    receivedBytes_.store(0, std::memory_order_relaxed);
    lastActivity_.store(now, std::memory_order_relaxed);
    percent_.store(0, std::memory_order_relaxed);
    state_.store(State::Receiving, std::memory_order_release);
}

bool Receiver::nextRequest(std::uint32_t patchBase, protocol::OutgoingMessage& out) const noexcept {
    if (state_.load(std::memory_order_relaxed) != State::Receiving ||
        nextRequest_ >= plan_.count()) {
        return false;
    }
    return plan_.writeRequest(factory_, nextRequest_, patchBase, out);
}

void Receiver::requestSent(std::int64_t now) noexcept {
    ++nextRequest_;
    lastActivity_.store(now, std::memory_order_relaxed);
}

void Receiver::tick(std::int64_t now, std::int64_t timeout) noexcept {
    if (state_.load(std::memory_order_relaxed) != State::Receiving) {
        return;
    }
    const std::uint32_t received = receivedBytes_.load(std::memory_order_relaxed);
    if (requestedBytes_ > 0 && received >= requestedBytes_) {
        fetchEnd_ = now;
        state_.store(State::Received, std::memory_order_release);
        return;
    }
    const std::uint64_t share =
        requestedBytes_ == 0 ? 0 : std::uint64_t{received} * 100U / requestedBytes_;
    percent_.store(static_cast<std::uint32_t>(share > 99 ? 99 : share), std::memory_order_relaxed);
    if (nextRequest_ >= plan_.count() &&
        now - lastActivity_.load(std::memory_order_relaxed) >= timeout) {
        fetchEnd_ = now;
        state_.store(State::NoAnswer, std::memory_order_release);
    }
}

int Receiver::write(std::size_t capacity, char* buffer) const noexcept {
    switch (state()) {
    case State::Receiving:
        return params::formatText(capacity, buffer, "Receiving %u%%",
                                  static_cast<unsigned>(percent_.load(std::memory_order_relaxed)));
    case State::Received:
        return params::copyText(capacity, buffer, "Received");
    case State::NoAnswer:
        return params::copyText(capacity, buffer, "No answer");
    case State::Off:
        break;
    }
    return params::copyText(capacity, buffer, "Off");
}

} // namespace halyard::engine
