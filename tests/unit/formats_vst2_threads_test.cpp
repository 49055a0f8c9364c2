#include "device/Address.h"
#include "device/Indices.h"
#include "formats/vst2/Halyard.h"
#include "protocol/RolandFactory.h"
#include "unit/FakeHost.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

// Two producer threads change parameters (as a host delivering automation on the audio thread
// while the user edits on the interface thread), two reader threads ask for values and their
// texts (a host's interface), and one consumer runs audio blocks. Every emitted message must be
// well formed, each parameter's values must arrive in the order they were made (a newer value may
// replace an older one that had not left yet, never the other way round), and the last value of
// every parameter must arrive. Run under ThreadSanitizer in CI.
//
// `interval` is the "Maximum Parameter Rate" in ms: with 10 the changes are held back and the
// audio thread sends them on its own as the clock (moved by the consumer) passes their interval.
void runThreads(float rateNormalized, std::int64_t msPerBlock) {
    constexpr int kChangesPerProducer = 200'000;
    constexpr int kParametersPerProducer = 16;
    constexpr std::uint32_t kMinimum = 12768; // the effect parameters' range: 4 bytes of 7 bits
    constexpr std::uint32_t kRange = 40000;

    test::FakeHost host;
    host.record = false;
    platform::ManualClock clock;
    Halyard effect(&test::FakeHost::callback, clock);
    effect.setParameter(0, rateNormalized);
    effect.setParameter(static_cast<std::int32_t>(device::kMidiLink), 1.0F); // USB: no pacing

    std::array<std::int32_t, 2 * kParametersPerProducer> indices{};
    for (int n = 0; n < 2 * kParametersPerProducer; ++n) {
        const std::string name = "PchMFX: MFX Parameter " + std::to_string(n + 1);
        const std::size_t found = effect.device().indexOf(name);
        ASSERT_LT(found, effect.device().parameterCount()) << name;
        indices[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(found);
    }

    std::atomic<int> running{2};
    auto produce = [&](int first) {
        for (int change = 0; change < kChangesPerProducer; ++change) {
            const int n = first + change % kParametersPerProducer;
            // Each parameter's value climbs by one per change: its sequence number.
            const auto step = static_cast<std::uint32_t>(change / kParametersPerProducer + 1);
            effect.setParameter(indices[static_cast<std::size_t>(n)],
                                static_cast<float>(step) / static_cast<float>(kRange));
        }
        running.fetch_sub(1, std::memory_order_release);
    };
    std::atomic<std::size_t> reads{0};
    auto read = [&](int first) {
        std::array<char, vst::kParamDisplayCapacity> text{};
        // At least a few rounds, also when the producers are done before this thread starts.
        for (int round = 0; round < 200 || running.load(std::memory_order_acquire) > 0; ++round) {
            for (int n = first; n < first + kParametersPerProducer; ++n) {
                const std::int32_t index = indices[static_cast<std::size_t>(n)];
                const float value = effect.getParameter(index);
                effect.getParameterDisplay(index, text.data());
                if (value >= 0.0F && text[0] != '\0') {
                    reads.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    };

    // The consumer decodes each message in place, during the host call, as a host would copy it.
    struct Check {
        std::map<std::uint32_t, std::uint32_t> lastValue; // by address
        std::size_t messages = 0;
        std::size_t malformed = 0;
        std::size_t outOfOrder = 0;
    } check;
    std::array<float, 64> left{};
    std::array<float, 64> right{};
    std::array<float*, 2> channels{left.data(), right.data()};
    auto consumeBlock = [&] {
        host.clear();
        host.record = true;
        effect.processReplacing(channels.data(), channels.data(), 64);
        host.record = false;
        clock.advanceMs(msPerBlock);
        for (const test::SeenEvent& event : host.events) {
            ++check.messages;
            const auto& b = event.bytes;
            unsigned sum = 0;
            for (std::size_t i = 6; i + 1 < b.size(); ++i) {
                sum += b[i];
            }
            // One parameter's data set, or a bulk packet of several, each 4 data bytes.
            const bool framed = b.size() >= 16 && (b.size() - 12) % 4 == 0 && b[0] == 0xF0 &&
                                b[1] == 0x41 && b[2] == 0x10 && b[3] == 0x00 && b[4] == 0x53 &&
                                b[5] == 0x12 && b.back() == 0xF7 && sum % 128 == 0;
            if (!framed) {
                ++check.malformed;
                continue;
            }
            const std::uint32_t start = std::uint32_t{b[6]} << 24U | std::uint32_t{b[7]} << 16U |
                                        std::uint32_t{b[8]} << 8U | b[9];
            for (std::size_t at = 10; at + 4 < b.size(); at += 4) {
                const std::uint32_t address =
                    device::advance7(start, static_cast<std::uint32_t>(at - 10));
                const std::uint32_t value =
                    (std::uint32_t{b[at]} << 21U | std::uint32_t{b[at + 1]} << 14U |
                     std::uint32_t{b[at + 2]} << 7U | b[at + 3]) -
                    kMinimum;
                auto [it, first] = check.lastValue.try_emplace(address, value);
                if (!first) {
                    // A packet may write again the value a parameter already has there.
                    if (value < it->second) {
                        ++check.outOfOrder;
                    }
                    it->second = value;
                }
            }
        }
    };

    std::thread a(produce, 0);
    std::thread b(produce, kParametersPerProducer);
    std::thread readerA(read, 0);
    std::thread readerB(read, kParametersPerProducer);
    while (running.load(std::memory_order_acquire) > 0) {
        consumeBlock();
    }
    a.join();
    b.join();
    readerA.join();
    readerB.join();
    // Quiet: what still waits leaves on its own, without another change.
    for (int quiet = 0; quiet < 100 && effect.delivery().waiting() > 0; ++quiet) {
        consumeBlock();
    }

    EXPECT_EQ(effect.delivery().waiting(), 0U);
    EXPECT_EQ(check.malformed, 0U);
    EXPECT_EQ(check.outOfOrder, 0U);
    EXPECT_GT(reads.load(), 0U);
    constexpr auto kFinal =
        static_cast<std::uint32_t>(kChangesPerProducer / kParametersPerProducer);
    ASSERT_EQ(check.lastValue.size(), 2U * kParametersPerProducer);
    for (const auto& [address, value] : check.lastValue) {
        EXPECT_EQ(value, kFinal) << std::hex << address;
    }
}

TEST(EffectThreadsTest, TwoProducersTwoReadersAndOneConsumerKeepEveryMessageWholeAndInOrder) {
    runThreads(0.0F, 0);
}

TEST(EffectThreadsTest, HeldBackValuesLeaveFromTheAudioThreadAlone) {
    runThreads(10.0F / 1000.0F, 1); // 10 ms interval, 1 ms per block
}

} // namespace
} // namespace halyard::formats::vst2
