#include "engine/Delivery.h"

#include "device/Indices.h"
#include "params/ParameterValueBits.h"

#include <cmath>
#include <mutex>

namespace halyard::engine {

namespace {

// Waiting values examined per block at most, so that a long backlog of values still inside their
// interval costs a block no more than a few microseconds; what is not looked at waits a block.
constexpr std::size_t kScanLimit = 512;
// Parameters looked at per block while gathering the runs of packets, for the same reason.
constexpr std::size_t kRunStepsPerBlock = 16384;
// Parameters looked at while gathering runs once the spacing holds this block's packets: enough
// to find single values in the next run or two, not so many that a backlog costs the block.
constexpr std::size_t kRunStepsWhileHeld = 128;
// The shortest message that leaves: a control change.
constexpr std::size_t kShortestMessage = 3;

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

bool Delivery::withinInterval(std::size_t index, std::int64_t now) const noexcept {
    const Sent& sent = sent_[index];
    return sent.sentOnce() && now - sent.lastSend < device_.minSendInterval();
}

Delivery::Outcome Delivery::due(const WaitingQueue::Value& waiting,
                                std::int64_t now) const noexcept {
    const std::size_t index = waiting.index;
    if (isControlChange(index) &&
        controllers_[waiting.base % kControllers].latest != waiting.stamp) {
        return Outcome::Dropped; // another control changed this controller since
    }
    if (!waiting.force && holds(index, waiting.value, waiting.base)) {
        return Outcome::Dropped;
    }
    return withinInterval(index, now) ? Outcome::NotDue : Outcome::Sent;
}

RunRole Delivery::roleIn(std::size_t index, std::uint32_t base, std::int64_t now) const noexcept {
    if (withinInterval(index, now)) {
        return RunRole::Ends;
    }
    WaitingQueue::Value waiting{};
    if (queue_.waitingFor(index, base, waiting)) {
        return RunRole::Waits;
    }
    if (queue_.holds(index)) {
        return RunRole::Ends; // it waits for another address, or behind an older value
    }
    // The packet would write the stored value: only where the instrument holds it already.
    const Sent& sent = sent_[index];
    return sent.known() && sent.base == base && sent.value == device_.bits(index).intValue()
               ? RunRole::Bridges
               : RunRole::Ends;
}

bool Delivery::packetRun(const WaitingQueue::Value& waiting, std::int64_t now, PacketRun& run,
                         std::size_t& steps) noexcept {
    const std::size_t index = waiting.index;
    WaitingQueue::Value place{};
    if (device_.parameter(index).status() != params::kStatusSysEx ||
        !queue_.waitingFor(index, waiting.base, place) || place.stamp != waiting.stamp) {
        return false; // a controller, or a value sealed by a "Patch Select" move
    }
    run = gatherRun(device_, index, [&](std::size_t neighbour) noexcept {
        ++steps;
        return roleIn(neighbour, waiting.base, now);
    });
    return run.waiting >= kMinPacketMembers;
}

bool Delivery::buildPacket(const PacketRun& run, std::uint32_t base,
                           protocol::OutgoingMessage& out) noexcept {
    std::size_t at = 0;
    for (std::size_t index = run.first; index <= run.last; ++index) {
        WaitingQueue::Value waiting{};
        const params::ParameterValueBits& parameter = device_.bits(index);
        const std::uint32_t value =
            queue_.waitingFor(index, base, waiting) ? waiting.value : parameter.intValue();
        const int written = parameter.encodeInteger(value, std::span(packetData_).subspan(at));
        if (written < 0) {
            return false;
        }
        at += static_cast<std::size_t>(written);
    }
    const protocol::SysExRequest request{-1, -1, protocol::kCommandDataSet1,
                                         device_.parameter(run.first).address() + base,
                                         std::span<const std::uint8_t>(packetData_).first(at)};
    const int length = factory_.writeMessage(out.storage(), request);
    out.setSize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return length > 0;
}

void Delivery::packetSent(const PacketRun& run, const WaitingQueue::Value& offered,
                          std::int64_t now) noexcept {
    for (std::size_t index = run.first; index <= run.last; ++index) {
        WaitingQueue::Value waiting{};
        if (queue_.waitingFor(index, offered.base, waiting)) {
            if (index != offered.index) {
                queue_.take(index);
            }
            sent_[index] = {now, waiting.value, offered.base};
        } else {
            sent_[index] = {now, device_.bits(index).intValue(), offered.base};
        }
    }
}

void Delivery::singleSent(const WaitingQueue::Value& waiting, std::int64_t now) noexcept {
    sent_[waiting.index] = {now, waiting.value, waiting.base};
    if (isControlChange(waiting.index)) {
        Controller& controller = controllers_[waiting.base % kControllers];
        controller.value = static_cast<std::uint8_t>(waiting.value);
        controller.known = true;
    }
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
    ports::LinkPacer& pacer = delivery_.pacer_;
    pacer.setUnlimited(delivery_.device_.bits(device::kMidiLink).intValue() != 0);
    before_ = pacer;
    rate_ = static_cast<double>(delivery_.sampleRate_.load(std::memory_order_relaxed));
    frames_ = frames > 0 ? frames : 0;
    start_ = delivery_.sampleTime_;
    delivery_.sampleTime_ += static_cast<double>(frames_) / rate_;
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

std::int32_t Delivery::Block::frameAt(double seconds) const noexcept {
    // A hair of tolerance, so that a time computed from this very frame maps back onto it.
    const double frames = std::ceil((seconds - start_) * rate_ - 1e-6);
    if (frames <= static_cast<double>(cursor_)) {
        return cursor_;
    }
    return frames < static_cast<double>(frameLimit()) ? static_cast<std::int32_t>(frames)
                                                      : frameLimit();
}

bool Delivery::Block::place(std::span<const std::uint8_t> message, std::int32_t& frame) noexcept {
    ports::LinkPacer& pacer = delivery_.pacer_;
    const bool packet = protocol::isBulkPacket(message);
    const std::int32_t at = frameAt(pacer.earliest(timeOf(cursor_), message.size(), packet));
    if (at >= frameLimit()) {
        return false;
    }
    pacer.spend(timeOf(at), message.size(), packet);
    cursor_ = at;
    pinned_ = pinned_ || at > 0 || packet;
    frame = at;
    return true;
}

void Delivery::Block::spread(std::span<const protocol::OutgoingMessage> messages,
                             std::span<std::int32_t> frames) noexcept {
    const std::size_t count = messages.size() < frames.size() ? messages.size() : frames.size();
    if (pinned_ || count < 2 || frames_ == 0) {
        return;
    }
    const std::int32_t spacing = frames_ / static_cast<std::int32_t>(count);
    ports::LinkPacer& pacer = delivery_.pacer_;
    pacer = before_;
    for (std::size_t i = 0; i < count; ++i) {
        frames[i] = static_cast<std::int32_t>(i) * spacing;
        pacer.spend(timeOf(frames[i]), messages[i].size(), false);
    }
}

Delivery::Outcome Delivery::Block::offer(const WaitingQueue::Value& waiting, std::int64_t now,
                                         protocol::OutgoingMessage& out,
                                         std::int32_t& frame) noexcept {
    const Outcome due = delivery_.due(waiting, now);
    if (due != Outcome::Sent) {
        return due;
    }
    if (holding_ && waiting.base == heldBase_ && waiting.index >= heldRun_.first &&
        waiting.index <= heldRun_.last) {
        return Outcome::Held;
    }
    if (runSteps_ > kRunStepsPerBlock) {
        return Outcome::NoCredit;
    }
    // Once the cable is busy past the end of this block even for the shortest message, nothing
    // more leaves in it: stop here rather than gather runs that cannot go.
    ports::LinkPacer& pacer = delivery_.pacer_;
    if (frameAt(pacer.earliest(timeOf(cursor_), kShortestMessage, false)) >= frameLimit()) {
        return Outcome::NoCredit;
    }
    if (holding_ && runSteps_ - stepsAtHold_ > kRunStepsWhileHeld) {
        return Outcome::NoCredit;
    }
    PacketRun run{};
    const bool packet = delivery_.packetRun(waiting, now, run, runSteps_);
    if (packet && pacer.nextPacketAt() >= timeOf(frameLimit())) {
        // The spacing after the last packet holds every packet of this block, while single values
        // may still leave: no need to build this one.
        if (!holding_) {
            stepsAtHold_ = runSteps_;
        }
        heldRun_ = run;
        heldBase_ = waiting.base;
        holding_ = true;
        return Outcome::Held;
    }
    if (packet && delivery_.buildPacket(run, waiting.base, out)) {
        if (!place(out.bytes(), frame)) {
            return Outcome::NoCredit; // the spacing has passed: the cable is what is busy
        }
        delivery_.packetSent(run, waiting, now);
        return Outcome::Sent;
    }
    if (!delivery_.build(waiting.index, waiting.value, waiting.base, out)) {
        return Outcome::Dropped;
    }
    if (!place(out.bytes(), frame)) {
        return Outcome::NoCredit;
    }
    delivery_.singleSent(waiting, now);
    return Outcome::Sent;
}

std::size_t Delivery::Block::sendChanges(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                                         std::span<std::int32_t> frames) noexcept {
    if (out.size() > kMaxMessagesPerBlock) {
        out = out.first(kMaxMessagesPerBlock);
    }
    if (frames.size() < out.size()) {
        out = out.first(frames.size());
    }
    std::size_t count = 0;
    delivery_.queue_.offer(kScanLimit, [&](const WaitingQueue::Value& waiting) noexcept {
        using Verdict = WaitingQueue::Verdict;
        if (count == out.size()) {
            stopped_ = true;
            return Verdict::Stop;
        }
        switch (offer(waiting, now, out[count], frames[count])) {
        case Outcome::Sent:
            ++count;
            return Verdict::Gone;
        case Outcome::Dropped:
            return Verdict::Gone;
        case Outcome::NotDue:
        case Outcome::Held:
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
