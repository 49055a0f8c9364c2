// The VST 3 bundle's module in blocks, as a host runs it: parameter changes in, MIDI out (the
// same bytes as the VST 2 module), the instrument's messages in and its values back to the host,
// echoes, an output list that refuses, flushes, states, and no allocation on the audio thread.
#include "Vst2Effect.h"
#include "Vst3Paths.h"
#include "Vst3Plugin.h"

#if !defined(_WIN32)
#include "unit/AllocationCounter.h"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace halyard::test {
namespace {

using Lines = std::vector<std::string>;

class Vst3BlockTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module.factory(), nullptr) << "cannot load " << vst3Paths().bundleModule;
        ASSERT_TRUE(plugin.ready());
        // No pause between changes of one parameter, so each block shows what a change sends.
        set(plugin.indexOf("Int: Maximum Parameter Rate"), 0.0);
        EXPECT_EQ(plugin.run(512).events, Lines{});
    }

    // One change at the block's first frame.
    void set(std::int32_t index, double value, std::int32_t offset = 0) {
        ASSERT_GE(index, 0);
        changes.add(static_cast<v3::ParamID>(index), offset, value);
    }
    Vst3Plugin::Output run(std::int32_t frames = 512) {
        Vst3Plugin::Output output = plugin.run(frames, &changes, &events);
        changes.clear();
        return output;
    }
    std::int32_t index(const char* name) { return plugin.indexOf(name); }

    // Output lists that have their room already, so that only the plug-in could allocate.
    void outReady() {
        warmEvents.reserve(4096);
        for (v3::ParamID id = 0; id < 6006; ++id) {
            warmChanges.add(id, 0, 0.0);
        }
        warmChanges.clearPoints();
        for (std::vector<float>& channel : audio) {
            channel.assign(512, 0.25F);
        }
    }
    // A block of 512 frames into the warm lists, audio passing through in place.
    v3::ProcessData block(v3::host::ChangeList* in, v3::host::EventQueue* inEvents) {
        channels = {audio[0].data(), audio[1].data()};
        buses = {2, 0, {channels.data()}};
        return Vst3Plugin::block(512, &buses, &buses, in, &warmChanges, inEvents, &warmEvents);
    }

    Vst3Module module{vst3Paths().bundleModule};
    std::vector<std::string> edits;
    Vst3Plugin plugin{*module.factory(), [this](auto call, v3::ParamID id, double value) {
                          edits.push_back(std::to_string(static_cast<int>(call)) + " " +
                                          std::to_string(id) + " " + std::to_string(value));
                      }};
    v3::host::ChangeList changes;
    v3::host::EventQueue events;
    v3::host::ChangeList warmChanges;
    v3::host::EventQueue warmEvents;
    std::array<std::vector<float>, 2> audio;
    std::array<float*, 2> channels{};
    v3::AudioBusBuffers buses{};
};

// The bytes of each change are the VST 2 module's, the system-exclusive ones whole as data
// events and the controllers as controller events.
TEST_F(Vst3BlockTest, AChangeSendsTheVst2ModulesBytes) {
    Vst2Effect vst2{vst3Paths().vst2Module};
    ASSERT_TRUE(vst2.ready());
    vst2.set(0, 0.0F);
    EXPECT_EQ(vst2.run(), Lines{});
    struct Case {
        const char* parameter;
        double value;
        const char* bytes; // pinned for the first ones
    };
    const Case cases[] = {
        {"SysCom: Master Tune", 1.0, "F0 41 10 00 53 12 02 00 00 00 00 07 0E 08 61 F7"},
        {"Int: Pad X", 1.0, "B0 50 7F"},
        {"PchOsc Z[1]: Structure Type", 1.0, "F0 41 10 00 53 12 10 00 10 00 02 5E F7"},
        {"SysCom: Master Key Shift", 0.25, nullptr},
        {"PchCom: Patch Name 1", 0.5, nullptr},
        {"PchArp Z[16]: Step 32 Velocity", 0.75, nullptr},
        {"Int: Knob E8", 0.5, nullptr},
        {"SysCtl2: Knob 8 CC Assign", 0.3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        set(index(c.parameter), c.value);
        const Lines vst3 = run().events;
        vst2.set(index(c.parameter), static_cast<float>(c.value));
        const Lines vst2Bytes = vst2.run();
        ASSERT_EQ(vst3.size(), 1U);
        ASSERT_EQ(vst2Bytes.size(), 1U);
        EXPECT_EQ(vst3[0], "0: " + vst2Bytes[0]);
        if (c.bytes != nullptr) {
            EXPECT_EQ(vst2Bytes[0], c.bytes);
        }
    }
}

// Changes of one block reach the engine in the order of their frames, whichever queue holds
// them: the patch selection at frame 0 comes before the patch value at frame 100 that the host
// listed first.
TEST_F(Vst3BlockTest, ChangesApplyInTheOrderOfTheirFramesAcrossQueues) {
    set(index("PchOsc Z[1]: Structure Type"), 1.0, 100);
    set(index("Int: Patch Select"), 1.0 / 527.0, 0); // Temp (Part 2)
    set(index("Int: Pad X"), 0.5, 50);
    set(index("Int: Pad X"), 1.0, 60);
    EXPECT_EQ(run().events, (Lines{"0: B0 50 7F", "256: F0 41 10 00 53 12 10 01 10 00 02 5D F7"}));
}

// Hosts set a value on the controller and deliver the same change with the block: only the
// block's change reaches the instrument, once.
TEST_F(Vst3BlockTest, TheControllersRoadSendsNothingAndTheBlocksSendsOnce) {
    const auto tune = static_cast<v3::ParamID>(index("SysCom: Master Tune"));
    const double before = plugin.controller->getParamNormalized(tune);
    EXPECT_EQ(plugin.controller->setParamNormalized(tune, 1.0), v3::kResultOk);
    EXPECT_EQ(plugin.controller->setParamNormalized(tune, 1.5), v3::kInvalidArgument);
    EXPECT_EQ(plugin.controller->setParamNormalized(6006, 0.5), v3::kInvalidArgument);
    EXPECT_EQ(run().events, Lines{});
    EXPECT_EQ(plugin.controller->getParamNormalized(tune), before);
    set(static_cast<std::int32_t>(tune), 1.0);
    EXPECT_EQ(run().events, Lines{"0: F0 41 10 00 53 12 02 00 00 00 00 07 0E 08 61 F7"});
    EXPECT_EQ(plugin.controller->setParamNormalized(tune, 1.0), v3::kResultOk);
    set(static_cast<std::int32_t>(tune), 1.0);
    EXPECT_EQ(run().events, Lines{}) << "the instrument holds it already";
}

TEST_F(Vst3BlockTest, AFlushStoresChangesAndTheNextBlockSendsThem) {
    changes.add(static_cast<v3::ParamID>(index("SysCom: Master Tune")), 0, 1.0);
    v3::ProcessData flush{};
    flush.symbolicSampleSize = v3::SymbolicSampleSize::Sample32;
    flush.inputParameterChanges = &changes;
    EXPECT_EQ(plugin.processor->process(&flush), v3::kResultOk);
    changes.clear();
    EXPECT_EQ(plugin.controller->getParamNormalized(
                  static_cast<v3::ParamID>(index("SysCom: Master Tune"))),
              1.0);
    v3::ProcessData empty{};
    EXPECT_EQ(plugin.processor->process(&empty), v3::kResultOk) << "nothing at all";
    EXPECT_EQ(plugin.processor->process(nullptr), v3::kInvalidArgument);
    EXPECT_EQ(run().events, Lines{"0: F0 41 10 00 53 12 02 00 00 00 00 07 0E 08 61 F7"});
}

TEST_F(Vst3BlockTest, BlocksOfOneFrameAtAnyRatePassAudioAndSend) {
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        plugin.processor->setProcessing(0);
        plugin.component->setActive(0);
        const v3::ProcessSetup setup{v3::ProcessMode::Realtime, v3::SymbolicSampleSize::Sample32, 1,
                                     rate};
        ASSERT_EQ(plugin.processor->setupProcessing(&setup), v3::kResultOk);
        plugin.component->setActive(1);
        plugin.processor->setProcessing(1);
        set(index("Int: Pad Y"), rate / 192000.0);
        const Vst3Plugin::Output output = run(1);
        ASSERT_EQ(output.events.size(), 1U);
        EXPECT_EQ(output.events[0].substr(0, 6), "0: B0 ");
        EXPECT_EQ(output.audio[0], std::vector<float>{0.0F});
        EXPECT_EQ(output.audio[1], std::vector<float>{-0.0F});
    }
    const Vst3Plugin::Output longer = run(4096);
    EXPECT_EQ(longer.audio[0][4095], 4095.0F * 0.001F) << "the input passes through";
}

TEST_F(Vst3BlockTest, WhatTheHostsListRefusesGoesInTheNextBlocksInOrder) {
    set(index("Int: MIDI Link"), 1.0); // USB: no pacing, so only the list holds messages back
    run();
    v3::host::EventQueue small{2};
    set(index("SysCom: Master Tune"), 1.0);
    set(index("Int: Pad X"), 1.0);
    set(index("Int: Pad Y"), 1.0);
    set(index("Int: Knob 1"), 1.0);
    set(index("SysCom: Master Key Shift"), 1.0);
    Lines sent;
    for (int block = 0; block < 4; ++block) {
        v3::ProcessData data{};
        data.symbolicSampleSize = v3::SymbolicSampleSize::Sample32;
        data.numSamples = 64;
        data.inputParameterChanges = block == 0 ? &changes : nullptr;
        data.outputEvents = &small;
        ASSERT_EQ(plugin.processor->process(&data), v3::kResultOk);
        for (const std::string& line : Vst3Plugin::describe(small)) {
            sent.push_back(std::to_string(block) + " " + line);
        }
        EXPECT_LE(small.events().size(), 2U);
        small.clear();
    }
    changes.clear();
    ASSERT_EQ(sent.size(), 5U) << testing::PrintToString(sent);
    EXPECT_EQ(sent[0], "0 0: F0 41 10 00 53 12 02 00 00 00 00 07 0E 08 61 F7");
    EXPECT_EQ(sent[1], "0 12: B0 50 7F");
    EXPECT_EQ(sent[2].substr(0, 7), "1 0: B0");
    EXPECT_EQ(sent[3].substr(0, 7), "1 0: B0");
    EXPECT_EQ(sent[4], "2 0: F0 41 10 00 53 12 02 00 00 04 58 22 F7");
}

// A data set of the instrument's (device 10H, Master Tune) is consumed and the host hears of the
// value; another manufacturer's message and the notes around it go back out in order.
TEST_F(Vst3BlockTest, TheInstrumentsMessagesAreConsumedAndTheHostHearsTheirValues) {
    const std::int32_t tune = index("SysCom: Master Tune");
    v3::Event note{};
    note.type = v3::EventType::NoteOn;
    note.sampleOffset = 10;
    note.noteOn = {0, 60, 0.0F, 100.0F / 127.0F, 0, -1};
    events.add(note);
    plugin.addSysEx(events, 20,
                    {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x00, 0x00, 0x07, 0x0E,
                     0x08, 0x61, 0xF7});
    plugin.addSysEx(events, 30, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    v3::Event off{};
    off.type = v3::EventType::NoteOff;
    off.sampleOffset = 40;
    off.noteOff = {0, 60, 0.0F, -1, 0.0F};
    events.add(off);
    v3::Event pressure{};
    pressure.type = v3::EventType::PolyPressure;
    pressure.sampleOffset = 50;
    pressure.polyPressure = {2, 61, 64.0F / 127.0F, -1};
    events.add(pressure);
    const Vst3Plugin::Output output = run();
    EXPECT_EQ(output.events, (Lines{"10: 90 3C 64", "30: F0 43 10 4C 00 00 7E 00 F7",
                                    "40: 80 3C 00", "50: A2 3D 40"}));
    EXPECT_EQ(output.reported, Lines{std::to_string(tune) + "=1.000000"});
    EXPECT_EQ(plugin.controller->getParamNormalized(static_cast<v3::ParamID>(tune)), 1.0);
    // The instrument holds the value it reported: nothing goes back to it.
    EXPECT_EQ(run().events, Lines{});
}

// ---- States

std::vector<std::uint8_t> storedState(Vst3Plugin& plugin) {
    v3::host::ByteStream stream;
    EXPECT_EQ(plugin.component->getState(&stream), v3::kResultOk);
    return stream.bytes();
}

std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8U |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16U |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24U;
}

std::vector<double> allValues(Vst3Plugin& plugin) {
    std::vector<double> values;
    for (v3::ParamID id = 0; id < 6006; ++id) {
        values.push_back(plugin.controller->getParamNormalized(id));
    }
    return values;
}

TEST_F(Vst3BlockTest, AStateRecordsEveryIntegerAndAnotherInstanceRecallsItInBulk) {
    set(index("Int: MIDI Link"), 1.0); // USB, so that the recall leaves within a few blocks
    set(index("SysCom: Master Tune"), 1.0);
    set(index("Int: Patch Select"), 3.0 / 527.0);
    set(index("PchOsc Z[1]: Structure Type"), 1.0);
    run();
    // A host's stream may hold its own header already: the record follows it.
    v3::host::ByteStream stream;
    stream.write("HOST", 4, nullptr);
    ASSERT_EQ(plugin.component->getState(&stream), v3::kResultOk);
    const std::vector<std::uint8_t>& bytes = stream.bytes();
    ASSERT_EQ(bytes.size(), 4U + 12U + 6006U * 4U);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "HLYD");
    EXPECT_EQ(word(bytes, 8), 1U) << "version";
    EXPECT_EQ(word(bytes, 12), 6006U) << "count";
    EXPECT_EQ(word(bytes, 16 + 4 * static_cast<std::size_t>(index("Int: Patch Select"))), 3U);

    Vst3Plugin other{*module.factory()};
    v3::host::ByteStream load{std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end())};
    load.limitReads(7); // a stream that delivers a few bytes per read
    ASSERT_EQ(other.component->setState(&load), v3::kResultOk);
    v3::host::ByteStream again{std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end())};
    EXPECT_EQ(other.controller->setComponentState(&again), v3::kResultOk);
    EXPECT_EQ(allValues(other), allValues(plugin));
    // The restored values go to the instrument: the patch's own at the patch selected.
    Lines sent;
    for (int block = 0; block < 400 && sent.size() < 6000; ++block) {
        const Lines some = other.run(512).events;
        sent.insert(sent.end(), some.begin(), some.end());
    }
    // The recall leaves as data sets of many consecutive addresses: the byte each address
    // received, by the address as one 28-bit number.
    std::map<std::uint32_t, std::uint8_t> written;
    for (const std::string& line : sent) {
        const std::size_t start = line.find("F0 41 10 00 53 12 ");
        if (start == std::string::npos) {
            continue; // a control change of the performance controls
        }
        std::istringstream text(line.substr(start));
        std::vector<std::uint8_t> message;
        unsigned value = 0;
        while (text >> std::hex >> value) {
            message.push_back(static_cast<std::uint8_t>(value));
        }
        ASSERT_LE(message.size(), 255U) << "no message a host's MIDI backend refuses";
        ASSERT_GE(message.size(), 12U);
        const std::uint32_t address = std::uint32_t{message[6]} << 21U |
                                      std::uint32_t{message[7]} << 14U |
                                      std::uint32_t{message[8]} << 7U | message[9];
        for (std::size_t k = 10; k + 2 < message.size(); ++k) {
            written[address + static_cast<std::uint32_t>(k - 10)] = message[k];
        }
    }
    const auto at = [&written](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        const auto found = written.find(a << 21U | b << 14U | c << 7U | d);
        return found == written.end() ? -1 : int{found->second};
    };
    EXPECT_EQ((std::vector<int>{at(2, 0, 0, 0), at(2, 0, 0, 1), at(2, 0, 0, 2), at(2, 0, 0, 3)}),
              (std::vector<int>{0x00, 0x07, 0x0E, 0x08}))
        << "master tune";
    EXPECT_EQ(at(0x10, 3, 0x10, 0), 2) << "structure type of Temp 4";
    EXPECT_GT(written.size(), 5986U) << "every parameter is recalled";
    EXPECT_LT(sent.size(), 500U) << "in packets, not one message per parameter";
}

TEST_F(Vst3BlockTest, ARecordOfAnotherSizeOrVersionIsReadAsFarAsItIsUnderstood) {
    const std::vector<std::uint8_t> defaults = storedState(plugin);
    const std::int32_t first = 16; // past the control parameters
    std::vector<std::uint8_t> changed = defaults;
    for (std::size_t i = 0; i < 6006; ++i) {
        if (i >= static_cast<std::size_t>(first)) {
            changed[12 + 4 * i] = 1; // the lowest integer byte: most parameters take 1
        }
    }
    const auto withWord = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t w) {
        for (unsigned b = 0; b < 4; ++b) {
            bytes[at + b] = static_cast<std::uint8_t>(w >> (8U * b));
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> record;
        v3::tresult answer;
        std::size_t applied; // values taken from the record, from the first
        std::size_t readTo;  // where the stream stands after it
    };
    std::vector<std::uint8_t> cut(changed.begin(), changed.begin() + 12 + 4 * 100 + 3);
    std::vector<std::uint8_t> future = withWord(withWord(changed, 4, 2), 8, 6010);
    future.insert(future.end(), 4 * 4 + 32, std::uint8_t{0x55});
    const std::size_t whole = changed.size();
    std::vector<std::uint8_t> shorter = withWord(changed, 8, 200);
    std::vector<std::uint8_t> notOurs = changed;
    notOurs[0] = 'X';
    const Case cases[] = {
        {"the whole record", changed, v3::kResultOk, 6006, whole},
        {"cut within the 101st value", cut, v3::kResultOk, 100, cut.size()},
        {"a later version with more values and more after them", future, v3::kResultOk, 6006,
         whole},
        {"a record of fewer parameters", shorter, v3::kResultOk, 200, 12 + 4 * 200},
        {"another magic", notOurs, v3::kResultFalse, 0, 12},
        {"version 0", withWord(changed, 4, 0), v3::kResultFalse, 0, 12},
        {"only part of a header", {'H', 'L', 'Y'}, v3::kResultFalse, 0, 3},
    };
    const std::vector<double> before = allValues(plugin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vst3Plugin fresh{*module.factory()};
        v3::host::ByteStream stream{c.record};
        EXPECT_EQ(fresh.component->setState(&stream), c.answer);
        std::int64_t position = 0;
        stream.tell(&position);
        EXPECT_EQ(position, static_cast<std::int64_t>(c.readTo)) << "read beyond what it knows";
        const std::vector<double> after = allValues(fresh);
        std::size_t differing = 0;
        std::size_t outside = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            differing += after[i] != before[i] ? 1U : 0U;
            outside += i >= c.applied && after[i] != before[i] ? 1U : 0U;
        }
        EXPECT_EQ(outside, 0U);
        EXPECT_EQ(differing > 0, c.applied > static_cast<std::size_t>(first));
    }
}

TEST_F(Vst3BlockTest, TheControllersOwnStateIsEmpty) {
    v3::host::ByteStream stream;
    EXPECT_EQ(plugin.controller->getState(&stream), v3::kResultOk);
    EXPECT_TRUE(stream.bytes().empty());
    EXPECT_EQ(plugin.controller->setState(&stream), v3::kResultOk);
    EXPECT_NE(plugin.component->setState(nullptr), v3::kResultOk);
}

#if !defined(_WIN32)
// The audio thread's whole path, with changes, the instrument's messages, echoes and values told
// to the host, allocates nothing. (Under Wine the module's allocations are its own runtime's,
// which this program cannot count.)
TEST_F(Vst3BlockTest, ABlockAllocatesNothing) {
    outReady();
    const std::int32_t tune = index("SysCom: Master Tune");
    for (int round = 0; round < 3; ++round) {
        for (std::int32_t i = 16; i < 200; ++i) {
            set(i, 0.5 + 0.1 * round);
        }
        set(index("Int: Pad X"), 0.1 * round);
        plugin.addSysEx(events, 5,
                        {0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02, 0x00, 0x00, 0x00, 0x00, 0x07,
                         static_cast<std::uint8_t>(0x0E - round), 0x08,
                         static_cast<std::uint8_t>(0x61 + round), 0xF7});
        plugin.addSysEx(events, 6, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
        v3::Event note{};
        note.type = v3::EventType::NoteOn;
        note.noteOn = {0, 60, 0.0F, 0.5F, 0, -1};
        events.add(note);
        v3::ProcessData data = block(&changes, &events);
        std::size_t allocations = 0;
        {
            const AllocationCounter counter;
            ASSERT_EQ(plugin.processor->process(&data), v3::kResultOk);
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0U) << "round " << round;
        EXPECT_GT(warmEvents.events().size(), 1U);
        changes.clear();
        events.clear();
        warmEvents.clear();
        warmChanges.clearPoints();
    }
    EXPECT_NE(plugin.controller->getParamNormalized(static_cast<v3::ParamID>(tune)), 0.0);
}
#endif

} // namespace
} // namespace halyard::test
