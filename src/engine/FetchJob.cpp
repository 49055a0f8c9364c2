/*
 * Tracks a list of data requests from sending to full answer, counting progress in linear byte
 * positions while each request keeps its packed address for the wire. A start fills the slots
 * through `place` and lets `begin` set the totals; the caller then repeats `nextRequest` or
 * `writeNextRequest`, `requestSent`, `arrived` and `update`. Requests below `sent_` have left and
 * can be answered, those from `sent_` up to `count_` still wait. Only `update` gives a running
 * fetch its verdict, so it must keep being called.
 */
#include "engine/FetchJob.h"

#include "device/Address.h"

#include <limits>

namespace halyard::engine {

namespace {

constexpr std::uint32_t kPercent = 100;

} // namespace

FetchJob::FetchJob(std::size_t maxRequests) : requests_(maxRequests) {}

bool FetchJob::start(std::span<const device::AddressBlock> requests, std::int64_t now) noexcept {
    // Zeroes the counters `begin` does not set, and makes every refusal below leave the job Off.
    stop();
    if (requests.size() > requests_.size()) {
        return false;
    }
    for (std::size_t k = 0; k < requests.size(); ++k) {
        place(k, requests[k]);
    }
    return begin(requests.size(), now);
}

bool FetchJob::start(const device::FetchPlan& plan, std::uint32_t patchBase,
                     std::int64_t now) noexcept {
    stop();
    if (plan.count() > requests_.size()) {
        return false;
    }
    // The plan's requests go straight into the job's room: no list is built for them.
    for (std::size_t k = 0; k < plan.count(); ++k) {
        place(k, plan.request(k, patchBase));
    }
    return begin(plan.count(), now);
}

void FetchJob::place(std::size_t at, const device::AddressBlock& block) noexcept {
    // The size is kept linear so that `arrived` can add and compare plainly: packed 0x0100 is 128
    // bytes.
    requests_[at] = {block.address, device::linear7(block.address), device::linear7(block.size), 0,
                     0};
}

bool FetchJob::begin(std::size_t count, std::int64_t now) noexcept {
    std::uint64_t expected = 0;
    for (std::size_t k = 0; k < count; ++k) {
        expected += requests_[k].size;
    }
    if (expected == 0 || expected > std::numeric_limits<std::uint32_t>::max()) {
        return false; // nothing to ask for, or more than the whole address space many times
    }
    count_ = count;
    expected_ = static_cast<std::uint32_t>(expected);
    lastActivity_ = now;
    state_ = State::Receiving;
    return true;
}

void FetchJob::stop() noexcept {
    count_ = 0;
    sent_ = 0;
    answered_ = 0;
    received_ = 0;
    expected_ = 0;
    state_ = State::Off;
}

// Does not move on: the same request is answered until `requestSent`, so one that could not leave
// is simply offered again.
bool FetchJob::nextRequest(device::AddressBlock& next) const noexcept {
    if (state_ != State::Receiving || sent_ >= count_) {
        return false;
    }
    const Request& request = requests_[sent_];
    // Advancing from address 0 packs the linear size again: 128 becomes 0x0100.
    next = {request.address, device::advance7(0, request.size)};
    return true;
}

bool FetchJob::writeNextRequest(const protocol::RolandFactory& factory,
                                protocol::OutgoingMessage& out) const noexcept {
    out.clear();
    device::AddressBlock next{};
    if (!nextRequest(next)) {
        return false;
    }
    return protocol::makeDataRequest(factory, next.address, next.size, out) > 0;
}

void FetchJob::requestSent(std::int64_t now) noexcept {
    if (state_ != State::Receiving || sent_ >= count_) {
        return;
    }
    requests_[sent_].sentAt = now;
    ++sent_;
    lastActivity_ = now;
}

bool FetchJob::due(std::int64_t now, std::size_t window, std::int64_t patience) const noexcept {
    std::size_t waiting = 0;
    // With 5 sent and a window of 3 this looks at requests 2, 3 and 4; if 2 is complete and the
    // others are recent, 2 wait and the next may leave. The test against `window` keeps the
    // unsigned subtraction from wrapping.
    for (std::size_t k = sent_ > window ? sent_ - window : 0; k < sent_; ++k) {
        const Request& request = requests_[k];
        waiting += request.prefix < request.size && now - request.sentAt < patience ? 1U : 0U;
    }
    return waiting < window;
}

std::uint32_t FetchJob::arrived(std::uint32_t address, std::size_t count,
                                std::int64_t now) noexcept {
    if (state_ != State::Receiving || count == 0) {
        return 0;
    }
    const std::uint64_t first = device::linear7(address);
    const std::uint64_t end = first + count;
    std::uint32_t fresh = 0;
    // Only requests that have left can be answered. Linear in their number: a fetch asks for a
    // few dozen blocks, a librarian's for a few hundred, and a data set is a whole message.
    for (std::size_t k = 0; k < sent_; ++k) {
        Request& request = requests_[k];
        const std::uint64_t prefixEnd = std::uint64_t{request.first} + request.prefix;
        const std::uint64_t requestEnd = std::uint64_t{request.first} + request.size;
        // For a block at 100 of 20 bytes with prefix 8, the prefix ends at 108: data 104 to 115
        // adds 8, data from 110 on adds nothing. The sums are 64-bit so that they cannot wrap.
        if (request.prefix == request.size || first > prefixEnd || end <= prefixEnd) {
            continue;
        }
        // Cut at the request's end; the loop goes on, so data running into the next requested
        // block counts its rest there.
        const std::uint64_t reach = end < requestEnd ? end : requestEnd;
        const auto added = static_cast<std::uint32_t>(reach - prefixEnd);
        request.prefix += added;
        fresh += added;
        answered_ += request.prefix == request.size ? 1U : 0U;
    }
    if (fresh > 0) {
        received_ += fresh;
        lastActivity_ = now;
    }
    return fresh;
}

FetchJob::State FetchJob::update(std::int64_t now, std::int64_t silence) noexcept {
    if (state_ != State::Receiving) {
        return state_;
    }
    // Completeness is tested before silence, so a fetch whose last byte came is never called
    // Incomplete. While a request still waits to leave, no silence ends the fetch.
    if (received_ >= expected_) {
        state_ = State::Received;
    } else if (sent_ >= count_ && now - lastActivity_ >= silence) {
        state_ = received_ > 0 ? State::Incomplete : State::NoAnswer;
    }
    return state_;
}

std::uint32_t FetchJob::percent() const noexcept {
    if (expected_ == 0 || received_ == 0) {
        return 0;
    }
    if (received_ >= expected_) {
        return kPercent;
    }
    // Multiplied in 64 bits, as 100 times a large count overflows 32. 1 byte of 1000 gives 0 and
    // is raised to 1; 999 give 99.
    const auto share = static_cast<std::uint32_t>(std::uint64_t{received_} * kPercent / expected_);
    return share < 1 ? 1 : share > kPercent - 1 ? kPercent - 1 : share;
}

} // namespace halyard::engine
