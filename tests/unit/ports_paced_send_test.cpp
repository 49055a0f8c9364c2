#include "platform/TickClock.h"
#include "ports/LinkPacer.h"
#include "ports/MidiPorts.h"
#include "ports/PacedSend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace halyard::ports {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr double kBurstBytes =
    ports::LinkPacer::kBurstSeconds * ports::LinkPacer::kDinBytesPerSecond;

// An output that records what it takes and at which tick of the manual clock; it refuses the
// first `refusals` offers.
class RecordingPort final : public MidiOutput {
public:
    RecordingPort(const platform::ManualClock& clock, std::size_t refusals)
        : clock_(clock), refusals_(refusals) {}
    bool send(std::span<const std::uint8_t> message) noexcept override {
        if (refusals_ > 0) {
            --refusals_;
            return false;
        }
        messages.emplace_back(message.begin(), message.end());
        times.push_back(clock_.now());
        return true;
    }
    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

    std::vector<Bytes> messages;
    std::vector<std::int64_t> times;

private:
    const platform::ManualClock& clock_;
    std::size_t refusals_;
    std::string name_ = "recording";
};

// Bulk data sets longer than the burst allowance among short ones, each numbered by its first
// data byte.
std::vector<Bytes> mixedMessages() {
    std::vector<Bytes> messages;
    for (std::uint8_t n = 0; n < 24; ++n) {
        const std::size_t size = n % 6U == 0 ? 270U : 14U + n % 5U;
        Bytes message(size, 0x11);
        message.front() = 0xF0;
        message[1] = n;
        message.back() = 0xF7;
        messages.push_back(message);
    }
    return messages;
}

struct Outcome {
    std::size_t sent;
    std::vector<std::size_t> progress;
};

Outcome sendAll(RecordingPort& port, platform::ManualClock& clock,
                const std::vector<Bytes>& messages, PortSender::Link link, double stallSeconds) {
    Outcome result{0, {}};
    result.sent = sendPaced(
        port, messages, clock, link, [&](std::size_t sent) { result.progress.push_back(sent); },
        stallSeconds,
        [&](double seconds) {
            ASSERT_GT(seconds, 0.0);
            clock.advance(static_cast<std::int64_t>(seconds * 1e6) + 1);
        });
    return result;
}

TEST(PacedSend, DinNeverOutrunsTheCableAndKeepsItsPace) {
    platform::ManualClock clock(1'000'000);
    RecordingPort port(clock, 3);
    const std::vector<Bytes> messages = mixedMessages();
    const Outcome result = sendAll(port, clock, messages, PortSender::Link::Din, 5.0);

    ASSERT_EQ(result.sent, messages.size());
    ASSERT_EQ(port.messages, messages);
    ASSERT_EQ(result.progress.size(), messages.size());
    EXPECT_EQ(result.progress.back(), messages.size());
    double bytes = 0.0;
    for (std::size_t i = 0; i < port.times.size(); ++i) {
        bytes += static_cast<double>(messages[i].size());
        const double seconds = static_cast<double>(port.times[i]) / 1e6;
        SCOPED_TRACE("message " + std::to_string(i));
        // Never ahead of the cable by more than the burst allowance ...
        EXPECT_LE(bytes, kBurstBytes + seconds * ports::LinkPacer::kDinBytesPerSecond + 1e-6);
        // ... and never behind it by more than the longest message and the rounding of waits.
        const double cable = (bytes - static_cast<double>(messages[i].size())) /
                             ports::LinkPacer::kDinBytesPerSecond;
        EXPECT_LE(seconds, cable + 270.0 / ports::LinkPacer::kDinBytesPerSecond + 0.01);
    }
}

TEST(PacedSend, UsbSendsAtOnce) {
    platform::ManualClock clock(1'000'000);
    RecordingPort port(clock, 0);
    const std::vector<Bytes> messages = mixedMessages();
    const Outcome result = sendAll(port, clock, messages, PortSender::Link::Usb, 5.0);
    ASSERT_EQ(result.sent, messages.size());
    EXPECT_EQ(port.messages, messages);
    EXPECT_EQ(port.times.back(), 0);
}

TEST(PacedSend, GivesUpOnAPortThatKeepsRefusing) {
    platform::ManualClock clock(1'000'000);
    RecordingPort port(clock, 1'000'000'000);
    const Outcome result = sendAll(port, clock, mixedMessages(), PortSender::Link::Din, 0.5);
    EXPECT_EQ(result.sent, 0U);
    EXPECT_TRUE(result.progress.empty());
    EXPECT_GE(clock.now(), 500'000);
    EXPECT_LT(clock.now(), 600'000);
}

TEST(PacedSend, LinkSecondsIsTheCableTime) {
    EXPECT_DOUBLE_EQ(linkSeconds(3125, PortSender::Link::Din), 1.0);
    EXPECT_DOUBLE_EQ(linkSeconds(3125, PortSender::Link::Usb), 0.0);
}

} // namespace
} // namespace halyard::ports
