/*
 * Checks that processEvents takes the instrument's own data sets out of a host's event list and
 * echoes the other events once each, in their original order. EventList builds the raw record a
 * host would pass and, while building it, keeps the text of each event that must come back. The
 * test crosses list lengths with rules for what is consumed, using a new host and effect each
 * time, and compares the echo with that text.
 */
#include "formats/vst2/Halyard.h"
#include "unit/FakeHost.h"
#include "unit/Hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

// "SysCom: Master Level" set to 0: one of the instrument's own data sets, which is consumed.
const std::vector<std::uint8_t> kDataSet{0xF0, 0x41, 0x10, 0x00, 0x53, 0x12, 0x02,
                                         0x00, 0x00, 0x05, 0x00, 0x79, 0xF7};

// A host's event list: notes numbered in their two data bytes, and the instrument's data sets
// wherever `consumed` says so. The events stay where they are while the list lives.
class EventList {
public:
    template <class Consumed> EventList(std::size_t length, Consumed consumed) {
        for (std::size_t i = 0; i < length; ++i) {
            if (consumed(i)) {
                vst::VstMidiSysexEvent& event = sysex_.emplace_back();
                event.type = vst::kVstSysExType;
                event.byteSize = static_cast<std::int32_t>(sizeof event);
                event.dumpBytes = static_cast<std::int32_t>(kDataSet.size());
                event.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(kDataSet.data()));
                order_.push_back(reinterpret_cast<vst::VstEvent*>(&event));
                continue;
            }
            vst::VstMidiEvent& event = notes_.emplace_back();
            event.type = vst::kVstMidiType;
            event.byteSize = static_cast<std::int32_t>(sizeof event);
            // The index is split into two 7-bit halves, since MIDI data bytes stay below 0x80:
            // event 300 becomes 90 2C 02. Notes stay distinct up to index 16383, so a lost,
            // doubled or swapped one shows.
            event.midiData[0] = static_cast<char>(0x90);
            event.midiData[1] = static_cast<char>(i & 0x7FU);
            event.midiData[2] = static_cast<char>((i >> 7U) & 0x7FU);
            order_.push_back(reinterpret_cast<vst::VstEvent*>(&event));
            // The fourth byte is expected as 00: midiData has one byte more than a note needs, and
            // emplace_back value-initialises the event.
            kept_.push_back(test::hex(
                std::vector<std::uint8_t>{0x90, static_cast<std::uint8_t>(i & 0x7FU),
                                          static_cast<std::uint8_t>((i >> 7U) & 0x7FU), 0x00}));
        }
        // A VstEvents record with room for every pointer, though declared with two.
        record_.resize(sizeof(vst::VstEvents) + order_.size() * sizeof(vst::VstEvent*));
        auto* events = reinterpret_cast<vst::VstEvents*>(record_.data());
        events->numEvents = static_cast<std::int32_t>(order_.size());
        vst::VstEvent** slots = events->events;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            slots[i] = order_[i];
        }
    }
    vst::VstEvents* events() { return reinterpret_cast<vst::VstEvents*>(record_.data()); }
    // The notes as the host must get them back: each once, in order.
    [[nodiscard]] const std::vector<std::string>& kept() const { return kept_; }

private:
    // Deques, because emplace_back leaves earlier elements in place: order_ takes addresses while
    // the list is still growing, and a vector could move the events when it reallocates.
    std::deque<vst::VstMidiEvent> notes_;
    std::deque<vst::VstMidiSysexEvent> sysex_;
    std::vector<vst::VstEvent*> order_;
    std::vector<unsigned char> record_;
    std::vector<std::string> kept_;
};

TEST(Vst2EventsTest, EveryEventGoesBackOnceInOrderWhateverTheListsLength) {
    struct Consumption {
        const char* what;
        bool (*consumed)(std::size_t);
    };
    const Consumption consumptions[] = {
        {"nothing consumed", [](std::size_t) { return false; }},
        {"every seventh consumed", [](std::size_t i) { return i % 7 == 3; }},
        {"the first consumed", [](std::size_t i) { return i == 0; }},
        {"the last consumed, after 255 others", [](std::size_t i) { return i == 255; }},
    };
    // A rule need not apply at each length: index 255 is consumed only from length 256 on, as the
    // last event there and inside the list at 300 and 4096. Length 1 with the first consumed must
    // give an empty echo.
    for (const std::size_t length : {1U, 255U, 256U, 300U, 4096U}) {
        for (const Consumption& consumption : consumptions) {
            SCOPED_TRACE(std::to_string(length) + " events, " + consumption.what);
            test::FakeHost host;
            platform::ManualClock clock{1'000'000, 10'000'000};
            Halyard effect{&test::FakeHost::callback, clock};
            EventList list(length, consumption.consumed);
            EXPECT_EQ(effect.processEvents(list.events()), 0);
            std::vector<std::string> echoed;
            for (const test::SeenEvent& event : host.events) {
                echoed.push_back(test::hex(event.bytes));
            }
            EXPECT_EQ(echoed, list.kept());
        }
    }
}

} // namespace
} // namespace halyard::formats::vst2
