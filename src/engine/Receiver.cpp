#include "engine/Receiver.h"

#include "params/Text.h"
#include "protocol/RolandParser.h"

namespace halyard::engine {

Receiver::Receiver(const device::RolandVSynthXT& device, const protocol::RolandFactory& factory)
    : device_(device), factory_(factory), map_(device), plan_(map_, device::kFetchAll),
      decoder_(map_), job_(plan_.count()) {}

bool Receiver::take(std::span<const std::uint8_t> message, std::int64_t now) noexcept {
    const protocol::DataSetParse parsed = protocol::parseDataSet(message);
    if (!protocol::isOurs(parsed.status)) {
        return false;
    }
    if (parsed.status != protocol::ParseStatus::Ok) {
        return true; // ours but bad: consumed, and nothing of it is applied
    }
    // Everything of ours is applied; only what answers a request moves the progress.
    job_.arrived(parsed.message.address, parsed.message.data.size(), now);
    decoder_.decode(parsed.message, device_.patchBase(), *this);
    return true;
}

void Receiver::value(std::size_t index, std::uint32_t value) noexcept {
    if (!inbox_.tryPush({static_cast<std::uint32_t>(index), value})) {
        lost_.fetch_add(1, std::memory_order_relaxed);
    }
}

void Receiver::unused(std::uint32_t /*address*/, std::span<const std::uint8_t> /*bytes*/,
                      device::UnusedReason /*reason*/) noexcept {
    // Bytes the map does not know (another patch, a gap) carry nothing for the host.
}

std::size_t Receiver::drain(std::span<ReceivedValue> out) noexcept {
    std::size_t count = 0;
    while (count < out.size()) {
        const ReceivedValue* oldest = inbox_.front();
        if (oldest == nullptr) {
            break;
        }
        out[count++] = *oldest;
        inbox_.pop();
    }
    return count;
}

void Receiver::start(std::int64_t now) noexcept {
    askedAt_.store(now, std::memory_order_relaxed);
    startsAsked_.fetch_add(1, std::memory_order_release);
}

bool Receiver::nextRequest(std::uint32_t patchBase, protocol::OutgoingMessage& out) noexcept {
    const std::uint32_t asked = startsAsked_.load(std::memory_order_acquire);
    if (asked != startsBegun_.load(std::memory_order_relaxed)) {
        fetchStart_ = askedAt_.load(std::memory_order_relaxed);
        job_.start(plan_, patchBase, fetchStart_);
        publish(fetchStart_);
        // Counted begun only now that the state is published, so the text never shows the
        // previous fetch's end in between.
        startsBegun_.store(asked, std::memory_order_release);
    }
    return job_.writeNextRequest(factory_, out);
}

void Receiver::requestSent(std::int64_t now) noexcept {
    job_.requestSent(now);
}

void Receiver::tick(std::int64_t now, std::int64_t timeout) noexcept {
    if (startAsked()) {
        return; // the fetch asked for has not begun: the last one's silence means nothing now
    }
    job_.update(now, timeout);
    publish(now);
}

void Receiver::publish(std::int64_t now) noexcept {
    const State shown = job_.state();
    if (state_.load(std::memory_order_relaxed) == State::Receiving && shown != State::Receiving) {
        fetchEnd_ = now;
    }
    percent_.store(job_.percent(), std::memory_order_relaxed);
    state_.store(shown, std::memory_order_release);
}

Receiver::State Receiver::state() const noexcept {
    return startAsked() ? State::Receiving : state_.load(std::memory_order_acquire);
}

int Receiver::write(std::size_t capacity, char* buffer) const noexcept {
    const bool asked = startAsked();
    const State shown = asked ? State::Receiving : state_.load(std::memory_order_acquire);
    const auto percent =
        asked ? 0U : static_cast<unsigned>(percent_.load(std::memory_order_relaxed));
    switch (shown) {
    case State::Receiving:
        return params::formatText(capacity, buffer, "Receiving %u%%", percent);
    case State::Received:
        return params::copyText(capacity, buffer, "Received");
    case State::Incomplete:
        return params::formatText(capacity, buffer, "Incomplete %u%%", percent);
    case State::NoAnswer:
        return params::copyText(capacity, buffer, "No answer");
    case State::Off:
        break;
    }
    return params::copyText(capacity, buffer, "Off");
}

} // namespace halyard::engine
