/*
 * Opens the named MIDI ports on a background thread and passes messages between them and the audio
 * thread. `open` finishes the settings and the input ring before it starts that thread, which runs
 * `openPorts`. For the output, `state_` is the gate: its release store of Open publishes `output_`
 * and `sender_`, and `room`, `send`, `setUsb` and `write` touch them only after an acquire load
 * has seen Open. Input bypasses that gate, going from the port's handler through `received` into
 * the ring.
 */
#include "engine/DirectPorts.h"

#include "params/Text.h"

#include <cstring>
#include <utility>

namespace halyard::engine {

DirectPorts::~DirectPorts() {
    opener_.join();
    // The input stops calling before the ring it writes goes; the sender stops before its port.
    input_port_.reset();
    sender_.reset();
    output_.reset();
}

void DirectPorts::open(const platform::MidiSettings& settings) noexcept {
    // A call that names no port leaves `started_` false, so a later call can still open some;
    // after one that names a port, further calls do nothing.
    if (started_ || (settings.output.empty() && settings.input.empty())) {
        return;
    }
    started_ = true;
    try {
        settings_ = settings;
        if (!settings_.input.empty()) {
            inputRing_ = std::make_unique<InputRing>();
        }
    } catch (...) {
        return; // no memory for two names or the input ring: stay on the host's MIDI
    }
    input_.store(inputRing_.get(), std::memory_order_release);
    // Opening must be stored before the thread starts. Stored afterwards, it could overwrite the
    // Open or failure state the thread had already set, and messages would wait for good.
    if (!settings_.output.empty()) {
        state_.store(State::Opening, std::memory_order_release);
    }
    if (!opener_.start(&DirectPorts::run, this)) {
        state_.store(settings_.output.empty() ? State::Host : State::NoSuchPort,
                     std::memory_order_release);
    }
}

void DirectPorts::run(void* self) noexcept {
    static_cast<DirectPorts*>(self)->openPorts();
}

void DirectPorts::openPorts() noexcept {
    system_ = makeSystem_ != nullptr ? makeSystem_() : nullptr;
    if (system_ == nullptr) {
        state_.store(settings_.output.empty() ? State::Host : State::NoSuchPort,
                     std::memory_order_release);
        return;
    }
    // The input is opened first and on its own: whatever comes of it, the output is still tried,
    // and `state_` tells only of the output.
    if (!settings_.input.empty()) {
        try {
            ports::Opened<ports::MidiInput> opened = system_->openInput(
                settings_.input,
                [this](std::span<const std::uint8_t> message) noexcept { received(message); });
            input_port_ = std::move(opened.port);
        } catch (...) {
            input_port_.reset(); // the handler could not be made: no input
        }
    }
    if (settings_.output.empty()) {
        return;
    }
    ports::Opened<ports::MidiOutput> opened = system_->openOutput(settings_.output);
    if (opened.status != ports::OpenStatus::Open) {
        state_.store(opened.status == ports::OpenStatus::Busy           ? State::Busy
                     : opened.status == ports::OpenStatus::NoMidiSystem ? State::NoMidiSystem
                                                                        : State::NoSuchPort,
                     std::memory_order_release);
        return;
    }
    // The sender is started on `*output_`, so the port has to be in its member first.
    output_ = std::move(opened.port);
    sender_ = ports::PortSender::start(*output_, clock_,
                                       usb_.load(std::memory_order_relaxed)
                                           ? ports::PortSender::Link::Usb
                                           : ports::PortSender::Link::Din);
    if (sender_ == nullptr) {
        state_.store(State::NoSuchPort, std::memory_order_release);
        return;
    }
    // From here the audio thread may use `sender_`. The store precedes the second reading of
    // `usb_` because `setUsb` only sets the flag until it sees Open: a switch to USB made during
    // Opening reaches the sender through that reading.
    state_.store(State::Open, std::memory_order_release);
    // The link may have changed while the port opened.
    sender_->setLink(usb_.load(std::memory_order_relaxed) ? ports::PortSender::Link::Usb
                                                          : ports::PortSender::Link::Din);
}

void DirectPorts::received(std::span<const std::uint8_t> message) noexcept {
    // The limit keeps the copy inside `bytes`: 300 bytes pass, 301 are dropped whole rather than
    // cut.
    if (message.empty() || message.size() > kMaxInputMessage) {
        return; // longer than any answer of the instrument's: not for us
    }
    InputMessage copy{};
    copy.length = static_cast<std::uint16_t>(message.size());
    std::memcpy(copy.bytes.data(), message.data(), message.size());
    // The port opens only once the ring is made. A full ring drops the message: the audio thread
    // has not run for a while.
    inputRing_->tryPush(copy);
}

std::size_t DirectPorts::room() const noexcept {
    return state_.load(std::memory_order_acquire) == State::Open ? sender_->room() : 0;
}

bool DirectPorts::send(const protocol::OutgoingMessage& message) noexcept {
    // The state is tested first because `sender_` may still be null, or be in the middle of being
    // set, before Open.
    return state_.load(std::memory_order_acquire) == State::Open && sender_->tryPush(message);
}

void DirectPorts::setUsb(bool usb) noexcept {
    // `exchange` returns the previous setting, so repeating the same one never reaches the sender.
    if (usb_.exchange(usb, std::memory_order_relaxed) != usb &&
        state_.load(std::memory_order_acquire) == State::Open) {
        sender_->setLink(usb ? ports::PortSender::Link::Usb : ports::PortSender::Link::Din);
    }
}

int DirectPorts::write(std::size_t capacity, char* buffer) const noexcept {
    switch (state()) {
    case State::Opening:
        return params::copyText(capacity, buffer, "Opening port");
    case State::Open:
        return params::copyText(capacity, buffer, output_->name());
    case State::NoSuchPort:
        return params::copyText(capacity, buffer, "No such port");
    case State::Busy:
        return params::copyText(capacity, buffer, "Port busy");
    case State::NoMidiSystem:
        return params::copyText(capacity, buffer, "No MIDI system");
    case State::Host:
        break;
    }
    return params::copyText(capacity, buffer, "Host");
}

} // namespace halyard::engine
