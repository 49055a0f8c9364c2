#include "engine/Delivery.h"

#include "device/Indices.h"
#include "params/ParameterValueBits.h"

#include <mutex>

namespace halyard::engine {

namespace {

// Waiting values examined per block at most, so that a long backlog of values still inside their
// interval costs a block no more than a few microseconds; what is not looked at waits a block.
constexpr std::size_t kScanLimit = 512;

// A "Send All" edge: the control moves from below the middle to the middle or above.
constexpr float kSwitchOn = 0.5F;

} // namespace

Delivery::Delivery(device::RolandVSynthXT& device, const protocol::RolandFactory& factory,
                   const platform::TickClock& clock, Receiver& receiver)
    : device_(device), factory_(factory), clock_(clock), receiver_(receiver),
      places_(device.parameterCount()), sealed_(device.parameterCount()) {}

void Delivery::change(std::size_t index, float normalized) noexcept {
    const std::lock_guard<SpinLock> guard(lock_);
    if (device::isControl(index)) {
        changeControl(index, normalized);
        return;
    }
    device_.parameter(index).setNormalized(normalized);
    std::uint32_t base = 0;
    if (qualifier(index, base)) {
        schedule(index, device_.bits(index).intValue(), base, false);
    }
}

void Delivery::changeControl(std::size_t index, float normalized) noexcept {
    if (index == device::kSendAll || index == device::kReceive) {
        const bool wasOn = device_.parameter(index).storedNormalized() >= kSwitchOn;
        device_.setNormalizedAt(index, normalized);
        if (wasOn || normalized < kSwitchOn) {
            return;
        }
        if (index == device::kSendAll) {
            sendAll();
        } else {
            receiver_.start(clock_.now());
            anyWaiting_.store(true, std::memory_order_relaxed);
        }
        return;
    }
    // The rate, the patch selection and the link apply here and send nothing.
    if (!device_.setNormalizedAt(index, normalized)) {
        return;
    }
    std::uint32_t controller = 0;
    if (qualifier(index, controller)) {
        schedule(index, device_.bits(index).intValue(), controller, false);
    }
}

void Delivery::sendAll() noexcept {
    for (std::size_t index = device::kControlCount; index < device::kFirstAppendedControl;
         ++index) {
        std::uint32_t base = 0;
        if (qualifier(index, base)) {
            schedule(index, device_.bits(index).intValue(), base, true);
        }
    }
}

bool Delivery::qualifier(std::size_t index, std::uint32_t& base) const noexcept {
    const params::ParameterValue& parameter = device_.parameter(index);
    if (parameter.status() == params::kStatusControlChange) {
        const params::ParameterValueBits* setting = device_.controllerSetting(index);
        if (setting == nullptr) {
            return false;
        }
        base = setting->intValue() & 0x7FU;
        return true;
    }
    base = parameter.hasFlag(params::kPatchRelative) ? device_.patchBase() : 0;
    return true;
}

void Delivery::schedule(std::size_t index, std::uint32_t value, std::uint32_t base,
                        bool force) noexcept {
    Place& place = places_[index];
    const std::uint8_t forced = force ? kForce : 0;
    if ((place.flags & kWaiting) != 0) {
        if (place.base == base) {
            // Latest value wins; a follow-up for another address is overtaken by this change.
            place.value = value;
            place.flags =
                static_cast<std::uint8_t>((place.flags & ~(kFollowUp | kFollowForce)) | forced);
            return;
        }
        if (sealedCount_ < sealed_.size()) {
            sealed_[(sealedHead_ + sealedCount_) % sealed_.size()] = {
                static_cast<std::uint32_t>(index), place.value, place.base,
                (place.flags & kForce) != 0, false};
            ++sealedCount_;
            anyWaiting_.store(true, std::memory_order_relaxed);
            place.value = value;
            place.base = base;
            place.flags = static_cast<std::uint8_t>((place.flags & ~kForce) | forced);
            return;
        }
        // No room to seal: the current value follows once the waiting one has left.
        place.followBase = base;
        place.flags =
            static_cast<std::uint8_t>(place.flags | kFollowUp | (force ? kFollowForce : 0));
        return;
    }
    if (!force && (place.flags & kSent) != 0 && place.sentValue == value &&
        place.sentBase == base) {
        return; // the instrument already holds it
    }
    place.value = value;
    place.base = base;
    place.flags = static_cast<std::uint8_t>((place.flags & kSent) | kWaiting | forced);
    append(index);
}

void Delivery::append(std::size_t index) noexcept {
    const auto at = static_cast<std::int32_t>(index);
    places_[index].next = -1;
    if (tail_ >= 0) {
        places_[static_cast<std::size_t>(tail_)].next = at;
    } else {
        head_ = at;
    }
    tail_ = at;
    ++placesWaiting_;
    anyWaiting_.store(true, std::memory_order_relaxed);
}

bool Delivery::build(std::size_t index, std::uint32_t value, std::uint32_t base,
                     protocol::OutgoingMessage& out) const noexcept {
    const params::ParameterValueBits& parameter = device_.bits(index);
    if (parameter.status() == params::kStatusSysEx) {
        return protocol::makeSysEx(parameter, value, factory_, base, out) > 0;
    }
    const int length =
        parameter.encodeValue(value, out.storage().size(), out.storage().data(), base);
    out.setSize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return length > 0;
}

Delivery::Outcome Delivery::offer(std::size_t index, std::uint32_t value, std::uint32_t base,
                                  bool force, std::int64_t now,
                                  protocol::OutgoingMessage& out) noexcept {
    Place& place = places_[index];
    const bool sent = (place.flags & kSent) != 0;
    if (!force && sent && place.sentValue == value && place.sentBase == base) {
        return Outcome::Dropped;
    }
    if (sent && now - place.lastSend < device_.minSendInterval()) {
        return Outcome::NotDue;
    }
    if (!build(index, value, base, out)) {
        return Outcome::Dropped;
    }
    if (!pacer_.trySpend(out.size())) {
        return Outcome::NoCredit;
    }
    place.lastSend = now;
    place.sentValue = value;
    place.sentBase = base;
    place.flags = static_cast<std::uint8_t>(place.flags | kSent);
    return Outcome::Sent;
}

std::size_t Delivery::collect(std::int32_t frames,
                              std::span<protocol::OutgoingMessage> out) noexcept {
    if (out.size() > kMaxMessagesPerBlock) {
        out = out.first(kMaxMessagesPerBlock);
    }
    pacer_.setUnlimited(device_.bits(device::kMidiLink).intValue() != 0);
    const float rate = sampleRate_.load(std::memory_order_relaxed);
    if (frames > 0) {
        pacer_.advance(static_cast<double>(frames) / static_cast<double>(rate));
    }
    appliedCount_ = 0;
    const bool inbox = receiver_.hasInbox();
    if ((!anyWaiting_.load(std::memory_order_relaxed) && !inbox) || !lock_.try_lock()) {
        return 0; // nothing waits, or the parameter thread is mid-change: the next block tries
    }
    const std::int64_t now = clock_.now();
    std::size_t count = 0;
    bool stop = out.empty();
    collectSealed(now, out, count, stop);
    collectPlaces(now, out, count, stop);
    collectRequests(now, out, count, stop);
    applyReceived(now);
    const bool receiving = receiver_.state() == Receiver::State::Receiving;
    anyWaiting_.store(placesWaiting_ + sealedCount_ > 0 || receiving, std::memory_order_relaxed);
    lock_.unlock();
    return count;
}

void Delivery::collectRequests(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                               std::size_t& count, bool stop) noexcept {
    // Requests go after the host's changes, so that a fetch never holds up an edit.
    while (!stop && count < out.size() && receiver_.nextRequest(device_.patchBase(), out[count])) {
        if (!pacer_.trySpend(out[count].size())) {
            break;
        }
        receiver_.requestSent(now);
        ++count;
    }
    receiver_.tick(now, clock_.frequency()); // no answer after a second of silence
}

void Delivery::applyReceived(std::int64_t now) noexcept {
    const std::size_t taken = receiver_.drain(received_);
    const bool fetching = receiver_.answersMayArrive(now, clock_.frequency());
    for (std::size_t k = 0; k < taken; ++k) {
        const std::size_t index = received_[k].index;
        if (index >= places_.size() || device::isControl(index)) {
            continue;
        }
        Place& place = places_[index];
        if ((place.flags & kWaiting) != 0) {
            continue; // the host's change is newer and still goes out
        }
        if (fetching && (place.flags & kSent) != 0 && place.lastSend >= receiver_.fetchStart()) {
            continue; // sent during the fetch: the answer may show the value from before it
        }
        auto& parameter = static_cast<params::ParameterValueBits&>(device_.parameter(index));
        const std::uint32_t value = parameter.clampToRange(received_[k].value);
        // The instrument holds it now: nothing goes back for it.
        place.sentValue = value;
        place.sentBase = parameter.hasFlag(params::kPatchRelative) ? device_.patchBase() : 0;
        place.flags = static_cast<std::uint8_t>(place.flags | kSent);
        if (!parameter.isUnset() && parameter.intValue() == value) {
            continue;
        }
        parameter.setInteger(value);
        applied_[appliedCount_++] = {static_cast<std::uint32_t>(index), parameter.getNormalized()};
    }
}

void Delivery::collectSealed(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                             std::size_t& count, bool& stop) noexcept {
    const std::size_t capacity = sealed_.size();
    const std::size_t limit = sealedCount_ < kScanLimit ? sealedCount_ : kScanLimit;
    for (std::size_t k = 0; k < limit && !stop; ++k) {
        Sealed& entry = sealed_[(sealedHead_ + k) % capacity];
        if (entry.done) {
            continue;
        }
        switch (offer(entry.index, entry.value, entry.base, entry.force, now, out[count])) {
        case Outcome::Sent:
            ++count;
            entry.done = true;
            stop = count == out.size();
            break;
        case Outcome::Dropped:
            entry.done = true;
            break;
        case Outcome::NotDue:
            break;
        case Outcome::NoCredit:
            stop = true;
            break;
        }
    }
    while (sealedCount_ > 0 && sealed_[sealedHead_].done) {
        sealedHead_ = (sealedHead_ + 1) % capacity;
        --sealedCount_;
    }
}

void Delivery::collectPlaces(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                             std::size_t& count, bool& stop) noexcept {
    std::int32_t previous = -1;
    std::int32_t current = head_;
    for (std::size_t examined = 0; current >= 0 && !stop && examined < kScanLimit; ++examined) {
        const auto index = static_cast<std::size_t>(current);
        Place& place = places_[index];
        const std::int32_t next = place.next;
        const Outcome outcome =
            offer(index, place.value, place.base, (place.flags & kForce) != 0, now, out[count]);
        if (outcome == Outcome::NotDue) {
            previous = current;
        } else if (outcome == Outcome::NoCredit) {
            stop = true;
        } else {
            if (outcome == Outcome::Sent) {
                ++count;
                stop = count == out.size();
            }
            // Leaves the queue.
            if (previous >= 0) {
                places_[static_cast<std::size_t>(previous)].next = next;
            } else {
                head_ = next;
            }
            if (tail_ == current) {
                tail_ = previous;
            }
            --placesWaiting_;
            const std::uint8_t flags = place.flags;
            place.flags = static_cast<std::uint8_t>(flags & kSent);
            if ((flags & kFollowUp) != 0) {
                schedule(index, device_.bits(index).intValue(), place.followBase,
                         (flags & kFollowForce) != 0);
            }
        }
        current = next;
    }
}

void Delivery::setSampleRate(float sampleRate) noexcept {
    if (sampleRate > 0.0F) {
        sampleRate_.store(sampleRate, std::memory_order_relaxed);
    }
}

std::size_t Delivery::waiting() const noexcept {
    const std::lock_guard<SpinLock> guard(lock_);
    std::size_t sealed = 0;
    for (std::size_t k = 0; k < sealedCount_; ++k) {
        if (!sealed_[(sealedHead_ + k) % sealed_.size()].done) {
            ++sealed;
        }
    }
    return placesWaiting_ + sealed;
}

} // namespace halyard::engine
