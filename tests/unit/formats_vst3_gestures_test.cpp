#include "formats/vst3/GestureQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace halyard::formats::vst3 {
namespace {

// What the host heard, gesture by gesture: the parameter and the last value of each whole
// gesture; anything but whole gestures (begin, values of its parameter, end) fails the test.
struct Heard {
    struct Whole {
        std::uint32_t index;
        float last;
        std::size_t values;
    };
    std::vector<Whole> gestures;
    bool open = false;

    void operator()(const Gesture& g) {
        switch (g.kind) {
        case Gesture::Kind::Begin:
            ASSERT_FALSE(open) << "a begin inside a gesture";
            gestures.push_back({g.index, -1.0F, 0});
            open = true;
            break;
        case Gesture::Kind::Perform:
            ASSERT_TRUE(open) << "a value outside a gesture";
            ASSERT_EQ(g.index, gestures.back().index);
            gestures.back().last = g.value;
            ++gestures.back().values;
            break;
        case Gesture::Kind::End:
            ASSERT_TRUE(open) << "an end without its begin";
            ASSERT_EQ(g.index, gestures.back().index);
            ASSERT_GT(gestures.back().values, 0U) << "a gesture without its value";
            open = false;
            break;
        }
    }
};

void gesture(GestureQueue& queue, std::uint32_t index, int values) {
    queue.begin(index);
    for (int v = 1; v <= values; ++v) {
        queue.perform(index, static_cast<float>(v) / static_cast<float>(values));
    }
    queue.end(index);
}

// The interface thread stalls while the editor goes on: the host later hears whole gestures,
// each with its last value, and a gesture whose begin found no room not at all.
TEST(Vst3GestureQueue, AStalledHostHearsWholeGesturesWithTheirLastValues) {
    struct Case {
        const char* what;
        int gestures;
        int valuesEach;
    };
    const Case cases[] = {
        {"one long drag, far more values than places", 1, 5000},
        {"a few gestures that fit", 10, 3},
        {"clicks until the ring is full: the rest are left out", 600, 1},
        {"drags until the ring is full", 100, 50},
    };
    constexpr std::size_t kPlaces = GestureQueue::kSlots - 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GestureQueue queue;
        for (int g = 0; g < c.gestures; ++g) {
            gesture(queue, static_cast<std::uint32_t>(g), c.valuesEach);
        }
        Heard heard;
        queue.drain(std::ref(heard));
        EXPECT_FALSE(heard.open);
        // At least as many as fit with every value queued, at most as many as fit with one.
        const auto gestures = static_cast<std::size_t>(c.gestures);
        const auto whole = static_cast<std::size_t>(c.valuesEach) + 2;
        EXPECT_GE(heard.gestures.size(), std::min(gestures, kPlaces / whole));
        EXPECT_LE(heard.gestures.size(), std::min(gestures, kPlaces / 3));
        EXPECT_EQ(queue.lost(), gestures - heard.gestures.size());
        EXPECT_EQ(queue.lostSinceLastAsked(), queue.lost() > 0)
            << "the host is told to read every value again when it missed some";
        EXPECT_FALSE(queue.lostSinceLastAsked()) << "once";
        for (std::size_t g = 0; g < heard.gestures.size(); ++g) {
            EXPECT_EQ(heard.gestures[g].index, g) << "the gestures that fit come first, in order";
            EXPECT_EQ(heard.gestures[g].last, 1.0F) << "gesture " << g;
        }
        // Once drained there is room again.
        gesture(queue, 7777, 2);
        Heard after;
        queue.drain(std::ref(after));
        ASSERT_EQ(after.gestures.size(), 1U);
        EXPECT_EQ(after.gestures[0].index, 7777U);
    }
}

// The editor thread makes gestures while the interface thread drains: every gesture arrives
// whole and in order, or is counted as left out.
TEST(Vst3GestureQueue, GesturesCrossThreadsWholeAndInOrder) {
    GestureQueue queue;
    constexpr int kGestures = 20000;
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int g = 0; g < kGestures; ++g) {
            gesture(queue, static_cast<std::uint32_t>(g), 1 + g % 7);
        }
        done.store(true);
    });
    Heard heard;
    while (!done.load()) {
        queue.drain(std::ref(heard));
    }
    editor.join();
    queue.drain(std::ref(heard));
    EXPECT_FALSE(heard.open);
    EXPECT_EQ(heard.gestures.size() + queue.lost(), static_cast<std::size_t>(kGestures));
    for (std::size_t g = 1; g < heard.gestures.size(); ++g) {
        ASSERT_LT(heard.gestures[g - 1].index, heard.gestures[g].index);
        ASSERT_EQ(heard.gestures[g].last, 1.0F);
    }
}

} // namespace
} // namespace halyard::formats::vst3
