// The plug-in's own output port on a JACK server that runs late: another client of the graph
// sleeps past its period in some cycles, so the server reports xruns and cycles come late. A
// whole restore sent through the port must arrive whole, every message, in order. Needs the JACK
// server that scripts/ports-test.sh starts.
#include "device/Indices.h"
#include "engine/Engine.h"
#include "platform/TickClock.h"
#include "ports/JackTestClient.h"
#include "protocol/RolandFactory.h"
#include "support/VirtualInstrument.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace halyard::test {
namespace {

using namespace std::chrono_literals;

// A client of the graph that sleeps for one and a half periods in every fourth cycle, and counts
// the xruns the server reports.
class LateClient {
public:
    explicit LateClient(const std::string& name) {
        jack_status_t status{};
        client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (client_ == nullptr) {
            return;
        }
        period_ = std::chrono::microseconds(static_cast<std::int64_t>(
            1e6 * jack_get_buffer_size(client_) / jack_get_sample_rate(client_)));
        if (jack_set_process_callback(client_, &LateClient::process, this) != 0 ||
            jack_set_xrun_callback(client_, &LateClient::xrun, this) != 0 ||
            jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
        }
    }
    ~LateClient() {
        if (client_ != nullptr) {
            jack_client_close(client_);
        }
    }
    LateClient(const LateClient&) = delete;
    LateClient& operator=(const LateClient&) = delete;
    LateClient(LateClient&&) = delete;
    LateClient& operator=(LateClient&&) = delete;

    [[nodiscard]] bool ok() const { return client_ != nullptr; }
    [[nodiscard]] int xruns() const { return xruns_.load(); }

private:
    // [JACK's process thread] A test may sleep here: starving the server is the point.
    static int process(jack_nframes_t /*frames*/, void* self) {
        auto& client = *static_cast<LateClient*>(self);
        if (++client.cycles_ % 4 == 0) {
            std::this_thread::sleep_for(client.period_ * 3 / 2);
        }
        return 0;
    }
    static int xrun(void* self) {
        ++static_cast<LateClient*>(self)->xruns_;
        return 0;
    }

    jack_client_t* client_ = nullptr;
    std::chrono::microseconds period_{0};
    int cycles_ = 0;
    std::atomic<int> xruns_{0};
};

std::string uniqueName(const char* what) {
    return std::string("halyard-late-") + what + "-" + std::to_string(getpid());
}

std::uint32_t addressOf(const Message& bytes) {
    return std::uint32_t{bytes[6]} << 24U | std::uint32_t{bytes[7]} << 16U |
           std::uint32_t{bytes[8]} << 8U | bytes[9];
}

// Every value of the map restored at once, sent through the own port on DIN and on USB while the
// server runs late: the far end gets every data set once, in the order they left, and with them
// every value.
TEST(LateServerTest, ARestoreThroughTheOwnPortLosesNothing) {
    for (const bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB" : "DIN");
        JackTestClient far(uniqueName(usb ? "usb" : "din"));
        ASSERT_TRUE(far.ok()) << "no JACK server answers (run scripts/ports-test.sh)";
        LateClient late(uniqueName(usb ? "late-usb" : "late-din"));
        ASSERT_TRUE(late.ok());

        engine::Engine engine(platform::systemClock());
        engine.setSampleRate(48000.0F);
        engine.setHostValue(device::kMidiLink, usb ? 1.0F : 0.0F);
        engine.openPorts({far.receiveName(), ""});
        const auto opened = std::chrono::steady_clock::now() + 10s;
        while (engine.ports().state() == engine::DirectPorts::State::Opening &&
               std::chrono::steady_clock::now() < opened) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(engine.ports().state(), engine::DirectPorts::State::Open);

        std::mt19937 random(usb ? 7 : 11);
        std::uniform_real_distribution<float> anyValue(0.0F, 1.0F);
        for (std::size_t at = device::kControlCount; at < device::kFirstAppendedControl; ++at) {
            engine.setHostValue(at, anyValue(random));
        }
        // Blocks of 256 frames at about their own pace.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (engine.delivery().waiting() > 0 && std::chrono::steady_clock::now() < deadline) {
            engine.runBlock(256, true);
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(engine.delivery().waiting(), 0U);

        // Every parameter's value arrives; until then the messages keep coming.
        const device::RolandVSynthXT& device = engine.device();
        std::vector<Message> received;
        bool whole = false;
        while (!whole && std::chrono::steady_clock::now() < deadline) {
            received = far.waitReceived(received.size() + 1, 1s);
            VirtualInstrument instrument;
            for (const Message& message : received) {
                instrument.receive(message);
            }
            whole = instrument.badMessages() == 0;
            for (std::size_t at = device::kControlCount;
                 whole && at < device::kFirstAppendedControl; ++at) {
                whole = instrument.valueOf(device, at, 0x10000000U) == device.bits(at).intValue();
            }
        }
        EXPECT_TRUE(whole) << received.size() << " messages arrived";
        for (std::size_t i = 1; i < received.size(); ++i) {
            ASSERT_LT(addressOf(received[i - 1]), addressOf(received[i]))
                << "message " << i << ": each once, in the order of the map";
        }
        EXPECT_GT(late.xruns(), 0) << "the server ran late";
    }
}

} // namespace
} // namespace halyard::test
