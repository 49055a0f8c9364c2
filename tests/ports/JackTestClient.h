#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace halyard::test {

// The far end of the port tests: a JACK client of the test with a MIDI input ("receive", which
// Halyard's outputs connect to) and a MIDI output ("transmit", which Halyard's inputs connect
// to). Its process callback takes a mutex: fine in a test client, never in real-time code.
class JackTestClient {
public:
    explicit JackTestClient(const std::string& name) {
        jack_status_t status{};
        client_ = jack_client_open(
            name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
            &status);
        if (client_ == nullptr) {
            return;
        }
        receive_ =
            jack_port_register(client_, "receive", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        transmit_ =
            jack_port_register(client_, "transmit", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (receive_ == nullptr || transmit_ == nullptr ||
            jack_set_process_callback(client_, &JackTestClient::process, this) != 0 ||
            jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~JackTestClient() {
        if (client_ != nullptr) {
            jack_client_close(client_);
        }
    }
    JackTestClient(const JackTestClient&) = delete;
    JackTestClient& operator=(const JackTestClient&) = delete;
    JackTestClient(JackTestClient&&) = delete;
    JackTestClient& operator=(JackTestClient&&) = delete;

    [[nodiscard]] bool ok() const { return client_ != nullptr; }
    [[nodiscard]] std::string receiveName() const { return jack_port_name(receive_); }
    [[nodiscard]] std::string transmitName() const { return jack_port_name(transmit_); }
    // Whether the graph the server runs now connects the port: a connection just made is not
    // live until a few process cycles later.
    [[nodiscard]] bool receiveConnected() const { return jack_port_connected(receive_) > 0; }
    [[nodiscard]] bool transmitConnected() const { return jack_port_connected(transmit_) > 0; }

    // Queues messages to leave on "transmit" once it is connected, as many per cycle as fit.
    void transmit(std::span<const std::vector<std::uint8_t>> messages) {
        const std::lock_guard lock(mutex_);
        toTransmit_.insert(toTransmit_.end(), messages.begin(), messages.end());
    }

    // Waits (at most `deadline`) until `count` messages have arrived on "receive".
    std::vector<std::vector<std::uint8_t>> waitReceived(std::size_t count,
                                                        std::chrono::milliseconds deadline) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, deadline, [&] { return received_.size() >= count; });
        return received_;
    }

private:
    // [JACK's process thread]
    static int process(jack_nframes_t frames, void* self) {
        auto& client = *static_cast<JackTestClient*>(self);
        const std::lock_guard lock(client.mutex_);

        void* in = jack_port_get_buffer(client.receive_, frames);
        const jack_nframes_t count = jack_midi_get_event_count(in);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, in, i) == 0) {
                client.received_.emplace_back(event.buffer, event.buffer + event.size);
            }
        }
        if (count > 0) {
            client.arrived_.notify_all();
        }

        void* out = jack_port_get_buffer(client.transmit_, frames);
        jack_midi_clear_buffer(out);
        if (jack_port_connected(client.transmit_) > 0) {
            while (!client.toTransmit_.empty()) {
                const std::vector<std::uint8_t>& message = client.toTransmit_.front();
                if (jack_midi_event_write(out, 0, message.data(), message.size()) != 0) {
                    break; // this cycle's buffer is full: the rest leaves next cycle
                }
                client.toTransmit_.pop_front();
            }
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* receive_ = nullptr;
    jack_port_t* transmit_ = nullptr;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::vector<std::uint8_t>> toTransmit_;
    std::vector<std::vector<std::uint8_t>> received_;
};

} // namespace halyard::test
