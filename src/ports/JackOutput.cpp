#if !defined(_WIN32)

#include "ports/JackOutput.h"

#include "ports/QuietLibraries.h"
#include "protocol/RolandFactory.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

namespace halyard::ports {

namespace {

constexpr const char* kClientName = "Halyard";
// A JACK connection takes effect a few process cycles after it is made; a port is not reported
// open before its connection is live, and not after this long.
constexpr auto kConnectionDeadline = std::chrono::seconds(2);
constexpr auto kPoll = std::chrono::milliseconds(1);
// How long a closing port waits for its cycles to write what it accepted, while they do.
constexpr auto kFlushStall = std::chrono::seconds(1);

// Polls `done` until it holds; false once `deadline` passed.
template <class Done> bool waitFor(Done done, std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

} // namespace

std::pair<OpenStatus, std::unique_ptr<JackOutput>> JackOutput::open(const std::string& target,
                                                                    const std::string& ours) {
    const QuietLibraries quiet;
    std::unique_ptr<JackOutput> output(new JackOutput(target));
    jack_status_t status{};
    output->client_ = jack_client_open(kClientName, JackNoStartServer, &status);
    if (output->client_ == nullptr) {
        return {OpenStatus::Error, nullptr};
    }
    output->port_ = jack_port_register(output->client_, ours.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                       JackPortIsOutput, 0);
    if (output->port_ == nullptr ||
        jack_set_process_callback(output->client_, &JackOutput::process, output.get()) != 0 ||
        jack_activate(output->client_) != 0) {
        return {OpenStatus::Error, nullptr};
    }
    const int connected =
        jack_connect(output->client_, jack_port_name(output->port_), target.c_str());
    if (connected != 0 && connected != EEXIST) {
        return {OpenStatus::Error, nullptr};
    }
    // Some servers show a connection before every client's process thread carries it, and a
    // message written in those cycles is lost: two of our own cycles more.
    const auto deadline = std::chrono::steady_clock::now() + kConnectionDeadline;
    JackOutput& port = *output;
    if (!waitFor([&] { return jack_port_connected(port.port_) > 0; }, deadline)) {
        return {OpenStatus::Error, nullptr};
    }
    const std::uint64_t seen = port.cycles_.load(std::memory_order_acquire);
    if (!waitFor([&] { return port.cycles_.load(std::memory_order_acquire) >= seen + 2; },
                 deadline)) {
        return {OpenStatus::Error, nullptr};
    }
    port.largest_ = port.bufferRoom_.load(std::memory_order_acquire);
    return {OpenStatus::Open, std::move(output)};
}

JackOutput::~JackOutput() {
    if (client_ == nullptr) {
        return;
    }
    if (accepted_) {
        flush();
    }
    const QuietLibraries quiet;
    jack_deactivate(client_);
    jack_client_close(client_);
}

void JackOutput::flush() noexcept {
    // What `send` accepted leaves before the client goes, as long as the cycles take it.
    std::uint64_t cycles = cycles_.load(std::memory_order_acquire);
    auto stall = std::chrono::steady_clock::now() + kFlushStall;
    while (!sent_.empty() && std::chrono::steady_clock::now() < stall) {
        std::this_thread::sleep_for(kPoll);
        const std::uint64_t now = cycles_.load(std::memory_order_acquire);
        if (now != cycles) {
            cycles = now;
            stall = std::chrono::steady_clock::now() + kFlushStall;
        }
    }
    // The other end reads a cycle's events within that cycle; one more makes sure it has run.
    const std::uint64_t last = cycles_.load(std::memory_order_acquire);
    waitFor([&] { return cycles_.load(std::memory_order_acquire) > last; },
            std::chrono::steady_clock::now() + kFlushStall);
}

bool JackOutput::send(std::span<const std::uint8_t> message) noexcept {
    if (message.empty()) {
        return true;
    }
    const std::size_t pieces = (message.size() + Piece::kBytes - 1) / Piece::kBytes;
    if (message.size() > largest_ || pieces > sent_.room()) {
        return false;
    }
    Piece piece;
    for (std::size_t at = 0; at < message.size(); at += Piece::kBytes) {
        const std::size_t size =
            message.size() - at < Piece::kBytes ? message.size() - at : Piece::kBytes;
        piece.total = at == 0 ? static_cast<std::uint32_t>(message.size()) : 0;
        piece.size = static_cast<std::uint16_t>(size);
        std::memcpy(piece.bytes.data(), message.data() + at, size);
        sent_.tryPush(piece); // room was checked: this thread is the only producer
    }
    accepted_ = true;
    return true;
}

bool JackOutput::drive(MessageFeed* feed) noexcept {
    feed_.store(feed, std::memory_order_seq_cst);
    if (feed == nullptr) {
        while (inCycle_.load(std::memory_order_seq_cst)) {
            std::this_thread::sleep_for(kPoll);
        }
    }
    return true;
}

int JackOutput::process(jack_nframes_t frames, void* self) noexcept {
    static_cast<JackOutput*>(self)->cycle(frames);
    return 0;
}

void JackOutput::cycle(jack_nframes_t frames) noexcept {
    inCycle_.store(true, std::memory_order_seq_cst);
    void* buffer = jack_port_get_buffer(port_, frames);
    jack_midi_clear_buffer(buffer);
    bufferRoom_.store(jack_midi_max_event_size(buffer), std::memory_order_release);
    // JACK's frame count wraps after 2^32 frames (a day at 48 kHz); ours goes on.
    const jack_nframes_t now = jack_last_frame_time(client_);
    frameTime_ = timed_ ? frameTime_ + static_cast<jack_nframes_t>(now - lastFrame_) : 0;
    lastFrame_ = now;
    timed_ = true;
    MessageFeed* feed = feed_.load(std::memory_order_seq_cst);
    if (feed != nullptr) {
        writeFeed(*feed, buffer, frames);
    } else {
        writeSent(buffer);
    }
    cycles_.fetch_add(1, std::memory_order_release);
    inCycle_.store(false, std::memory_order_seq_cst);
}

void JackOutput::writeFeed(MessageFeed& feed, void* buffer, jack_nframes_t frames) noexcept {
    pacer_.setUnlimited(feed.unlimited());
    const double rate = jack_get_sample_rate(client_);
    if (!(rate > 0.0)) {
        return;
    }
    const double start = static_cast<double>(frameTime_) / rate;
    jack_nframes_t cursor = 0;
    for (std::span<const std::uint8_t> message = feed.front(); !message.empty();
         message = feed.front()) {
        const bool packet = protocol::isBulkPacket(message);
        const double at =
            pacer_.earliest(start + static_cast<double>(cursor) / rate, message.size(), packet);
        // A hair of tolerance, so that a time computed from a frame maps back onto it.
        const double offset = std::ceil((at - start) * rate - 1e-6);
        if (offset >= static_cast<double>(frames)) {
            return; // the link has no room in this cycle
        }
        const jack_nframes_t frame =
            offset > static_cast<double>(cursor) ? static_cast<jack_nframes_t>(offset) : cursor;
        if (jack_midi_max_event_size(buffer) < message.size() ||
            jack_midi_event_write(buffer, frame, message.data(), message.size()) != 0) {
            return; // the cycle's buffer is full: the rest waits for the next cycle
        }
        pacer_.spend(start + static_cast<double>(frame) / rate, message.size(), packet);
        feed.pop();
        cursor = frame;
    }
}

void JackOutput::writeSent(void* buffer) noexcept {
    for (const Piece* first = sent_.front(); first != nullptr; first = sent_.front()) {
        const std::uint32_t total = first->total;
        const auto pieces = static_cast<std::uint32_t>((total + Piece::kBytes - 1) / Piece::kBytes);
        if (sent_.waiting() < pieces || jack_midi_max_event_size(buffer) < total) {
            return; // still being copied in, or no room left in this cycle
        }
        jack_midi_data_t* into = jack_midi_event_reserve(buffer, 0, total);
        if (into == nullptr) {
            return;
        }
        std::size_t at = 0;
        for (std::uint32_t k = 0; k < pieces; ++k) {
            const Piece* piece = sent_.peek(k);
            std::memcpy(into + at, piece->bytes.data(), piece->size);
            at += piece->size;
        }
        for (std::uint32_t k = 0; k < pieces; ++k) {
            sent_.pop();
        }
    }
}

} // namespace halyard::ports

#endif
