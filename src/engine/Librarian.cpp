/*
 * Moves one library fetch through its phases: `ask` publishes it, `nextRequest` claims and starts
 * it, `take` and `requestSent` feed its counts, and `tick` or a failed start ends it through
 * `finish`. Plain members cross between the threads behind a release store of `phase_`, so they
 * must be written before it. Without calls of `tick`, neither completion, silence nor a cancel
 * ends a running fetch.
 */
#include "engine/Librarian.h"

#include "protocol/RolandParser.h"

#include <new>

namespace halyard::engine {

namespace {

// A fetch ends after a second without a request or an answer, like "Receive".
constexpr std::int64_t kSilenceDivisor = 1;

} // namespace

bool Librarian::askNames() noexcept {
    return ask(Ask::Names, 0);
}

bool Librarian::askPatch(std::uint32_t selection) noexcept {
    return ask(Ask::Patch, selection);
}

bool Librarian::ask(Ask what, std::uint32_t selection) noexcept {
    if (phase_.load(std::memory_order_acquire) != Phase::Idle) {
        return false;
    }
    if (!fetch_) {
        // An exception leaving this noexcept function would end the program. The phase is still
        // Idle here, so a later ask can try again.
        try {
            fetch_ = std::make_unique<LibraryFetch>(map_, false);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    asked_ = what;
    askedSelection_ = selection;
    // A cancel that came too late for the previous fetch may have left the flag set; it would end
    // this one at its first `tick`.
    cancel_.store(false, std::memory_order_relaxed);
    percent_.store(0, std::memory_order_relaxed);
    phase_.store(Phase::Asked, std::memory_order_release);
    return true;
}

void Librarian::cancel() noexcept {
    Phase expected = Phase::Asked;
    if (phase_.compare_exchange_strong(expected, Phase::Idle, std::memory_order_acq_rel)) {
        return;
    }
    // The failed exchange put the actual phase into `expected`. In Idle or Done there is nothing
    // left to cancel.
    if (expected == Phase::Running) {
        cancel_.store(true, std::memory_order_release);
    }
}

void Librarian::release() noexcept {
    Phase expected = Phase::Done;
    phase_.compare_exchange_strong(expected, Phase::Idle, std::memory_order_acq_rel);
}

void Librarian::take(std::span<const std::uint8_t> message, std::int64_t now) noexcept {
    // Also guards the pointer: `fetch_` is null until the first ask, but exists whenever the phase
    // is Running.
    if (!running()) {
        return;
    }
    const protocol::DataSetParse parsed = protocol::parseDataSet(message);
    if (parsed.status == protocol::ParseStatus::Ok) {
        fetch_->take(parsed.message, now);
    }
}

bool Librarian::nextRequest(std::int64_t now, std::int64_t frequency,
                            protocol::OutgoingMessage& out) noexcept {
    Phase expected = Phase::Asked;
    if (phase_.compare_exchange_strong(expected, Phase::Running, std::memory_order_acq_rel)) {
        const bool started = asked_ == Ask::Names ? fetch_->startNames(now)
                                                  : fetch_->startPatch(askedSelection_, now);
        // A refused start ends Done with outcome Off, not Idle, so the editor must release it like
        // any other result.
        if (!started) {
            finish(FetchJob::State::Off);
            return false;
        }
    } else if (expected != Phase::Running) {
        return false;
    }
    const auto patience =
        static_cast<std::int64_t>(LibraryFetch::kPatienceSeconds * static_cast<double>(frequency));
    return fetch_->nextRequest(now, patience, factory_, out);
}

void Librarian::requestSent(std::int64_t now) noexcept {
    if (running()) {
        fetch_->requestSent(now);
    }
}

void Librarian::tick(std::int64_t now, std::int64_t frequency) noexcept {
    if (!running()) {
        return;
    }
    // Tested before `update`, so a cancel wins over an answer that completed the fetch in the same
    // block. `stop` zeroes the counts, and `finish` then publishes 0 percent.
    if (cancel_.load(std::memory_order_acquire)) {
        fetch_->stop();
        finish(FetchJob::State::Off);
        return;
    }
    const FetchJob::State state = fetch_->update(now, frequency / kSilenceDivisor);
    percent_.store(fetch_->job().percent(), std::memory_order_relaxed);
    if (state != FetchJob::State::Receiving) {
        finish(state);
    }
}

void Librarian::finish(FetchJob::State outcome) noexcept {
    outcome_ = outcome;
    percent_.store(fetch_->job().percent(), std::memory_order_relaxed);
    // Must stay last: from here on the result belongs to the editor thread.
    phase_.store(Phase::Done, std::memory_order_release);
}

} // namespace halyard::engine
