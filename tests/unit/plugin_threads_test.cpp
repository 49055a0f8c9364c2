#include "plugin/Halyard.h"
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

namespace halyard::plugin {
namespace {

// Two producer threads change parameters (as a host delivering automation on the audio thread
// while the user edits on the interface thread) and one consumer runs audio blocks. Every
// emitted message must be well formed, and each parameter's messages must arrive in the order
// they were made. Run under ThreadSanitizer in CI.
TEST(EffectThreadsTest, TwoProducersAndOneConsumerKeepEveryMessageWholeAndInOrder) {
    constexpr int kChangesPerProducer = 500'000;
    constexpr int kParametersPerProducer = 16;
    constexpr std::uint32_t kMinimum = 12768; // the effect parameters' range: 4 bytes of 7 bits
    constexpr std::uint32_t kRange = 40000;

    test::FakeHost host;
    host.record = false;
    const platform::ManualClock clock;
    Halyard effect(&test::FakeHost::callback, clock);
    effect.setParameter(0, 0.0F); // no rate limit: every change counts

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
        for (const test::SeenEvent& event : host.events) {
            ++check.messages;
            const auto& b = event.bytes;
            unsigned sum = 0;
            for (std::size_t i = 6; i + 1 < b.size(); ++i) {
                sum += b[i];
            }
            const bool framed = b.size() == 16 && b[0] == 0xF0 && b[1] == 0x41 && b[2] == 0x10 &&
                                b[3] == 0x00 && b[4] == 0x53 && b[5] == 0x12 && b[15] == 0xF7 &&
                                sum % 128 == 0;
            if (!framed) {
                ++check.malformed;
                continue;
            }
            const std::uint32_t address = std::uint32_t{b[6]} << 24U | std::uint32_t{b[7]} << 16U |
                                          std::uint32_t{b[8]} << 8U | b[9];
            const std::uint32_t value = (std::uint32_t{b[10]} << 21U | std::uint32_t{b[11]} << 14U |
                                         std::uint32_t{b[12]} << 7U | b[13]) -
                                        kMinimum;
            auto [it, first] = check.lastValue.try_emplace(address, value);
            if (!first) {
                if (value <= it->second) {
                    ++check.outOfOrder;
                }
                it->second = value;
            }
        }
    };

    std::thread a(produce, 0);
    std::thread b(produce, kParametersPerProducer);
    while (running.load(std::memory_order_acquire) > 0) {
        consumeBlock();
    }
    a.join();
    b.join();
    consumeBlock();

    // A starved consumer may have let a whole producer's changes drop at the full ring; one more
    // change of every parameter, after all others, must still arrive and arrive last.
    constexpr auto kFinal =
        static_cast<std::uint32_t>(kChangesPerProducer / kParametersPerProducer + 1);
    for (const std::int32_t index : indices) {
        effect.setParameter(index, static_cast<float>(kFinal) / static_cast<float>(kRange));
    }
    consumeBlock();

    EXPECT_EQ(check.malformed, 0U);
    EXPECT_EQ(check.outOfOrder, 0U);
    ASSERT_EQ(check.lastValue.size(), 2U * kParametersPerProducer);
    for (const auto& [address, value] : check.lastValue) {
        EXPECT_EQ(value, kFinal) << std::hex << address;
    }
}

} // namespace
} // namespace halyard::plugin
