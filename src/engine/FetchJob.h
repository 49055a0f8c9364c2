#pragma once

#include "device/AddressMap.h"
#include "device/FetchPlan.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halyard::engine {

// One fetch from the instrument: a list of data requests (address blocks), the progress of their
// answers counted per requested byte, and the silence after which the fetch gives up. The clock
// is the caller's (platform::TickClock ticks): every call that needs the time is handed `now`.
//
// How answers count. The instrument answers a request with data sets of consecutive addresses
// from the request's first address on, however it cuts them into packets. So each request keeps
// the length of its received prefix, and a data set counts only the bytes by which it extends
// the prefix of a request that has left: it must cover the prefix's end (start at or before it
// and reach past it). Everything else counts nothing, although the caller still applies it:
// - a repeat of bytes already received (it ends inside the prefix);
// - data outside every requested block, or for a request that has not left yet;
// - an edit on the instrument's panel inside the part not yet answered (it starts past the
//   prefix's end), which therefore cannot make a fetch look complete early.
// An edit that lands exactly at a prefix's end carries the very bytes the answer brings next:
// it counts them, and the answer then counts only what lies beyond, so every requested byte
// counts once and the total never passes what really arrived.
//
// The fetch ends Received once every requested byte counted. Once every request has left, a
// silence of `silence` ticks since the last request or counted answer ends it as Incomplete
// when some bytes came, or NoAnswer when none did.
//
// Storage for `maxRequests` requests is allocated once, at construction; no operation after it
// allocates. Not thread-safe: one thread drives a job.
class FetchJob {
public:
    enum class State : std::uint8_t { Off, Receiving, Received, Incomplete, NoAnswer };

    explicit FetchJob(std::size_t maxRequests);

    // Begins a fetch of `requests` (packed addresses and sizes) at `now`, forgetting any earlier
    // one. False, leaving the job Off, when the list is empty, longer than the job's room, or
    // asks for no byte.
    bool start(std::span<const device::AddressBlock> requests, std::int64_t now) noexcept;
    // Begins the fetch of `plan`, its patch blocks at the patch at `patchBase`.
    bool start(const device::FetchPlan& plan, std::uint32_t patchBase, std::int64_t now) noexcept;
    // Ends the fetch without a verdict: Off.
    void stop() noexcept;

    // Whether a request waits to be sent; `next` is then that request.
    bool nextRequest(device::AddressBlock& next) const noexcept;
    // Writes the data request (RQ1) of the next request into `out`; false (leaving it empty)
    // when none waits.
    bool writeNextRequest(const protocol::RolandFactory& factory,
                          protocol::OutgoingMessage& out) const noexcept;
    // The request `nextRequest` answered has left at `now`.
    void requestSent(std::int64_t now) noexcept;
    // Whether the next request may leave at `now` when at most `window` requests should wait for
    // their answers at a time. Of the last `window` requests sent, one waits while its answer has
    // not come whole and it left less than `patience` ticks ago: an answer the instrument never
    // sends holds the next request back only that long, once. A fetch of many small requests
    // (the librarian's) asks this before each, so that the instrument never has more than a few
    // answers to give at once.
    [[nodiscard]] bool due(std::int64_t now, std::size_t window,
                           std::int64_t patience) const noexcept;

    // A data set of `count` bytes from packed `address` arrived at `now`. Answers the requested
    // bytes it brought (0 for everything that does not count, and while no fetch runs).
    std::uint32_t arrived(std::uint32_t address, std::size_t count, std::int64_t now) noexcept;

    // Moves the state on at `now` (see the class comment) and answers it.
    State update(std::int64_t now, std::int64_t silence) noexcept;

    [[nodiscard]] State state() const noexcept { return state_; }
    [[nodiscard]] bool running() const noexcept { return state_ == State::Receiving; }
    // Requested bytes counted so far, and all requested bytes.
    [[nodiscard]] std::uint32_t received() const noexcept { return received_; }
    [[nodiscard]] std::uint32_t expected() const noexcept { return expected_; }
    // The share received in percent, rounded down, but 1 to 99 whenever some and not all bytes
    // came: 0 only for nothing, 100 only for everything.
    [[nodiscard]] std::uint32_t percent() const noexcept;
    [[nodiscard]] std::size_t requestCount() const noexcept { return count_; }
    [[nodiscard]] std::size_t requestsSent() const noexcept { return sent_; }
    // Requests whose every byte arrived.
    [[nodiscard]] std::size_t requestsAnswered() const noexcept { return answered_; }
    // The time of the last request sent or answer counted; the silence is measured from here.
    [[nodiscard]] std::int64_t lastActivity() const noexcept { return lastActivity_; }

private:
    struct Request {
        std::uint32_t address; // packed
        std::uint32_t first;   // linear position of the first byte
        std::uint32_t size;    // bytes
        std::uint32_t prefix;  // bytes received from `first` on
        std::int64_t sentAt;   // when it left
    };

    void place(std::size_t at, const device::AddressBlock& block) noexcept;
    // Starts counting the first `count` requests placed; false when they ask for nothing.
    bool begin(std::size_t count, std::int64_t now) noexcept;

    std::vector<Request> requests_; // sized once; the first `count_` are the current fetch
    std::size_t count_ = 0;
    std::size_t sent_ = 0;
    std::size_t answered_ = 0;
    std::uint32_t received_ = 0;
    std::uint32_t expected_ = 0;
    std::int64_t lastActivity_ = 0;
    State state_ = State::Off;
};

} // namespace halyard::engine
