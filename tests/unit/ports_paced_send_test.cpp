#include "platform/TickClock.h"
#include "ports/LinkPacer.h"
#include "ports/MidiPorts.h"
#include "ports/PacedSend.h"
#include "protocol/RolandFactory.h"
#include "unit/LinkCheck.h"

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

// Bulk data sets longer than the burst allowance among short ones, each numbered by its second
// byte.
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

// What the port took, as the link rules check it: each message with the second it left.
struct Left {
    double seconds;
    Bytes bytes;
};

std::vector<Left> left(const RecordingPort& port) {
    std::vector<Left> messages;
    for (std::size_t i = 0; i < port.messages.size(); ++i) {
        messages.push_back({static_cast<double>(port.times[i]) / 1e6, port.messages[i]});
    }
    return messages;
}

// Each message left no later than the link allowed it after the one before (the rules replayed
// on the times the messages really left), give or take the waits' rounding.
void expectKeepsPace(const std::vector<Left>& messages, bool usb, double lateness) {
    LinkPacer pacer;
    pacer.setUnlimited(usb);
    double previous = 0.0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        const bool packet = protocol::isBulkPacket(messages[i].bytes);
        const double due = pacer.earliest(previous, messages[i].bytes.size(), packet);
        EXPECT_LE(messages[i].seconds, due + lateness);
        pacer.spend(messages[i].seconds, messages[i].bytes.size(), packet);
        previous = messages[i].seconds;
    }
}

// Bulk data sets among short messages: on DIN they follow the cable and the 20 ms between bulk
// packets, on USB only the 20 ms; each as soon as the rules allow.
TEST(PacedSend, KeepsTheLinksPaceNeitherSoonerNorLater) {
    for (const PortSender::Link link : {PortSender::Link::Din, PortSender::Link::Usb}) {
        const bool usb = link == PortSender::Link::Usb;
        SCOPED_TRACE(usb ? "USB" : "DIN");
        platform::ManualClock clock(1'000'000);
        RecordingPort port(clock, usb ? 0 : 3);
        const std::vector<Bytes> messages = mixedMessages();
        const Outcome result = sendAll(port, clock, messages, link, 5.0);

        ASSERT_EQ(result.sent, messages.size());
        ASSERT_EQ(port.messages, messages);
        ASSERT_EQ(result.progress.size(), messages.size());
        EXPECT_EQ(result.progress.back(), messages.size());
        EXPECT_EQ(test::linkFault(left(port), usb, 1e-6, SIZE_MAX), "") << "a file's any length";
        // Three refusals cost a millisecond each before the first message.
        expectKeepsPace(left(port), usb, 0.004);
        EXPECT_NEAR(static_cast<double>(port.times.back()) / 1e6,
                    sendSeconds(messages, link) -
                        (usb ? 0.0 : linkSeconds(messages.back().size(), link)),
                    0.005)
            << "what sendSeconds foretells";
    }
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
