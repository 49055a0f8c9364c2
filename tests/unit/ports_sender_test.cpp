#include "platform/TickClock.h"
#include "ports/LinkPacer.h"
#include "ports/MidiPorts.h"
#include "ports/PortSender.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace halyard::ports {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 20s;

// A message of `size` bytes whose first four carry `sequence`, so order and loss show.
protocol::OutgoingMessage numbered(std::uint32_t sequence, std::size_t size = 12) {
    protocol::OutgoingMessage message;
    auto storage = message.storage();
    for (std::size_t i = 0; i < size; ++i) {
        storage[i] = static_cast<std::uint8_t>(i < 4 ? (sequence >> (7 * i)) & 0x7FU : i);
    }
    message.setSize(size);
    return message;
}

std::uint32_t sequenceOf(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) {
        sequence |= static_cast<std::uint32_t>(bytes[i]) << (7 * i);
    }
    return sequence;
}

// An output port that records what it takes and when (on the sender's clock). It can be
// stalled (send blocks until released) and told to refuse a number of sends.
class TestPort final : public MidiOutput {
public:
    explicit TestPort(const platform::TickClock& clock) : clock_(clock) {}

    bool send(std::span<const std::uint8_t> message) noexcept override {
        std::unique_lock lock(mutex_);
        ++calls_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !stalled_; });
        if (refusals_ > 0) {
            --refusals_;
            return false;
        }
        messages_.emplace_back(message.begin(), message.end());
        times_.push_back(clock_.now());
        return true;
    }
    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

    void stall() {
        const std::lock_guard lock(mutex_);
        stalled_ = true;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        stalled_ = false;
        changed_.notify_all();
    }
    void refuse(int count) {
        const std::lock_guard lock(mutex_);
        refusals_ = count;
    }
    // Waits (with the test's deadline) until `send` has been called `calls` times in all.
    bool waitForCalls(int calls) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kDeadline, [&] { return calls_ >= calls; });
    }
    std::vector<std::vector<std::uint8_t>> messages() {
        const std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<std::int64_t> times() {
        const std::lock_guard lock(mutex_);
        return times_;
    }

private:
    const platform::TickClock& clock_;
    std::string name_ = "test port";
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stalled_ = false;
    int refusals_ = 0;
    int calls_ = 0;
    std::vector<std::vector<std::uint8_t>> messages_;
    std::vector<std::int64_t> times_;
};

// Polls `done` until it holds or the deadline passes.
template <class Condition> bool eventually(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Pushes `message`, retrying while the ring is full (as the audio thread holds a message back).
bool pushHolding(PortSender& sender, const protocol::OutgoingMessage& message) {
    return eventually([&] { return sender.tryPush(message); });
}

void expectInOrder(const std::vector<std::vector<std::uint8_t>>& messages, std::uint32_t count) {
    ASSERT_EQ(messages.size(), count);
    for (std::uint32_t n = 0; n < count; ++n) {
        ASSERT_EQ(sequenceOf(messages[n]), n) << "message " << n;
    }
}

// A producer thread hands over more messages than the ring holds, holding back whatever the
// full ring refuses; every one reaches the port, in order. Run under ThreadSanitizer in CI.
TEST(PortSenderTest, KeepsOrderAcrossThreadsWithoutLosingAny) {
    constexpr std::uint32_t kCount = 20'000;
    const platform::ManualClock clock;
    TestPort port(clock);
    auto sender = PortSender::start(port, clock, PortSender::Link::Usb);
    ASSERT_NE(sender, nullptr);

    std::thread audio([&] {
        for (std::uint32_t n = 0; n < kCount; ++n) {
            const protocol::OutgoingMessage message = numbered(n);
            while (!sender->tryPush(message)) {
                std::this_thread::yield();
            }
        }
    });
    audio.join();
    ASSERT_TRUE(eventually([&] { return sender->sent() == kCount; }));
    expectInOrder(port.messages(), kCount);
}

TEST(PortSenderTest, StalledPortNeverBlocksThePusherAndLosesNothingOnceReleased) {
    const platform::ManualClock clock;
    TestPort port(clock);
    port.stall();
    auto sender = PortSender::start(port, clock, PortSender::Link::Usb);
    ASSERT_NE(sender, nullptr);

    ASSERT_TRUE(sender->tryPush(numbered(0)));
    ASSERT_TRUE(port.waitForCalls(1)); // the sender is stuck in the port with message 0

    // The message in the port's hands still holds its slot until the port takes it.
    std::uint32_t accepted = 1;
    while (sender->tryPush(numbered(accepted))) {
        ++accepted;
    }
    EXPECT_EQ(accepted, PortSender::kCapacity);
    EXPECT_FALSE(sender->tryPush(numbered(accepted))) << "a full ring keeps answering false";
    EXPECT_EQ(sender->sent(), 0U);

    port.release();
    ASSERT_TRUE(pushHolding(*sender, numbered(accepted)));
    ASSERT_TRUE(eventually([&] { return sender->sent() == accepted + 1; }));
    expectInOrder(port.messages(), accepted + 1);
}

TEST(PortSenderTest, RefusedMessageIsOfferedAgainNotDropped) {
    const platform::ManualClock clock;
    TestPort port(clock);
    port.refuse(3);
    auto sender = PortSender::start(port, clock, PortSender::Link::Din);
    ASSERT_NE(sender, nullptr);

    for (std::uint32_t n = 0; n < 3; ++n) { // within the burst: the frozen clock does not matter
        ASSERT_TRUE(sender->tryPush(numbered(n)));
    }
    ASSERT_TRUE(eventually([&] { return sender->sent() == 3; }));
    expectInOrder(port.messages(), 3);
}

constexpr double kBurstBytes =
    ports::LinkPacer::kBurstSeconds * ports::LinkPacer::kDinBytesPerSecond;

// Pushes `count` messages of one parameter's largest size numbered from `first` onto a DIN sender
// whose clock stands still until the burst allowance has left at once, then moves the clock a
// millisecond at a time until all have left. No span from the first of them may carry more than the
// burst allowance plus what the cable carries in it.
void expectPacedFromNow(PortSender& sender, TestPort& port, platform::ManualClock& clock,
                        std::uint32_t first, std::uint32_t count) {
    constexpr std::size_t kSize = protocol::kLongestParameterMessage;
    for (std::uint32_t n = first; n < first + count; ++n) {
        ASSERT_TRUE(sender.tryPush(numbered(n, kSize)));
    }
    const auto burst = static_cast<std::uint64_t>(kBurstBytes) / kSize;
    ASSERT_TRUE(eventually([&] { return sender.sent() >= first + burst; }));
    ASSERT_TRUE(eventually([&] {
        clock.advanceMs(1);
        return sender.sent() == first + count;
    }));
    const std::vector<std::int64_t> times = port.times();
    expectInOrder(port.messages(), first + count);
    for (std::size_t n = 0; n < count; ++n) {
        SCOPED_TRACE("message " + std::to_string(n));
        const double seconds = static_cast<double>(times[first + n] - times[first]) / 1e6;
        const auto bytes = static_cast<double>((n + 1) * kSize);
        EXPECT_LE(bytes, kBurstBytes + seconds * ports::LinkPacer::kDinBytesPerSecond + 1e-6);
        if (n < burst) {
            EXPECT_EQ(times[first + n], times[first]);
        }
    }
}

// On a DIN link no span of time carries more than the burst allowance plus what the cable
// carries in that span; the burst leaves at once, on a clock that has not moved.
TEST(PortSenderTest, DinLinkSpacesMessagesToTheCableRate) {
    platform::ManualClock clock(1'000'000, 5'000'000);
    TestPort port(clock);
    auto sender = PortSender::start(port, clock, PortSender::Link::Din);
    ASSERT_NE(sender, nullptr);
    expectPacedFromNow(*sender, port, clock, 0, 40);
}

// Ten quiet seconds earn no more than the burst allowance: the backlog that follows leaves no
// faster than the cable carries it.
TEST(PortSenderTest, AQuietSpellEarnsNoMoreThanTheBurstAllowance) {
    platform::ManualClock clock(1'000'000, 5'000'000);
    TestPort port(clock);
    auto sender = PortSender::start(port, clock, PortSender::Link::Din);
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(sender->tryPush(numbered(0)));
    ASSERT_TRUE(eventually([&] { return sender->sent() == 1; }));
    clock.advanceMs(10'000);
    expectPacedFromNow(*sender, port, clock, 1, 40);
}

TEST(PortSenderTest, StopsPromptlyWhileABacklogWaitsForTheLink) {
    const platform::ManualClock clock; // frozen: the backlog would wait forever
    TestPort port(clock);
    auto sender = PortSender::start(port, clock, PortSender::Link::Din);
    ASSERT_NE(sender, nullptr);
    for (std::uint32_t n = 0; n < 100; ++n) {
        ASSERT_TRUE(sender->tryPush(numbered(n, protocol::kLongestParameterMessage)));
    }
    ASSERT_TRUE(eventually([&] { return sender->sent() == 3; }));
    sender.reset(); // returns: the sender thread wakes on the stop signal, not on the link
    EXPECT_EQ(port.messages().size(), 3U);
}

TEST(PortSenderTest, EmptyMessageHasNothingToSend) {
    const platform::ManualClock clock;
    TestPort port(clock);
    auto sender = PortSender::start(port, clock, PortSender::Link::Usb);
    ASSERT_NE(sender, nullptr);
    EXPECT_TRUE(sender->tryPush(protocol::OutgoingMessage{}));
    ASSERT_TRUE(sender->tryPush(numbered(0)));
    ASSERT_TRUE(eventually([&] { return sender->sent() == 1; }));
    expectInOrder(port.messages(), 1);
}

// A bulk packet of `data` data bytes numbered `sequence` in its address.
protocol::OutgoingMessage packet(std::uint32_t sequence, std::size_t data) {
    const std::vector<std::uint8_t> bytes(data, 0x11);
    const protocol::RolandFactory factory;
    return factory.buildMessage(
        {-1, -1, protocol::kCommandDataSet1, 0x10000000U | (sequence & 0x7FU), bytes});
}

// Bulk packets among single messages, on a clock the test moves a millisecond at a time: every
// packet leaves 20 ms after the last one's start plus its cable time (on DIN; on USB, 20 ms after
// its start), no sooner and hardly later, while the single messages between them are not held.
TEST(PortSenderTest, BulkPacketsLeaveTwentyMillisecondsApartAndSingleMessagesGoBetween) {
    for (const PortSender::Link link : {PortSender::Link::Din, PortSender::Link::Usb}) {
        const bool usb = link == PortSender::Link::Usb;
        SCOPED_TRACE(usb ? "USB" : "DIN");
        platform::ManualClock clock(1'000'000, 5'000'000);
        TestPort port(clock);
        auto sender = PortSender::start(port, clock, link);
        ASSERT_NE(sender, nullptr);
        std::vector<bool> isPacket;
        for (std::uint32_t n = 0; n < 12; ++n) {
            const bool big = n % 3 == 0;
            ASSERT_TRUE(sender->tryPush(big ? packet(n, 100) : numbered(n, 13)));
            isPacket.push_back(big);
        }
        ASSERT_TRUE(eventually([&] {
            clock.advanceMs(1);
            return sender->sent() == 12;
        }));
        const std::vector<std::int64_t> times = port.times();
        const std::vector<std::vector<std::uint8_t>> messages = port.messages();
        ASSERT_EQ(times.size(), 12U);
        double lastPacket = -1.0;
        double lastPacketCable = 0.0;
        for (std::size_t n = 0; n < times.size(); ++n) {
            SCOPED_TRACE("message " + std::to_string(n));
            const double at = static_cast<double>(times[n] - 5'000'000) / 1e6;
            EXPECT_EQ(protocol::isBulkPacket(messages[n]), isPacket[n]);
            if (!isPacket[n]) {
                continue;
            }
            if (lastPacket >= 0.0) {
                const double due = lastPacket + lastPacketCable + 0.020;
                // The port notes the time it was handed a message, which may be a few steps of
                // the clock after the sender read it (a sanitized thread can be held up while this
                // one steps on): a previous packet may look late by that much. A spacing without
                // the 20 ms or without the cable's time is still far outside it.
                EXPECT_GE(at, due - 0.005);
                EXPECT_LE(at, due + 0.010) << "hardly later: the clock moves in steps";
            }
            lastPacket = at;
            lastPacketCable =
                usb ? 0.0 : static_cast<double>(messages[n].size()) / LinkPacer::kDinBytesPerSecond;
        }
        if (usb) {
            EXPECT_EQ(times[1], times[0]) << "a single message right after a packet";
        }
    }
}

// A port with a cycle of its own takes the messages itself: no sender thread runs, the port
// reads the ring (oldest first, each taken once it has sent it) and lets go of it when the
// sender goes.
TEST(PortSenderTest, APortWithACycleOfItsOwnTakesTheMessagesItself) {
    class CyclePort final : public MidiOutput {
    public:
        bool send(std::span<const std::uint8_t> /*message*/) noexcept override {
            ++sends;
            return false;
        }
        [[nodiscard]] const std::string& name() const noexcept override { return name_; }
        bool drive(MessageFeed* fed) noexcept override {
            feed = fed;
            ++drives;
            return true;
        }
        // One cycle: takes up to `count` messages.
        void cycle(std::size_t count) {
            for (std::size_t n = 0; n < count && feed != nullptr && !feed->front().empty(); ++n) {
                const std::span<const std::uint8_t> front = feed->front();
                taken.emplace_back(front.begin(), front.end());
                feed->pop();
            }
        }

        MessageFeed* feed = nullptr;
        int drives = 0;
        int sends = 0;
        std::vector<std::vector<std::uint8_t>> taken;

    private:
        std::string name_ = "cycle port";
    };
    const platform::ManualClock clock;
    CyclePort port;
    auto sender = PortSender::start(port, clock, PortSender::Link::Din);
    ASSERT_NE(sender, nullptr);
    EXPECT_TRUE(sender->drivenByPort());
    ASSERT_NE(port.feed, nullptr);
    EXPECT_FALSE(port.feed->unlimited());
    sender->setLink(PortSender::Link::Usb);
    EXPECT_TRUE(port.feed->unlimited()) << "the link as it is now";
    for (std::uint32_t n = 0; n < 5; ++n) {
        ASSERT_TRUE(sender->tryPush(numbered(n)));
    }
    port.cycle(2);
    EXPECT_EQ(sender->sent(), 2U);
    EXPECT_EQ(sender->room(), PortSender::kCapacity - 3) << "the rest still holds its slots";
    port.cycle(10);
    expectInOrder(port.taken, 5);
    EXPECT_EQ(sender->sent(), 5U);
    EXPECT_EQ(port.sends, 0) << "no thread of ours sends";
    sender.reset();
    EXPECT_EQ(port.feed, nullptr) << "let go";
    EXPECT_EQ(port.drives, 2);
}

} // namespace
} // namespace halyard::ports
