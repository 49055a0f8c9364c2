/*
 * Exercises the system MIDI ports against a second JACK client in the same process, so whatever
 * leaves one side is compared byte for byte on the other. Each test gets its own far client and
 * port object, opens ports by the far client's names, and checks the status before it touches the
 * port. Generated messages vary in address, length and content, so a lost, repeated, reordered or
 * damaged one shows up in the comparison. Sending and arrival run on different threads, so tests
 * wait for a message count with a time limit and only then compare.
 */
#include "platform/TickClock.h"
#include "ports/JackTestClient.h"
#include "ports/MidiPorts.h"
#include "ports/PortSender.h"
#include "protocol/RolandFactory.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// These tests need a running JACK server (scripts/ports-test.sh starts one with the dummy driver).
namespace halyard::ports {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Upper limit for a wait, not a delay: the waits end as soon as their condition holds, so only a
// failing test takes this long.
constexpr auto kDeadline = std::chrono::seconds(20);

// A DT1 message of this instrument's framing with `dataSize` data bytes derived from `seed`.
Bytes dt1(std::uint32_t address, std::size_t dataSize, std::uint32_t seed) {
    Bytes data(dataSize);
    for (std::size_t i = 0; i < dataSize; ++i) {
        // The mask keeps each value in the seven bits a SysEx data byte may use. Seed 1 gives 1,
        // 8, 15 and so on up to 127 at i = 18, then wraps to 6.
        data[i] = static_cast<std::uint8_t>((seed + i * 7U) & 0x7FU);
    }
    const protocol::RolandFactory factory;
    const protocol::SysExRequest request{-1, -1, protocol::kCommandDataSet1, address, data};
    // The buffer is sized by the factory first, and the write must then report exactly that many
    // bytes.
    Bytes message(factory.messageLength(request));
    EXPECT_EQ(factory.writeMessage(message, request), static_cast<int>(message.size()));
    return message;
}

// One message over 256 bytes (a bulk data set), then many small ones at successive addresses:
// more than RtMidi's JACK ring holds at once, so refused sends are offered again.
std::vector<Bytes> traffic(std::size_t smallOnes) {
    std::vector<Bytes> messages{dt1(0x10000000, 300, 1)};
    for (std::uint32_t n = 0; n < smallOnes; ++n) {
        // Address bytes are seven-bit too, so the count carries into the next byte after 0x7F: n =
        // 127 gives 0x1000007F and n = 128 gives 0x10000100. Data sizes cycle from 1 to 4 bytes.
        messages.push_back(dt1(0x10000000 + (n & 0x7FU) + ((n >> 7U) << 8U), 1 + n % 4, n));
    }
    EXPECT_GT(messages.front().size(), 256U);
    return messages;
}

// The far client insists on its exact name, so a name already in use would keep it from opening.
// The process id separates concurrent runs, the counter separates clients within one run.
std::string uniqueClientName(const char* what) {
    static std::atomic<int> serial{0};
    return std::string("halyard-test-") + what + "-" + std::to_string(getpid()) + "-" +
           std::to_string(serial.fetch_add(1));
}

std::string upper(std::string text) {
    std::ranges::transform(text, text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

// Sends every message, offering a refused one again (as the port sender does).
void sendAll(MidiOutput& output, const std::vector<Bytes>& messages) {
    for (const Bytes& message : messages) {
        // The limit starts anew for each message, so a long list may take longer in total as long
        // as the port keeps accepting.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!output.send(message)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the port kept refusing";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void expectSame(const std::vector<Bytes>& received, const std::vector<Bytes>& sent) {
    // Stops here on a count mismatch, which keeps the loop from indexing past the end of the
    // shorter list.
    ASSERT_EQ(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(test::hex(received[i]), test::hex(sent[i])) << "message " << i;
    }
}

class JackPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(far_.ok()) << "no JACK server answers (run scripts/ports-test.sh)";
        ports_ = openSystemPorts();
        ASSERT_NE(ports_, nullptr);
    }

    // Declared before the ports so that it is destroyed after them: the far end outlives the ports
    // connected to it.
    test::JackTestClient far_{uniqueClientName("far")};
    std::unique_ptr<MidiPorts> ports_;
};

TEST_F(JackPortsTest, ListsTheOtherClientsPortsByDirection) {
    const std::vector<std::string> outputs = ports_->outputs();
    const std::vector<std::string> inputs = ports_->inputs();
    // Directions are crossed: an output of ours feeds the far client's input port, so "receive"
    // belongs among the outputs and "transmit" among the inputs.
    EXPECT_NE(std::ranges::find(outputs, far_.receiveName()), outputs.end());
    EXPECT_EQ(std::ranges::find(outputs, far_.transmitName()), outputs.end());
    EXPECT_NE(std::ranges::find(inputs, far_.transmitName()), inputs.end());
    EXPECT_EQ(std::ranges::find(inputs, far_.receiveName()), inputs.end());
}

// Sent right after opening: a port is open only once its connection is live, so the first
// message is not lost in the cycles before the connection takes effect.
TEST_F(JackPortsTest, OutputCarriesDataSetsByteExactAndInOrder) {
    Opened<MidiOutput> opened = ports_->openOutput(far_.receiveName());
    ASSERT_EQ(opened.status, OpenStatus::Open);
    ASSERT_NE(opened.port, nullptr);
    EXPECT_TRUE(far_.receiveConnected()) << "open before the connection was live";
    EXPECT_EQ(opened.port->name(), far_.receiveName());

    const std::vector<Bytes> messages = traffic(3000);
    sendAll(*opened.port, messages);
    expectSame(far_.waitReceived(messages.size(), kDeadline), messages);
}

TEST_F(JackPortsTest, PortSenderPacesDataSetsOntoAPortWithoutLosingAny) {
    Opened<MidiOutput> opened = ports_->openOutput(far_.receiveName());
    ASSERT_EQ(opened.status, OpenStatus::Open);
    // The sender works on the opened port, so it is declared later and destroyed first.
    auto sender = PortSender::start(*opened.port, platform::systemClock(), PortSender::Link::Din);
    ASSERT_NE(sender, nullptr);

    std::vector<Bytes> messages;
    for (std::uint32_t n = 0; n < 60; ++n) {
        // Sizes start at 1 and never exceed kMaxDataBytes. With n below 60 the last address byte
        // stays under 0x80, so no carry is needed.
        messages.push_back(dt1(0x10000000 + n, 1 + n % protocol::kMaxDataBytes, n));
        protocol::OutgoingMessage message;
        std::ranges::copy(messages.back(), message.storage().begin());
        message.setSize(messages.back().size());
        ASSERT_TRUE(sender->tryPush(message));
    }
    expectSame(far_.waitReceived(messages.size(), kDeadline), messages);
}

TEST_F(JackPortsTest, InputDeliversEachMessageWholeAndInOrder) {
    // The callback captures these three by reference, so they must be declared before the port and
    // outlive it.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Bytes> received;
    Opened<MidiInput> opened =
        ports_->openInput(far_.transmitName(), [&](std::span<const std::uint8_t> message) {
            const std::lock_guard lock(mutex);
            received.emplace_back(message.begin(), message.end());
            arrived.notify_all();
        });
    ASSERT_EQ(opened.status, OpenStatus::Open);
    EXPECT_TRUE(far_.transmitConnected()) << "open before the connection was live";
    EXPECT_EQ(opened.port->name(), far_.transmitName());

    const std::vector<Bytes> messages = traffic(200);
    far_.transmit(messages);
    // Held through the comparison so the callback cannot append meanwhile; the wait releases it
    // while blocked. A timeout shows up as a count mismatch.
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, kDeadline, [&] { return received.size() >= messages.size(); });
    expectSame(received, messages);
}

TEST_F(JackPortsTest, NamesMatchByAnyPartIgnoringCase) {
    // "halyard-test-far-<pid>-<n>:receive" named by "FAR-<pid>-<n>:RECEI"
    const std::string full = far_.receiveName();
    std::string part = upper(full.substr(full.find("far-")));
    // Dropping the last two letters leaves a part that touches neither end of the full name, while
    // the process id and counter still single out this client.
    part.resize(part.size() - 2);
    Opened<MidiOutput> output = ports_->openOutput(part);
    ASSERT_EQ(output.status, OpenStatus::Open) << part;
    EXPECT_EQ(output.port->name(), full);

    const std::string transmit = far_.transmitName();
    Opened<MidiInput> input = ports_->openInput(upper(transmit.substr(transmit.find("far-"))),
                                                [](std::span<const std::uint8_t>) {});
    ASSERT_EQ(input.status, OpenStatus::Open);
    EXPECT_EQ(input.port->name(), transmit);
}

TEST_F(JackPortsTest, MissingPortGivesNoSuchPort) {
    const std::string missing = uniqueClientName("nobody") + ":nothing";
    const Opened<MidiOutput> output = ports_->openOutput(missing);
    EXPECT_EQ(output.status, OpenStatus::NoSuchPort);
    EXPECT_EQ(output.port, nullptr);
    const Opened<MidiInput> input =
        ports_->openInput(missing, [](std::span<const std::uint8_t>) {});
    EXPECT_EQ(input.status, OpenStatus::NoSuchPort);
    EXPECT_EQ(input.port, nullptr);
    EXPECT_EQ(ports_->openOutput("").status, OpenStatus::NoSuchPort);
}

} // namespace
} // namespace halyard::ports
