// The Linux MIDI system: JACK when a JACK server runs, else the ALSA sequencer. RtMidi lists the
// ports and carries the inputs and ALSA's outputs; a JACK output is a client of our own
// (JackOutput), whose cycle writes only what fits.
#if !defined(_WIN32)

#include "ports/JackOutput.h"
#include "ports/MidiPorts.h"
#include "ports/Opening.h"
#include "ports/PortName.h"
#include "ports/QuietLibraries.h"

#include <RtMidi.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace halyard::ports {

namespace {

constexpr const char* kClientName = "Halyard";
// A JACK connection takes effect a few process cycles after it is made; a port is not
// reported open before its connection is live, and not after this long.
constexpr auto kConnectionDeadline = std::chrono::seconds(2);
constexpr auto kConnectionPoll = std::chrono::milliseconds(1);

// Our port names are unique on the machine, so the live connection of this very port can be
// recognised from the other side (JACK may rename our client when several are called Halyard).
std::string uniquePortName(const char* direction) {
    static std::atomic<unsigned> serial{0};
    return std::string(direction) + "-" + std::to_string(getpid()) + "-" +
           std::to_string(serial.fetch_add(1, std::memory_order_relaxed) + 1);
}

// Records that RtMidi reported a problem during the current operation. RtMidi then returns
// without throwing, so every operation clears the flag first and checks it after.
// [the thread of the operation; the input's JACK thread for input warnings]
void noteError(RtMidiError::Type type, const std::string& /*text*/, void* flag) {
    if (type != RtMidiError::DEBUG_WARNING) {
        static_cast<std::atomic<bool>*>(flag)->store(true, std::memory_order_relaxed);
    }
}

std::vector<std::string> portNames(RtMidi& midi) {
    std::vector<std::string> names;
    const unsigned count = midi.getPortCount();
    names.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        names.push_back(midi.getPortName(i));
    }
    return names;
}

// A JACK client of our own that watches connections; RtMidi does not tell when one is live.
class JackWatch {
public:
    JackWatch() noexcept {
        jack_status_t status{};
        client_ = jack_client_open("Halyard watch", JackNoStartServer, &status);
    }
    ~JackWatch() {
        if (client_ != nullptr) {
            jack_client_close(client_);
        }
    }
    JackWatch(const JackWatch&) = delete;
    JackWatch& operator=(const JackWatch&) = delete;
    JackWatch(JackWatch&&) = delete;
    JackWatch& operator=(JackWatch&&) = delete;

    [[nodiscard]] bool serverAnswers() const noexcept { return client_ != nullptr; }

    // Whether the port `target` has a live connection to our port named `ours`.
    [[nodiscard]] bool connected(const std::string& target, const std::string& ours) const {
        jack_port_t* port = jack_port_by_name(client_, target.c_str());
        if (port == nullptr) {
            return false;
        }
        const char** connections = jack_port_get_all_connections(client_, port);
        bool found = false;
        const std::string suffix = ":" + ours;
        for (const char** name = connections; name != nullptr && *name != nullptr; ++name) {
            found = found || std::string_view(*name).ends_with(suffix);
        }
        jack_free(static_cast<void*>(connections));
        return found;
    }

    // Waits until the port `target` is connected to ours in the graph the server runs, then two
    // process cycles more: some JACK servers show a connection before every client's process
    // thread carries it, and a message written in those cycles is lost.
    [[nodiscard]] bool waitConnected(const std::string& target, const std::string& ours) const {
        const auto deadline = std::chrono::steady_clock::now() + kConnectionDeadline;
        const auto waitUntil = [&](auto done) {
            while (!done()) {
                if (std::chrono::steady_clock::now() > deadline) {
                    return false;
                }
                std::this_thread::sleep_for(kConnectionPoll);
            }
            return true;
        };
        if (!waitUntil([&] { return connected(target, ours); })) {
            return false;
        }
        const jack_nframes_t seen = jack_frame_time(client_);
        const jack_nframes_t cycles = 2 * jack_get_buffer_size(client_);
        return waitUntil([&] { return jack_frame_time(client_) - seen >= cycles; });
    }

private:
    jack_client_t* client_ = nullptr;
};

// An output of the ALSA sequencer, through RtMidi.
class RtOutput final : public MidiOutput {
public:
    explicit RtOutput(RtMidi::Api api) : midi_(api, kClientName) {
        midi_.setErrorCallback(&noteError, &failed_);
    }
    ~RtOutput() override = default;
    RtOutput(const RtOutput&) = delete;
    RtOutput& operator=(const RtOutput&) = delete;
    RtOutput(RtOutput&&) = delete;
    RtOutput& operator=(RtOutput&&) = delete;

    bool send(std::span<const std::uint8_t> message) noexcept override {
        failed_.store(false, std::memory_order_relaxed);
        try {
            midi_.sendMessage(message.data(), message.size());
        } catch (const std::exception&) {
            return false;
        }
        return !failed_.load(std::memory_order_relaxed);
    }
    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

    RtMidiOut& midi() noexcept { return midi_; }
    std::atomic<bool>& failed() noexcept { return failed_; }
    void setName(std::string name) noexcept { name_ = std::move(name); }

private:
    std::atomic<bool> failed_{false};
    std::string name_;
    RtMidiOut midi_;
};

class RtInput final : public MidiInput {
public:
    RtInput(RtMidi::Api api, MessageHandler handler)
        : handler_(std::move(handler)), midi_(api, kClientName) {
        midi_.setErrorCallback(&noteError, &failed_);
        midi_.ignoreTypes(false, false, false);
        midi_.setCallback(&RtInput::deliver, this);
    }
    // RtMidi's destructor closes the port and ends its thread, so no call outlives the handler.
    ~RtInput() override = default;
    RtInput(const RtInput&) = delete;
    RtInput& operator=(const RtInput&) = delete;
    RtInput(RtInput&&) = delete;
    RtInput& operator=(RtInput&&) = delete;

    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

    RtMidiIn& midi() noexcept { return midi_; }
    std::atomic<bool>& failed() noexcept { return failed_; }
    void setName(std::string name) noexcept { name_ = std::move(name); }

private:
    // [RtMidi's thread]
    static void deliver(double /*seconds*/, std::vector<unsigned char>* message, void* self) {
        if (message != nullptr && !message->empty()) {
            static_cast<RtInput*>(self)->handler_(*message);
        }
    }

    std::atomic<bool> failed_{false};
    std::string name_;
    MessageHandler handler_;
    RtMidiIn midi_; // last: destroyed first, while the handler still exists
};

// Opens the port that `wanted` names through `port.midi()` under a unique name of ours and, on
// JACK, waits until the connection is live.
template <class Port>
OpenStatus openPort(Port& port, std::string_view wanted, const char* direction,
                    const JackWatch* watch) {
    port.failed().store(false, std::memory_order_relaxed);
    const std::vector<std::string> names = portNames(port.midi());
    if (port.failed().load(std::memory_order_relaxed)) {
        return OpenStatus::Error;
    }
    const std::optional<std::size_t> index = findPort(names, wanted);
    if (!index) {
        return OpenStatus::NoSuchPort;
    }
    const std::string ours = uniquePortName(direction);
    port.midi().openPort(static_cast<unsigned>(*index), ours);
    if (port.failed().load(std::memory_order_relaxed) || !port.midi().isPortOpen()) {
        return OpenStatus::Error;
    }
    if (watch != nullptr && !watch->waitConnected(names[*index], ours)) {
        return OpenStatus::Error;
    }
    port.setName(names[*index]);
    return OpenStatus::Open;
}

class RtMidiPorts final : public MidiPorts {
public:
    RtMidiPorts() noexcept {
        const QuietLibraries quiet;
        watch_.reset(new (std::nothrow) JackWatch());
        if (watch_ != nullptr && watch_->serverAnswers()) {
            api_ = RtMidi::UNIX_JACK;
            return;
        }
        // Without a sequencer (no /dev/snd) there is no MIDI system, and every open answers
        // NoMidiSystem. Asked of ALSA itself: RtMidi would print its complaint before it throws.
        snd_seq_t* sequencer = nullptr;
        if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) >= 0) {
            snd_seq_close(sequencer);
            api_ = RtMidi::LINUX_ALSA;
        }
    }
    ~RtMidiPorts() override {
        const QuietLibraries quiet;
        watch_.reset();
    }
    RtMidiPorts(const RtMidiPorts&) = delete;
    RtMidiPorts& operator=(const RtMidiPorts&) = delete;
    RtMidiPorts(RtMidiPorts&&) = delete;
    RtMidiPorts& operator=(RtMidiPorts&&) = delete;

    [[nodiscard]] const char* missing() const noexcept override {
        return api_ == RtMidi::UNSPECIFIED
                   ? "no JACK server is running, and there is no ALSA sequencer (/dev/snd/seq)"
                   : nullptr;
    }

    std::vector<std::string> outputs() noexcept override { return list<RtMidiOut>(); }
    std::vector<std::string> inputs() noexcept override { return list<RtMidiIn>(); }

    Opened<MidiOutput> openOutput(std::string_view name) noexcept override {
        if (api_ == RtMidi::UNSPECIFIED) {
            return {OpenStatus::NoMidiSystem, nullptr};
        }
        const QuietLibraries quiet;
        if (api_ == RtMidi::UNIX_JACK) {
            return openCatching<MidiOutput>(
                [&]() -> std::pair<OpenStatus, std::unique_ptr<MidiOutput>> {
                    const std::vector<std::string> names = list<RtMidiOut>();
                    const std::optional<std::size_t> index = findPort(names, name);
                    if (!index) {
                        return {OpenStatus::NoSuchPort, nullptr};
                    }
                    auto [status, port] = JackOutput::open(names[*index], uniquePortName("out"));
                    return {status, std::move(port)};
                });
        }
        return openCatching<MidiOutput>([&] {
            auto port = std::make_unique<RtOutput>(api_);
            const OpenStatus status = openPort(*port, name, "out", nullptr);
            return std::pair{status, std::move(port)};
        });
    }

    Opened<MidiInput> openInput(std::string_view name, MessageHandler handler) noexcept override {
        if (api_ == RtMidi::UNSPECIFIED) {
            return {OpenStatus::NoMidiSystem, nullptr};
        }
        if (!handler) {
            return {};
        }
        const QuietLibraries quiet;
        return openCatching<MidiInput>([&] {
            auto port = std::make_unique<RtInput>(api_, std::move(handler));
            const OpenStatus status = openPort(*port, name, "in", watch());
            return std::pair{status, std::move(port)};
        });
    }

private:
    template <class Midi> std::vector<std::string> list() noexcept {
        if (api_ == RtMidi::UNSPECIFIED) {
            return {};
        }
        const QuietLibraries quiet;
        try {
            std::atomic<bool> failed{false};
            Midi midi(api_, kClientName);
            midi.setErrorCallback(&noteError, &failed);
            return portNames(midi);
        } catch (const std::exception&) {
            return {};
        }
    }

    [[nodiscard]] const JackWatch* watch() const noexcept {
        return api_ == RtMidi::UNIX_JACK ? watch_.get() : nullptr;
    }

    std::unique_ptr<JackWatch> watch_;
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
};

} // namespace

std::unique_ptr<MidiPorts> openSystemPorts() noexcept {
    return std::unique_ptr<MidiPorts>(new (std::nothrow) RtMidiPorts());
}

} // namespace halyard::ports

#endif
