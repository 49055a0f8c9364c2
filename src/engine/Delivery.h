#pragma once

#include "device/RolandVSynthXT.h"
#include "engine/PacketRun.h"
#include "engine/SpinLock.h"
#include "engine/WaitingQueue.h"
#include "ports/LinkPacer.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace halyard::engine {

// Gets every host change to the instrument, latest value first, and no faster than the link and
// the instrument take it.
//
// A change is stored at once (the host reads it back) and its parameter's value waits in the
// WaitingQueue with the address qualifier it was made for. A block sends what is due: a value
// whose parameter's interval has passed since its last send, that differs from what the
// instrument last received at that address, and for which the link has room (a LinkPacer on
// the block's sample time: the host plays the messages of a block at their frames, so sample
// time is the time they take on the cable). Each message is placed at the frame the link allows
// it; when every message of a block may leave at its start and none is a bulk packet, they are
// spread evenly over the block instead.
//
// Bulk packets. When values of consecutive addresses wait together (a project restore, "Send
// All", a patch loaded), one data set carries them: the run of parameters around a due waiting
// value whose data bytes follow one another in one run of the address map, for the same address
// qualifier, each due itself, at most protocol::kMaxDataBytes data bytes (255 bytes in all). A
// run becomes a packet when at least kMinPacketMembers of its parameters wait; fewer leave as
// single messages, so automation of a few neighbouring parameters leaves every block as before
// and never waits for the 20 ms the link puts between two packets (ports::LinkPacer). A packet
// may fill a gap of up to kMaxBridgeBytes with parameters that do not wait, whose stored value
// the instrument is known to hold at that very address and whose interval has passed: the
// packet writes there what is already there. Every parameter a packet carries counts as sent.
// Controllers and the values sealed by a "Patch Select" move leave as single messages.
//
// The last change to an address is the last value the instrument gets there. A DT1 address
// belongs to one parameter, whose values leave in the order they were made (see WaitingQueue);
// a controller may be shared by several performance controls, so what the instrument holds is
// kept per controller, and a value waiting for a controller is dropped once another control made
// a later change there.
//
// Threads. A change may arrive on any host thread, even two at once; it holds `lock_`, a spin
// lock held for one change (Change). The audio thread only ever tries the same lock (Block):
// when a host thread holds it, the block sends nothing and the next block tries again; nothing
// is lost, a message is only a block later. All waiting state is touched only under the lock,
// so it needs no atomics of its own; the stored parameter values are atomic words because host
// threads read them without the lock. The pacer and the sample time belong to the audio thread.
//
// Values the instrument reported are applied under the same lock (Block::report): each becomes
// the parameter's stored value and the integer the instrument is known to hold, so nothing is
// sent back for it. A parameter whose host change still waits keeps that change: it is newer
// than what the instrument reported.
class Delivery {
public:
    static constexpr std::size_t kMaxMessagesPerBlock = 255;
    static constexpr float kDefaultSampleRate = 44100.0F;
    // A `sentSince` for Block::report that no send time reaches.
    static constexpr std::int64_t kNoFetch = std::numeric_limits<std::int64_t>::max();
    // The waiting parameters a run needs to leave as one bulk packet. With more than 8 data bytes
    // a packet is always longer than any one parameter's message (protocol::isBulkPacket).
    static constexpr std::size_t kMinPacketMembers = 9;

    class Change;
    class Block;

    Delivery(device::RolandVSynthXT& device, const protocol::RolandFactory& factory);

    // [interface thread] The rate the host runs blocks at; the link's budget per block follows
    // from it. Values that are not positive are ignored.
    void setSampleRate(float sampleRate) noexcept;

    // [host thread] Places and sealed values still waiting (tests and benchmarks).
    [[nodiscard]] std::size_t waiting() const noexcept;

private:
    // What the instrument is known to hold of one parameter, and when it was last sent.
    struct Sent {
        // Clock ticks of the last send; kUnknown while nothing is known of the parameter,
        // kReported when the instrument reported `value` before anything was sent.
        std::int64_t lastSend = kUnknown;
        std::uint32_t value = 0;
        std::uint32_t base = 0;

        [[nodiscard]] bool known() const noexcept { return lastSend != kUnknown; }
        [[nodiscard]] bool sentOnce() const noexcept { return lastSend > kReported; }
    };
    static constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t kReported = kUnknown + 1;

    // [host thread, under the delivery lock]
    bool store(std::size_t index, float normalized) noexcept;
    void storeInteger(std::size_t index, std::uint32_t value) noexcept;
    void storeControl(std::size_t index, float normalized) noexcept;
    void sendAll() noexcept;
    void sendPatch(std::uint32_t patchBase) noexcept;
    // Gives parameter `index` a waiting value `value` at `base`.
    void schedule(std::size_t index, std::uint32_t value, std::uint32_t base, bool force) noexcept;
    // The address qualifier a change of parameter `index` is made for now; false when the
    // parameter sends nothing (a performance control without a controller setting).
    bool qualifier(std::size_t index, std::uint32_t& base) const noexcept;

    // [audio thread, under the delivery lock]
    enum class Outcome : std::uint8_t {
        Sent,     // it left (alone or in a packet)
        Dropped,  // no longer needed
        NotDue,   // its interval has not passed
        Held,     // its packet waits for the spacing between packets
        NoCredit, // the link has no room for it in this block
    };
    // Whether `waiting` may leave now: Sent (meaning due), Dropped or NotDue.
    [[nodiscard]] Outcome due(const WaitingQueue::Value& waiting, std::int64_t now) const noexcept;
    // The run a packet around `waiting` (the value of its parameter's place) would carry; false
    // when fewer than kMinPacketMembers wait in it, so it leaves alone. Adds the parameters it
    // looked at to `steps`.
    bool packetRun(const WaitingQueue::Value& waiting, std::int64_t now, PacketRun& run,
                   std::size_t& steps) noexcept;
    // What parameter `index` is to a packet for `base`.
    [[nodiscard]] RunRole roleIn(std::size_t index, std::uint32_t base,
                                 std::int64_t now) const noexcept;
    // Writes the packet of `run` for `base` into `out`; false when it does not fit.
    bool buildPacket(const PacketRun& run, std::uint32_t base,
                     protocol::OutgoingMessage& out) noexcept;
    // The packet of `run` left: its waiting values leave the queue (but `offered`'s, which its
    // offer answers for) and every parameter it carried counts as sent.
    void packetSent(const PacketRun& run, const WaitingQueue::Value& offered,
                    std::int64_t now) noexcept;
    void singleSent(const WaitingQueue::Value& waiting, std::int64_t now) noexcept;
    bool report(std::size_t index, std::uint32_t value, std::int64_t sentSince) noexcept;
    // Writes the message of `value` for parameter `index` at `base`; false when there is none.
    bool build(std::size_t index, std::uint32_t value, std::uint32_t base,
               protocol::OutgoingMessage& out) const noexcept;
    [[nodiscard]] bool holds(std::size_t index, std::uint32_t value,
                             std::uint32_t base) const noexcept;
    [[nodiscard]] bool withinInterval(std::size_t index, std::int64_t now) const noexcept;

    // What the instrument last got on one controller, which several performance controls may
    // share.
    struct Controller {
        std::uint32_t latest = 0; // the number of the last change made for it
        std::uint8_t value = 0;
        bool known = false; // `value` is what the instrument holds
    };
    static constexpr std::size_t kControllers = 128;

    [[nodiscard]] bool isControlChange(std::size_t index) const noexcept;

    device::RolandVSynthXT& device_;
    const protocol::RolandFactory& factory_;

    mutable SpinLock lock_;
    WaitingQueue queue_;
    std::vector<Sent> sent_;
    // Every change gets the next number; the waiting value carries it, so that an older change
    // to a controller never lands after a newer one of another control there.
    std::uint32_t changes_ = 0;
    std::array<Controller, kControllers> controllers_{};
    // [audio thread, under the delivery lock] The data bytes of the packet being built.
    std::array<std::uint8_t, protocol::kMaxDataBytes> packetData_{};

    // Whether anything waits, so that a block with nothing to send reads no clock and takes no
    // lock. Written under the lock; a change that lands just after the audio thread read it is
    // seen by the next block.
    std::atomic<bool> anyWaiting_{false};
    std::atomic<float> sampleRate_{kDefaultSampleRate};
    ports::LinkPacer pacer_;  // [audio thread]
    double sampleTime_ = 0.0; // [audio thread] seconds of blocks run so far
};

// [host thread] Holds the delivery's lock for one host change. A host thread spins only while
// another host thread or a block holds it, each for one change or one block's work.
class Delivery::Change {
public:
    explicit Change(Delivery& delivery) noexcept : delivery_(delivery) { delivery_.lock_.lock(); }
    ~Change() { delivery_.lock_.unlock(); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    Change(Change&&) = delete;
    Change& operator=(Change&&) = delete;

    // Stores the host's value of parameter `index` (inside the list; the value in 0..1) and
    // schedules what it must send. Answers true when the change moved "Receive" up: the caller
    // starts the fetch while it still holds the change, then calls `wake`.
    [[nodiscard]] bool store(std::size_t index, float normalized) noexcept {
        return delivery_.store(index, normalized);
    }
    // Stores integer `value` (moved into the range) as the value of instrument parameter `index`
    // and schedules it like a host change: exact where a normalized value is not (a range of 2^32
    // values has more integers than a float can tell apart). Control parameters are ignored.
    void storeInteger(std::size_t index, std::uint32_t value) noexcept {
        delivery_.storeInteger(index, value);
    }
    // Sends every patch parameter's stored value again, like "Send All" but to the patch at
    // `patchBase`, whichever patch "Patch Select" chooses (the librarian writes the edited patch
    // into a user patch with it).
    void sendPatch(std::uint32_t patchBase) noexcept { delivery_.sendPatch(patchBase); }
    // The blocks have work besides the queue (a fetch started).
    void wake() noexcept { delivery_.anyWaiting_.store(true, std::memory_order_relaxed); }

private:
    Delivery& delivery_;
};

// [audio thread] One block's turn: moves the link's time on by the block's length and, when
// anything waits, tries the delivery's lock, holding it until the end of the scope. Everything
// below but `spread` needs `held()`. Each message is placed at a frame of the block, never
// before the one placed before it.
class Delivery::Block {
public:
    // `more`: something besides the queue needs the lock (reported values to apply).
    Block(Delivery& delivery, std::int32_t frames, bool more) noexcept;
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&&) = delete;
    Block& operator=(Block&&) = delete;

    [[nodiscard]] bool held() const noexcept { return held_; }

    // Writes into `out` the waiting values that leave now, in order, with their frames into
    // `frames`, and answers their count.
    std::size_t sendChanges(std::int64_t now, std::span<protocol::OutgoingMessage> out,
                            std::span<std::int32_t> frames) noexcept;
    // Whether the last sendChanges stopped for want of room in the link or in `out`: nothing
    // else leaves in this block then.
    [[nodiscard]] bool stopped() const noexcept { return stopped_; }
    // Places `message`, which is not a host change (a request), at the first frame the link
    // allows in this block, counting it as sent; false, spending nothing, when there is none.
    bool place(const protocol::OutgoingMessage& message, std::int32_t& frame) noexcept {
        return place(message.bytes(), frame);
    }
    // When every message of the block was placed at its start and none is a packet, spreads
    // them evenly over the block (message i at frame i * frames / count), and the link counts
    // them at those frames.
    void spread(std::span<const protocol::OutgoingMessage> messages,
                std::span<std::int32_t> frames) noexcept;
    // A value the instrument reported for parameter `index`: it becomes the stored value and
    // what the instrument holds, unless the host's change of it still waits or it was sent at
    // or after `sentSince` (a fetch's answer may show the value from before it). Answers true
    // when the stored value changed.
    bool report(std::size_t index, std::uint32_t value, std::int64_t sentSince) noexcept {
        return delivery_.report(index, value, sentSince);
    }
    // Keeps the next blocks looking although the queue may be empty (a fetch runs).
    void stayAwake() noexcept { awake_ = true; }

private:
    Outcome offer(const WaitingQueue::Value& waiting, std::int64_t now,
                  protocol::OutgoingMessage& out, std::int32_t& frame) noexcept;
    bool place(std::span<const std::uint8_t> message, std::int32_t& frame) noexcept;
    [[nodiscard]] double timeOf(std::int32_t frame) const noexcept {
        return start_ + static_cast<double>(frame) / rate_;
    }
    // The first frame at or after `seconds`.
    [[nodiscard]] std::int32_t frameAt(double seconds) const noexcept;
    [[nodiscard]] std::int32_t frameLimit() const noexcept { return frames_ > 0 ? frames_ : 1; }

    Delivery& delivery_;
    ports::LinkPacer before_; // the link as the block found it
    double start_ = 0.0;      // the block's start on the link's time, in seconds
    double rate_ = static_cast<double>(kDefaultSampleRate);
    std::int32_t frames_ = 0;
    std::int32_t cursor_ = 0; // the frame of the last message placed
    bool pinned_ = false;     // a message was placed after the start, or a packet was
    // A run whose packet waits for the spacing in this block: its other waiting values are
    // held too, without gathering the run again.
    PacketRun heldRun_{};
    std::uint32_t heldBase_ = 0;
    bool holding_ = false;
    std::size_t stepsAtHold_ = 0; // runSteps_ when the first run was held
    // Parameters looked at while gathering runs in this block, so that a backlog in a hostile
    // order costs a block no more than a few microseconds; what is not looked at waits a block.
    std::size_t runSteps_ = 0;
    bool held_ = false;
    bool stopped_ = false;
    bool awake_ = false;
};

} // namespace halyard::engine
