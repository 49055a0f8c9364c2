#include "engine/Delivery.h"

#include "device/Indices.h"
#include "params/ParameterValueBits.h"

#include <mutex>

namespace halyard::engine {

namespace {

// Waiting values examined per block at most, so that a long backlog of values still inside their
// interval costs a block no more than a few microseconds; what is not looked at waits a block.
constexpr std::size_t kScanLimit = 512;

// A "Send All" or "Receive" edge: the control moves from below the middle to the middle or above.
constexpr float kSwitchOn = 0.5F;

} // namespace

Delivery::Delivery(device::RolandVSynthXT& device, const protocol::RolandFactory& factory)
    : device_(device), factory_(factory), queue_(device.parameterCount()),
      sent_(device.parameterCount()) {}

bool Delivery::store(std::size_t index, float normalized) noexcept {
    if (device::isControl(index)) {
        if (index != device::kSendAll && index != device::kReceive) {
            storeControl(index, normalized);
            return false;
        }
        const bool wasOn = device_.parameter(index).storedNormalized() >= kSwitchOn;
        device_.setNormalizedAt(index, normalized);
        if (wasOn || normalized < kSwitchOn) {
            return false;
        }
        if (index == device::kSendAll) {
            sendAll();
            return false;
        }
        return true;
    }
    device_.parameter(index).setNormalized(normalized);
    std::uint32_t base = 0;
    if (qualifier(index, base)) {
        schedule(index, device_.bits(index).intValue(), base, false);
    }
    return false;
}

void Delivery::storeInteger(std::size_t index, std::uint32_t value) noexcept {
    if (device::isControl(index)) {
        return;
    }
    auto& parameter = static_cast<params::ParameterValueBits&>(device_.parameter(index));
    parameter.setInteger(parameter.clampToRange(value));
    std::uint32_t base = 0;
    if (qualifier(index, base)) {
        schedule(index, parameter.intValue(), base, false);
    }
}

void Delivery::storeControl(std::size_t index, float normalized) noexcept {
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

void Delivery::sendPatch(std::uint32_t patchBase) noexcept {
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        const params::ParameterValueBits& parameter = device_.bits(index);
        if (parameter.hasFlag(params::kPatchRelative)) {
            schedule(index, parameter.intValue(), patchBase, true);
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
    const std::uint32_t stamp = ++changes_;
    if (isControlChange(index)) {
        // Also when nothing is sent for it: an older value of another control waiting for this
        // controller must not land after it.
        controllers_[base % kControllers].latest = stamp;
    }
    if (!force && !queue_.holds(index) && holds(index, value, base)) {
        return; // the instrument already holds it
    }
    queue_.add({static_cast<std::uint32_t>(index), value, base, stamp, force});
    anyWaiting_.store(true, std::memory_order_relaxed);
}

bool Delivery::isControlChange(std::size_t index) const noexcept {
    return device_.parameter(index).status() == params::kStatusControlChange;
}

bool Delivery::holds(std::size_t index, std::uint32_t value, std::uint32_t base) const noexcept {
    if (isControlChange(index)) {
        const Controller& controller = controllers_[base % kControllers];
        return controller.known && controller.value == value;
    }
    const Sent& sent = sent_[index];
    return sent.known() && sent.value == value && sent.base == base;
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

Delivery::Outcome Delivery::offer(const WaitingQueue::Value& waiting, std::int64_t now,
                                  protocol::OutgoingMessage& out) noexcept {
    const std::size_t index = waiting.index;
    const bool control = isControlChange(index);
    if (control && controllers_[waiting.base % kControllers].latest != waiting.stamp) {
        return Outcome::Dropped; // another control changed this controller since
    }
    if (!waiting.force && holds(index, waiting.value, waiting.base)) {
        return Outcome::Dropped;
    }
    Sent& sent = sent_[index];
    if (sent.sentOnce() && now - sent.lastSend < device_.minSendInterval()) {
        return Outcome::NotDue;
    }
    if (!build(index, waiting.value, waiting.base, out)) {
        return Outcome::Dropped;
    }
    if (!pacer_.trySpend(out.size())) {
        return Outcome::NoCredit;
    }
    sent = {now, waiting.value, waiting.base};
    if (control) {
        Controller& controller = controllers_[waiting.base % kControllers];
        controller.value = static_cast<std::uint8_t>(waiting.value);
        controller.known = true;
    }
    return Outcome::Sent;
}

bool Delivery::report(std::size_t index, std::uint32_t value, std::int64_t sentSince) noexcept {
    if (index >= sent_.size() || device::isControl(index) || queue_.holds(index)) {
        return false; // a waiting host change is newer and still goes out
    }
    Sent& sent = sent_[index];
    if (sent.sentOnce() && sent.lastSend >= sentSince) {
        return false; // sent during the fetch: the answer may show the value from before it
    }
    auto& parameter = static_cast<params::ParameterValueBits&>(device_.parameter(index));
    const std::uint32_t clamped = parameter.clampToRange(value);
    // The instrument holds it now: nothing goes back for it.
    sent.value = clamped;
    sent.base = parameter.hasFlag(params::kPatchRelative) ? device_.patchBase() : 0;
    if (!sent.known()) {
        sent.lastSend = kReported;
    }
    if (!parameter.isUnset() && parameter.intValue() == clamped) {
        return false;
    }
    parameter.setInteger(clamped);
    return true;
}

void Delivery::setSampleRate(float sampleRate) noexcept {
    if (sampleRate > 0.0F) {
        sampleRate_.store(sampleRate, std::memory_order_relaxed);
    }
}

std::size_t Delivery::waiting() const noexcept {
    const std::lock_guard<SpinLock> guard(lock_);
    return queue_.count();
}

Delivery::Block::Block(Delivery& delivery, std::int32_t frames, bool more) noexcept
    : delivery_(delivery) {
    delivery_.pacer_.setUnlimited(delivery_.device_.bits(device::kMidiLink).intValue() != 0);
    if (frames > 0) {
        const float rate = delivery_.sampleRate_.load(std::memory_order_relaxed);
        delivery_.pacer_.advance(static_cast<double>(frames) / static_cast<double>(rate));
    }
    // Nothing waits, or a host thread is mid-change: the next block tries again.
    held_ = (delivery_.anyWaiting_.load(std::memory_order_relaxed) || more) &&
            delivery_.lock_.try_lock();
}

Delivery::Block::~Block() {
    if (held_) {
        delivery_.anyWaiting_.store(!delivery_.queue_.empty() || awake_, std::memory_order_relaxed);
        delivery_.lock_.unlock();
    }
}

std::size_t Delivery::Block::sendChanges(std::int64_t now,
                                         std::span<protocol::OutgoingMessage> out) noexcept {
    if (out.size() > kMaxMessagesPerBlock) {
        out = out.first(kMaxMessagesPerBlock);
    }
    std::size_t count = 0;
    delivery_.queue_.offer(kScanLimit, [&](const WaitingQueue::Value& waiting) noexcept {
        using Verdict = WaitingQueue::Verdict;
        if (count == out.size()) {
            stopped_ = true;
            return Verdict::Stop;
        }
        switch (delivery_.offer(waiting, now, out[count])) {
        case Outcome::Sent:
            ++count;
            return Verdict::Gone;
        case Outcome::Dropped:
            return Verdict::Gone;
        case Outcome::NotDue:
            return Verdict::Kept;
        case Outcome::NoCredit:
            break;
        }
        stopped_ = true;
        return Verdict::Stop;
    });
    return count;
}

} // namespace halyard::engine
