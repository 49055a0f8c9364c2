#include "device/FetchPlan.h"
#include "device/Indices.h"
#include "formats/vst2/Halyard.h"
#include "protocol/RolandFactory.h"
#include "support/VirtualInstrument.h"
#include "unit/FakeHost.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

using test::Message;

constexpr std::int64_t kTicksPerSecond = 1'000'000;
constexpr std::int32_t kFrames = 441; // 10 ms at 44.1 kHz

// Sends one list of whole messages into the effect's MIDI input, as a host does.
class Input {
public:
    explicit Input(const std::vector<Message>& messages) : messages_(messages) {
        for (Message& message : messages_) {
            vst::VstMidiSysexEvent event{};
            event.type = vst::kVstSysExType;
            event.byteSize = static_cast<std::int32_t>(sizeof event);
            event.dumpBytes = static_cast<std::int32_t>(message.size());
            event.sysexDump = reinterpret_cast<char*>(message.data());
            sysex_.push_back(event);
        }
        for (vst::VstMidiSysexEvent& event : sysex_) {
            pointers_.push_back(reinterpret_cast<vst::VstEvent*>(&event));
        }
        // A VstEvents record with room for every pointer.
        record_.resize(sizeof(vst::VstEvents) + pointers_.size() * sizeof(vst::VstEvent*));
        auto* events = reinterpret_cast<vst::VstEvents*>(record_.data());
        events->numEvents = static_cast<std::int32_t>(pointers_.size());
        vst::VstEvent** slots = events->events; // room for all, though declared with two
        for (std::size_t i = 0; i < pointers_.size(); ++i) {
            slots[i] = pointers_[i];
        }
    }
    vst::VstEvents* events() { return reinterpret_cast<vst::VstEvents*>(record_.data()); }

private:
    std::vector<Message> messages_;
    std::vector<vst::VstMidiSysexEvent> sysex_;
    std::vector<vst::VstEvent*> pointers_;
    std::vector<unsigned char> record_;
};

// The effect wired to a virtual instrument: what the effect emits reaches the instrument, and
// what the instrument answers comes back into the effect's input in the next block.
class Wired {
public:
    explicit Wired(std::size_t packet = test::VirtualInstrument::kMaxPacketData)
        : instrument(packet) {}

    std::int32_t index(const char* name) const {
        return static_cast<std::int32_t>(effect.device().indexOf(name));
    }
    void set(const char* name, float value) { effect.setParameter(index(name), value); }
    std::string display(std::size_t at) {
        std::array<char, vst::kParamDisplayCapacity> text{};
        effect.getParameterDisplay(static_cast<std::int32_t>(at), text.data());
        return text.data();
    }
    // One block: answers from the instrument go in first, then the block runs and its output
    // reaches the instrument.
    // With `gapBlocks` above 0, one answer message goes in every `gapBlocks` blocks.
    void block() {
        ++blocksSinceAnswer;
        if (!answers.empty() && deliverAnswers && blocksSinceAnswer >= gapBlocks) {
            const auto end = gapBlocks > 0 ? answers.begin() + 1 : answers.end();
            Input input(std::vector<Message>(answers.begin(), end));
            answers.erase(answers.begin(), end);
            host.clear();
            effect.processEvents(input.events());
            echoed += host.events.size();
            lastAnswerAt = clock.now();
            blocksSinceAnswer = 0;
        }
        host.clear();
        std::array<float, kFrames> audio{};
        std::array<float*, 2> channels{audio.data(), audio.data()};
        effect.processReplacing(channels.data(), channels.data(), kFrames);
        if (!host.events.empty()) {
            lastSendAt = clock.now();
        }
        clock.advanceMs(10);
        automated.insert(automated.end(), host.automated.begin(), host.automated.end());
        for (const test::SeenEvent& event : host.events) {
            ++sent;
            const std::size_t length = event.bytes[0] == 0xB0 ? 3 : event.bytes.size();
            for (Message& answer : instrument.receive(std::span(event.bytes).first(length))) {
                answers.push_back(std::move(answer));
            }
        }
    }
    // Runs blocks until the receiver is done or `limit` blocks have run.
    void receiveAll(int limit = 2000) {
        set("Int: Receive", 0.0F);
        set("Int: Receive", 1.0F);
        for (int b = 0;
             b < limit && effect.receiver().state() == engine::Receiver::State::Receiving; ++b) {
            block();
        }
        for (int b = 0; b < 50; ++b) { // the last values are applied in the blocks after
            block();
        }
    }

    test::FakeHost host;
    platform::ManualClock clock{kTicksPerSecond, 10 * kTicksPerSecond};
    Halyard effect{&test::FakeHost::callback, clock};
    test::VirtualInstrument instrument;
    std::vector<Message> answers;
    bool deliverAnswers = true;
    int gapBlocks = 0;
    int blocksSinceAnswer = 0;
    std::int64_t lastAnswerAt = -1; // clock time of the last answers delivered
    std::int64_t lastSendAt = -1;   // clock time of the last block that sent anything
    std::size_t echoed = 0;
    std::size_t sent = 0;
    std::vector<std::pair<std::int32_t, float>> automated;
};

TEST(ReceiveTest, TheInstrumentsValuesBecomeTheHostsAndHostChangesGoBack) {
    struct Case {
        const char* what;
        std::uint32_t selection; // "Patch Select"
        std::size_t packet;      // the instrument's largest answer packet
        bool usb;
    };
    const Case cases[] = {
        {"Temp 1, packets of 256, DIN", 0, 256, false},
        {"User 300, packets of 256, USB", 315, 256, true},
        {"Temp 5, packets of 7 cutting parameters, USB", 4, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wired rig(c.packet);
        rig.set("Int: MIDI Link", c.usb ? 1.0F : 0.0F);
        rig.set("Int: Patch Select", static_cast<float>(c.selection) / 527.0F);
        const std::uint32_t base = device::RolandVSynthXT::patchBaseFor(c.selection);
        const std::vector<std::uint32_t> values =
            rig.instrument.fillRandom(rig.effect.device(), base, 1234 + c.selection);
        EXPECT_EQ(rig.display(device::kReceive), "Off");
        rig.receiveAll();
        EXPECT_EQ(rig.display(device::kReceive), "Received");
        std::size_t differing = 0;
        for (std::size_t i = device::kControlCount; i < device::kFirstAppendedControl; ++i) {
            if (rig.effect.device().bits(i).intValue() != values[i]) {
                ++differing;
                ADD_FAILURE() << rig.effect.device().parameter(i).name() << " is "
                              << rig.effect.device().bits(i).intValue() << ", not " << values[i];
                if (differing > 5) {
                    break;
                }
            }
        }
        EXPECT_EQ(rig.effect.receiver().lost(), 0U);
        EXPECT_EQ(rig.echoed, 0U) << "the instrument's answers are consumed";
        EXPECT_GT(rig.automated.size(), 1000U) << "the host hears of the new values";
        EXPECT_EQ(rig.instrument.dataSetsApplied(), 0U) << "nothing went back to the instrument";

        // The host moves one parameter: the instrument follows.
        const std::int32_t level = rig.index("PchCom: Portamento Time");
        rig.effect.setParameter(level, 1.0F);
        for (int b = 0; b < 5; ++b) {
            rig.block();
        }
        EXPECT_EQ(
            rig.instrument.valueOf(rig.effect.device(), static_cast<std::size_t>(level), base),
            127U);
    }
}

TEST(ReceiveTest, NoAnswerAfterASecondOfSilence) {
    Wired rig;
    rig.set("Int: MIDI Link", 1.0F);
    rig.deliverAnswers = false;
    rig.receiveAll(500);
    EXPECT_EQ(rig.display(device::kReceive), "No answer");
    EXPECT_EQ(rig.sent, rig.effect.receiver().map().blocks(device::AddressSpace::Absolute).size() +
                            rig.effect.receiver().map().blocks(device::AddressSpace::Patch).size())
        << "one request per block of the map";
}

// The fetch gives up only after a whole second in which no request left and no answer came:
// never earlier (one 256-byte answer alone takes 86 ms on a DIN cable), so a fetch whose answers
// come slowly still completes; and it tells a partial answer from none.
TEST(ReceiveTest, TheFetchEndsAfterASecondOfSilence) {
    struct Case {
        const char* what;
        bool answers;       // whether the instrument answers at all
        bool patchAnswered; // false: it holds only another patch, so the patch blocks go unanswered
        int gapBlocks;      // 10 ms blocks between answer messages
        bool silenceEnds;   // whether the end comes from the silence
    };
    const Case cases[] = {
        {"answers half a second apart", true, true, 50, false},
        {"answers 0.99 s apart", true, true, 99, false},
        {"no answer", false, true, 0, true},
        {"part of the answer", true, false, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wired rig;
        rig.set("Int: MIDI Link", 1.0F);
        rig.set("Int: Patch Select", 0.0F);
        rig.instrument.fillRandom(rig.effect.device(),
                                  device::RolandVSynthXT::patchBaseFor(c.patchAnswered ? 0 : 1), 3);
        rig.deliverAnswers = c.answers;
        rig.gapBlocks = c.gapBlocks;
        rig.set("Int: Receive", 1.0F);
        for (int b = 0;
             b < 20'000 && rig.effect.receiver().state() == engine::Receiver::State::Receiving;
             ++b) {
            rig.block();
        }
        const std::int64_t endedAt = rig.clock.now() - 10'000; // the block that ended it
        const device::AddressMap& map = rig.effect.receiver().map();
        const std::uint32_t all = device::FetchPlan(map, device::kFetchAll).bytes();
        const std::uint32_t settings = device::FetchPlan(map, {true, true, false}).bytes();
        const std::string expected =
            !c.answers        ? "No answer"
            : c.patchAnswered ? "Received"
                              : "Incomplete " + std::to_string(settings * 100 / all) + "%";
        EXPECT_EQ(rig.display(device::kReceive), expected);
        if (c.silenceEnds) {
            const std::int64_t silence = endedAt - std::max(rig.lastAnswerAt, rig.lastSendAt);
            EXPECT_GE(silence, kTicksPerSecond);
            EXPECT_LT(silence, kTicksPerSecond + 10'000);
        }
    }
}

// "Int: Receive" pressed again, after a fetch or during one: the fetch starts again from its
// first request, counts from 0 and ends with what the instrument holds now.
TEST(ReceiveTest, ASecondReceiveStartsAgainFromNothing) {
    struct Case {
        const char* what;
        int blocksBefore; // blocks of the first fetch before the second press; -1: to its end
    };
    const Case cases[] = {{"after the first one ended", -1}, {"while the first one runs", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wired rig(32);
        rig.set("Int: Patch Select", 0.0F);
        const std::uint32_t base = device::RolandVSynthXT::patchBaseFor(0);
        rig.instrument.fillRandom(rig.effect.device(), base, 1);
        rig.set("Int: Receive", 1.0F);
        for (int b = 0; b < (c.blocksBefore < 0 ? 5000 : c.blocksBefore) &&
                        rig.effect.receiver().state() == engine::Receiver::State::Receiving;
             ++b) {
            rig.block();
        }
        const std::string first = rig.display(device::kReceive);
        EXPECT_EQ(first.rfind(c.blocksBefore < 0 ? "Received" : "Receiving ", 0), 0U) << first;
        EXPECT_NE(first, "Receiving 0%");

        const std::vector<std::uint32_t> values =
            rig.instrument.fillRandom(rig.effect.device(), base, 2); // changed on the instrument
        rig.set("Int: Receive", 0.0F);
        rig.set("Int: Receive", 1.0F);
        EXPECT_EQ(rig.display(device::kReceive), "Receiving 0%");
        const std::size_t sentBefore = rig.sent;
        unsigned shown = 0;
        for (int b = 0;
             b < 5000 && rig.effect.receiver().state() == engine::Receiver::State::Receiving; ++b) {
            rig.block();
            unsigned percent = 0;
            const std::string text = rig.display(device::kReceive);
            if (std::sscanf(text.c_str(), "Receiving %u%%", &percent) == 1) {
                EXPECT_GE(percent, shown) << "the progress never goes back";
                shown = percent;
            }
        }
        EXPECT_EQ(rig.display(device::kReceive), "Received");
        EXPECT_GE(rig.sent - sentBefore,
                  device::FetchPlan(rig.effect.receiver().map(), device::kFetchAll).count())
            << "every request left again";
        for (int b = 0; b < 50; ++b) {
            rig.block();
        }
        std::size_t differing = 0;
        for (std::size_t i = device::kControlCount; i < device::kFirstAppendedControl; ++i) {
            differing += rig.effect.device().bits(i).intValue() != values[i] ? 1U : 0U;
        }
        EXPECT_EQ(differing, 0U);
    }
}

// A host thread presses "Int: Receive" again and again while the audio thread takes the
// instrument's answers and runs blocks, and an interface thread reads the text. Run under
// ThreadSanitizer in CI: the fetch's state is the audio thread's alone.
TEST(ReceiveThreadsTest, PressingReceiveWhileAnswersArrive) {
    Wired rig(64);
    rig.set("Int: MIDI Link", 1.0F);
    rig.instrument.fillRandom(rig.effect.device(), rig.effect.device().patchBase(), 4);
    const auto receive = static_cast<std::int32_t>(device::kReceive);
    std::atomic<bool> pressing{true};
    std::thread host([&] {
        for (int press = 0; press < 300; ++press) {
            rig.effect.setParameter(receive, 0.0F);
            rig.effect.setParameter(receive, 1.0F);
            std::this_thread::yield();
        }
        pressing.store(false, std::memory_order_release);
    });
    std::atomic<std::size_t> odd{0};
    std::thread reader([&] {
        std::array<char, vst::kParamDisplayCapacity> text{};
        while (pressing.load(std::memory_order_acquire)) {
            rig.effect.getParameterDisplay(receive, text.data());
            const std::string_view shown = text.data();
            if (!shown.starts_with("Receiving ") && !shown.starts_with("Incomplete ") &&
                shown != "Received" && shown != "No answer" && shown != "Off") {
                odd.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    while (pressing.load(std::memory_order_acquire)) {
        rig.block();
    }
    host.join();
    reader.join();
    for (int b = 0; b < 2000 && rig.effect.receiver().state() == engine::Receiver::State::Receiving;
         ++b) {
        rig.block();
    }
    EXPECT_EQ(rig.display(device::kReceive), "Received");
    EXPECT_EQ(odd.load(), 0U);
}

TEST(ReceiveTest, ProgressShowsWhileTheAnswersArrive) {
    Wired rig;
    rig.instrument.fillRandom(rig.effect.device(), 0x10000000U, 5);
    rig.set("Int: Receive", 1.0F);
    std::vector<std::string> seen;
    for (int b = 0; b < 2000 && rig.effect.receiver().state() == engine::Receiver::State::Receiving;
         ++b) {
        rig.block();
        const std::string text = rig.display(device::kReceive);
        if (seen.empty() || seen.back() != text) {
            seen.push_back(text);
        }
    }
    ASSERT_GE(seen.size(), 3U);
    EXPECT_EQ(seen.front().rfind("Receiving ", 0), 0U);
    EXPECT_EQ(seen.back(), "Received");
    for (const std::string& text : seen) {
        EXPECT_LE(text.size(), 15U);
    }
}

TEST(ReceiveTest, AHostChangeMadeWhileAnswersArriveStillReachesTheInstrument) {
    Wired rig;
    rig.set("Int: MIDI Link", 1.0F);
    rig.instrument.fillRandom(rig.effect.device(), 0x10000000U, 9);
    const std::int32_t tune = rig.index("SysCom: Master Tune");
    rig.set("Int: Receive", 1.0F);
    rig.block(); // the requests leave; the answers come in the next block
    rig.effect.setParameter(tune, 1.0F);
    for (int b = 0; b < 100; ++b) {
        rig.block();
    }
    EXPECT_EQ(rig.effect.device().bits(static_cast<std::size_t>(tune)).intValue(), 2024U)
        << "the host's newer change wins";
    EXPECT_EQ(rig.instrument.valueOf(rig.effect.device(), static_cast<std::size_t>(tune), 0),
              2024U);
}

// What arrives at the input that is not a good data set of this instrument.
TEST(ReceiveTest, BadMessagesOfOursChangeNothingAndOtherMidiIsEchoed) {
    const protocol::RolandFactory factory;
    // "SysCom: Master Level" (02 00 00 05) set to 0 by a good message.
    const Message good{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02,
                       0x00, 0x00, 0x05, 0x00, 0x79, 0xF7};
    struct Case {
        const char* what;
        Message bytes;
        bool echoed;
    };
    const Case cases[] = {
        {"truncated", Message(good.begin(), good.begin() + 8), false},
        {"no F7", Message(good.begin(), good.end() - 1), false},
        {"bad checksum",
         {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x05, 0x00, 0x78, 0xF7},
         false},
        {"data byte above 7F",
         {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x05, 0x80, 0x79, 0xF7},
         false},
        {"address outside the map",
         {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x05, 0x00, 0x00, 0x00, 0x00, 0x7B, 0xF7},
         false},
        {"another device ID",
         {0xF0, 0x41, 0x11, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x05, 0x00, 0x79, 0xF7},
         true},
        {"another model",
         {0xF0, 0x41, 0x10, 0x00, 0x54, 0x12, 0x02, 0x00, 0x00, 0x05, 0x00, 0x79, 0xF7},
         true},
        {"another maker", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wired rig;
        const std::int32_t level = rig.index("SysCom: Master Level");
        const std::uint32_t before =
            rig.effect.device().bits(static_cast<std::size_t>(level)).intValue();
        Input input({c.bytes});
        rig.effect.processEvents(input.events());
        EXPECT_EQ(rig.host.events.size(), c.echoed ? 1U : 0U);
        if (c.echoed) {
            EXPECT_EQ(test::hex(rig.host.events[0].bytes), test::hex(c.bytes)) << "unchanged";
        }
        for (int b = 0; b < 3; ++b) {
            rig.block();
        }
        EXPECT_EQ(rig.effect.device().bits(static_cast<std::size_t>(level)).intValue(), before);
        EXPECT_TRUE(rig.automated.empty());
        EXPECT_EQ(rig.sent, 0U);
    }

    // The good one applies, tells the host, sends nothing back and is not echoed.
    Wired rig;
    const auto level = static_cast<std::size_t>(rig.index("SysCom: Master Level"));
    Input input({good});
    rig.effect.processEvents(input.events());
    EXPECT_TRUE(rig.host.events.empty());
    rig.block();
    EXPECT_EQ(rig.effect.device().bits(level).intValue(), 0U);
    ASSERT_EQ(rig.automated.size(), 1U);
    EXPECT_EQ(rig.automated[0],
              (std::pair<std::int32_t, float>{static_cast<std::int32_t>(level), 0.0F}));
    rig.effect.setParameter(static_cast<std::int32_t>(level), 0.0F); // the host answers in kind
    rig.block();
    EXPECT_EQ(rig.sent, 0U) << "no echo back to the instrument";
}

TEST(ReceiveTest, OrdinaryMidiAmongConsumedMessagesKeepsItsOrder) {
    Wired rig;
    vst::VstMidiEvent first{};
    first.type = vst::kVstMidiType;
    first.byteSize = 32;
    first.midiData[0] = static_cast<char>(0x90);
    first.midiData[1] = 60;
    vst::VstMidiEvent second = first;
    second.midiData[1] = 62;
    Message dataSet{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x05, 0x00, 0x79, 0xF7};
    vst::VstMidiSysexEvent sysex{};
    sysex.type = vst::kVstSysExType;
    sysex.byteSize = 32;
    sysex.dumpBytes = static_cast<std::int32_t>(dataSet.size());
    sysex.sysexDump = reinterpret_cast<char*>(dataSet.data());
    struct {
        std::int32_t numEvents;
        std::intptr_t reserved;
        std::array<vst::VstEvent*, 3> events;
    } record{3,
             0,
             {reinterpret_cast<vst::VstEvent*>(&first), reinterpret_cast<vst::VstEvent*>(&sysex),
              reinterpret_cast<vst::VstEvent*>(&second)}};
    rig.effect.processEvents(reinterpret_cast<vst::VstEvents*>(&record));
    EXPECT_EQ(rig.host.lines(), (std::vector<std::string>{"0: 90 3C 00 00", "0: 90 3E 00 00"}));
}

} // namespace
} // namespace halyard::formats::vst2
