/*
 * Runs the VST2 effect against a simulated instrument to test how it requests, receives and
 * applies the instrument's values. Each simulated block feeds the instrument's earlier answers
 * into the effect, processes audio, advances a manual clock, and passes the emitted messages to
 * the instrument, whose replies wait for the next block. The tests set parameters, run blocks,
 * then compare the effect's values, the instrument's values and what the host was told. Two tests
 * also hand the effect's input hand-made messages, to pin down which are consumed and which are
 * passed on to the host.
 */
#include "device/Indices.h"
#include "formats/vst2/Halyard.h"
#include "protocol/RolandFactory.h"
#include "support/VirtualInstrument.h"
#include "unit/FakeHost.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

using test::Message;

constexpr std::int64_t kTicksPerSecond = 1'000'000;
constexpr std::int32_t kFrames = 441; // 10 ms at 44.1 kHz

// Sends one list of whole messages into the effect's MIDI input, as a host does.
class Input {
public:
    // The records built here point into this object's own vectors, so it must stay alive until
    // processEvents has returned. The messages are copied because the event structure wants a
    // writable char pointer.
    explicit Input(const std::vector<Message>& messages) : messages_(messages) {
        for (Message& message : messages_) {
            vst::VstMidiSysexEvent event{};
            event.type = vst::kVstSysExType;
            event.byteSize = static_cast<std::int32_t>(sizeof event);
            event.dumpBytes = static_cast<std::int32_t>(message.size());
            event.sysexDump = reinterpret_cast<char*>(message.data());
            sysex_.push_back(event);
        }
        // Addresses are taken in a second pass, once sysex_ has stopped growing; a push_back that
        // reallocates would leave earlier pointers dangling.
        for (vst::VstMidiSysexEvent& event : sysex_) {
            pointers_.push_back(reinterpret_cast<vst::VstEvent*>(&event));
        }
        // A VstEvents record with room for every pointer.
        record_.resize(sizeof(vst::VstEvents) + pointers_.size() * sizeof(vst::VstEvent*));
        auto* events = reinterpret_cast<vst::VstEvents*>(record_.data());
        events->numEvents = static_cast<std::int32_t>(pointers_.size());
        // The structure ends in an array declared with two slots, while the buffer behind it was
        // sized for all pointers. Going through a plain pointer lets the loop fill slot 2 and
        // beyond.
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
    void block() {
        if (!answers.empty() && deliverAnswers) {
            // Input holds its own copy of the answers, so the list can be emptied at once and is
            // free to collect the replies made later in this block.
            Input input(answers);
            answers.clear();
            host.clear();
            effect.processEvents(input.events());
            // The host was cleared just before, so whatever it holds now was emitted while the
            // answers were being taken in. A consumed answer adds nothing.
            echoed += host.events.size();
        }
        // Cleared again so that echoes from the input step are not counted as sent or passed to
        // the instrument.
        host.clear();
        std::array<float, kFrames> audio{};
        std::array<float*, 2> channels{audio.data(), audio.data()};
        effect.processReplacing(channels.data(), channels.data(), kFrames);
        // Keeps the clock in step with the audio: 441 frames at 44.1 kHz last 10 ms. Time limits
        // in the effect therefore run on counted blocks, not on the speed of the machine.
        clock.advanceMs(10);
        automated.insert(automated.end(), host.automated.begin(), host.automated.end());
        for (const test::SeenEvent& event : host.events) {
            ++sent;
            // A short MIDI event is recorded with all four bytes of its data field, but a control
            // change has three. The padding byte is cut off here; other events go on at full
            // length.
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
        // The parameter goes to 0 and then 1 so that the start is a change even if it was left on.
        // The limit bounds a receive that never ends: 2000 blocks are 20 seconds of simulated
        // time.
        for (int b = 0;
             b < limit && effect.receiver().state() == engine::Receiver::State::Receiving; ++b) {
            block();
        }
        for (int b = 0; b < 50; ++b) { // the last values are applied in the blocks after
            block();
        }
    }

    test::FakeHost host;
    // The effect is constructed with this clock, so the clock has to be declared before it.
    platform::ManualClock clock{kTicksPerSecond, 10 * kTicksPerSecond};
    Halyard effect{&test::FakeHost::callback, clock};
    test::VirtualInstrument instrument;
    std::vector<Message> answers;
    // When false, the instrument still gets the requests, but its answers pile up undelivered,
    // which the effect sees as silence.
    bool deliverAnswers = true;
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
        // Host parameters run from 0 to 1, so the selection is scaled by 527: selection 315 is
        // sent as about 0.598.
        rig.set("Int: Patch Select", static_cast<float>(c.selection) / 527.0F);
        const std::uint32_t base = device::RolandVSynthXT::patchBaseFor(c.selection);
        // The seed depends only on the selection, so a failing case repeats with the same values.
        // The result is indexed by parameter number, as the comparison below relies on.
        const std::vector<std::uint32_t> values =
            rig.instrument.fillRandom(rig.effect.device(), base, 1234 + c.selection);
        EXPECT_EQ(rig.display(device::kReceive), "Off");
        rig.receiveAll();
        EXPECT_EQ(rig.display(device::kReceive), "Received");
        std::size_t differing = 0;
        // Controls at both ends of the parameter list are left out; only the range between them is
        // compared with the instrument's values.
        for (std::size_t i = device::kControlCount; i < device::kFirstAppendedControl; ++i) {
            if (rig.effect.device().bits(i).intValue() != values[i]) {
                ++differing;
                ADD_FAILURE() << rig.effect.device().parameter(i).name() << " is "
                              << rig.effect.device().bits(i).intValue() << ", not " << values[i];
                // Stops at the sixth mismatch, so one broken block of data does not flood the log
                // with failures.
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
    // 500 blocks are five seconds of simulated time, well past the one second of silence that ends
    // the receive.
    rig.receiveAll(500);
    EXPECT_EQ(rig.display(device::kReceive), "No answer");
    // The count covers every message emitted during the run, so equality also shows that
    // unanswered requests are not repeated.
    EXPECT_EQ(rig.sent, rig.effect.receiver().map().blocks(device::AddressSpace::Absolute).size() +
                            rig.effect.receiver().map().blocks(device::AddressSpace::Patch).size())
        << "one request per block of the map";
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
        // Only changes of text are kept. The text is read after each block, so the block that
        // finishes the receive still adds its final text before the loop ends.
        if (seen.empty() || seen.back() != text) {
            seen.push_back(text);
        }
    }
    // Three entries mean at least two texts before the final one, so the progress really moved.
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
    // The instrument has already answered with its older value, and that answer is still waiting.
    // The next block delivers it after this change, so applying it blindly would undo the host's
    // edit.
    rig.effect.setParameter(tune, 1.0F);
    for (int b = 0; b < 100; ++b) {
        rig.block();
    }
    EXPECT_EQ(rig.effect.device().bits(static_cast<std::size_t>(tune)).intValue(), 2024U)
        << "the host's newer change wins";
    // The base is 0 here because this is a system parameter, whose address does not move with the
    // selected patch.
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
    // The bytes from the address through the checksum must add up to a multiple of 128: in the
    // good message 02 + 05 + 79 is 80 hex, or 128. The cases with a data byte above 7F and with an
    // unmapped address also satisfy this sum, so they can only be turned down for the fault they
    // are named after.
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
        // Received values are applied during later blocks, so a few must run before "nothing
        // changed" means anything.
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
    // Exactly one notice is expected, for the one parameter the message addresses.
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
    // Copied once type and size are filled in, so the two notes differ only in pitch: 60 is 3C and
    // 62 is 3E in the expected lines.
    vst::VstMidiEvent second = first;
    second.midiData[1] = 62;
    Message dataSet{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x05, 0x00, 0x79, 0xF7};
    vst::VstMidiSysexEvent sysex{};
    sysex.type = vst::kVstSysExType;
    sysex.byteSize = 32;
    sysex.dumpBytes = static_cast<std::int32_t>(dataSet.size());
    sysex.sysexDump = reinterpret_cast<char*>(dataSet.data());
    // Mirrors the layout of VstEvents with room for three pointers. The fields must keep this
    // order and these types, because the effect reads the record through a VstEvents pointer.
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
