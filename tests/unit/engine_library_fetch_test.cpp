/*
 * Checks how the names of the user patches are kept as text, how a patch name becomes a file name,
 * and how a fetch asks an instrument for names, one patch or a whole bank. The fetch tests use no
 * threads and no real time: the fixture's run() asks the fetch for requests, hands their bytes to
 * a virtual instrument, and gives the parsed answers back some steps later while it moves `now` on
 * by hand. A start call must come first, since run() goes on only while update() answers
 * Receiving.
 */
#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/FetchPlan.h"
#include "device/RolandVSynthXT.h"
#include "engine/LibraryFetch.h"
#include "engine/LibrarySession.h"
#include "engine/PatchNames.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "support/VirtualInstrument.h"
#include "unit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace halyard::engine {
namespace {

using Device = device::RolandVSynthXT;
using State = FetchJob::State;

constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kStep = 5'000; // 5 ms between the steps of a fetch
// Times are in microseconds, so this is 250,000, or 50 steps of kStep.
constexpr std::int64_t kPatience = kSecond / 4;

TEST(PatchNamesTest, ItsTextListsTheKnownNamesAndReadsBackWhatItWrote) {
    PatchNames names;
    names.set(0, "FAT BASS");
    names.set(36, "  Pad 2");         // spaces in front are the name's
    names.set(511, "TWELVE CHARSXX"); // cut to twelve
    names.set(99, "Tab\tBell");       // what the instrument cannot hold shows as '?'
    EXPECT_EQ(names.name(0), "FAT BASS    ");
    EXPECT_EQ(names.trimmed(0), "FAT BASS");
    EXPECT_EQ(names.name(1), "") << "unknown";
    // The text runs in slot order, not in the order of the set() calls: slot 99 was set last and
    // stands before 511. Its numbers count from one, so slot 36 is user:037, and one space parts
    // number and name, which is why "  Pad 2" shows three.
    EXPECT_EQ(names.text(), "user:001 FAT BASS\n"
                            "user:037   Pad 2\n"
                            "user:100 Tab?Bell\n"
                            "user:512 TWELVE CHARS\n");
    PatchNames again;
    again.read(names.text());
    EXPECT_EQ(again.text(), names.text());
    EXPECT_EQ(again.knownCount(), 4U);
}

TEST(PatchNamesTest, ReadingSkipsEveryLineThatIsNotANamedUserPatch) {
    struct Case {
        const char* what;
        const char* line;
        bool taken;
    };
    // The lines taken have three digits and a space after them; 000 and 513 fall outside the 512
    // patches. The name itself may be empty, and such a patch still counts as known.
    const Case cases[] = {
        {"a name", "user:002 STRINGS", true},
        {"Windows line end", "user:002 STRINGS\r", true},
        {"an empty name", "user:002 ", true},
        {"no space after the number", "user:002STRINGS", false},
        {"two digits", "user:02 STRINGS", false},
        {"user:000", "user:000 STRINGS", false},
        {"past the last patch", "user:513 STRINGS", false},
        {"a temporary patch", "temp:002 STRINGS", false},
        {"a sign in the number", "user:+02 STRINGS", false},
        {"anything else", "# names of 2024", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatchNames names;
        names.read(std::string(c.line) + "\nuser:003 LAST");
        EXPECT_EQ(names.known(1), c.taken);
        EXPECT_EQ(names.trimmed(2), "LAST") << "the lines after it are read";
    }
}

TEST(PatchFileNameTest, ANameBecomesAFileNameEverySystemTakes) {
    struct Case {
        const char* name;
        const char* file;
    };
    // Forbidden characters become one underscore apiece, so >|" gives three in a row. Spaces and
    // dots at the ends go, and a name left empty becomes Patch. Windows keeps con and LPT1 for
    // devices, in either case and with an extension too, hence the underscore in front; CONSOLE
    // only begins like one.
    const Case cases[] = {
        {"FAT BASS", "FAT BASS"},
        {"A/B\\C:D*E?", "A_B_C_D_E_"},
        {"<Pad>|\"1\"", "_Pad___1_"},
        {"  Lead  ", "Lead"},
        {"..Up.", "Up"},
        {"", "Patch"},
        {"   ", "Patch"},
        {"con", "_con"},
        {"LPT1.x", "_LPT1.x"},
        {"CONSOLE", "CONSOLE"},
        {"Del\x7F", "Del_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(patchFileName(c.name), c.file);
    }
}

// A library fetch driven by hand against a virtual instrument: each step sends what may leave
// and hands the instrument's answers back `delay` steps later.
class LibraryFetchTest : public ::testing::Test {
protected:
    // Runs `fetch` to its end; answers the most requests that ever waited for their answers.
    std::size_t run(LibraryFetch& fetch, std::size_t delay = 2) {
        // Starts with `delay` empty steps. A step pushes its answers at the back before it takes
        // the front, so with a delay of 2 the answers of step 0 come out in step 2, and the queue
        // is never empty when front() is read.
        std::deque<std::vector<test::Message>> inFlight(delay);
        std::size_t mostWaiting = 0;
        while (fetch.update(now, kSecond) == State::Receiving) {
            protocol::OutgoingMessage request;
            std::vector<test::Message> answers;
            // Several requests may leave in one step; the loop ends when nextRequest has nothing
            // that may go at this time. requestSent follows a request before the next is asked
            // for, as it tells the fetch that the request has left.
            while (fetch.nextRequest(now, kPatience, factory, request)) {
                fetch.requestSent(now);
                for (test::Message& answer : instrument.receive(request.bytes())) {
                    answers.push_back(std::move(answer));
                }
            }
            const FetchJob& job = fetch.job();
            // Counted after the sending and before this step's answers are taken, when the most
            // requests are open.
            mostWaiting = std::max(mostWaiting, job.requestsSent() - job.requestsAnswered());
            inFlight.push_back(std::move(answers));
            for (const test::Message& answer : inFlight.front()) {
                const protocol::DataSetParse parsed = protocol::parseDataSet(answer);
                EXPECT_EQ(parsed.status, protocol::ParseStatus::Ok);
                fetch.take(parsed.message, now);
            }
            inFlight.pop_front();
            now += kStep;
        }
        return mostWaiting;
    }

    // Members are built in the order they stand: the device needs the clock, and the map needs the
    // device. The fetch gets its time from `now`.
    platform::ManualClock clock;
    Device device{clock};
    device::AddressMap map{device};
    protocol::RolandFactory factory;
    test::VirtualInstrument instrument;
    std::int64_t now = 0;
};

TEST_F(LibraryFetchTest, NamesComeOneSmallRequestEachAFewAtATime) {
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
        instrument.nameUserPatch(device, slot, "PATCH " + std::to_string(slot + 1));
    }
    LibraryFetch fetch(map, false);
    ASSERT_TRUE(fetch.startNames(now));
    EXPECT_EQ(fetch.job().requestCount(), Device::kUserPatches);
    // 512 names of 12 bytes make 6,144 bytes.
    EXPECT_EQ(fetch.job().expected(), Device::kUserPatches * PatchNames::kLength);
    EXPECT_LE(run(fetch), LibraryFetch::kWindow);
    EXPECT_EQ(fetch.job().state(), State::Received);
    PatchNames names;
    fetch.copyNames(names);
    EXPECT_EQ(names.knownCount(), Device::kUserPatches);
    EXPECT_EQ(names.trimmed(0), "PATCH 1");
    EXPECT_EQ(names.trimmed(36), "PATCH 37");
    EXPECT_EQ(names.trimmed(511), "PATCH 512");
}

TEST_F(LibraryFetchTest, AnInstrumentThatAnswersOnlySomeEndsIncompleteWithWhatCame) {
    // Only every other patch answers (the rest was never written), so the window must not wait
    // for the missing answers longer than its patience.
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; slot += 2) {
        instrument.nameUserPatch(device, slot, "EVEN");
    }
    LibraryFetch fetch(map, false);
    ASSERT_TRUE(fetch.startNames(now));
    run(fetch);
    EXPECT_EQ(fetch.job().state(), State::Incomplete);
    EXPECT_EQ(fetch.job().percent(), 50U);
    EXPECT_EQ(fetch.namesArrived(), Device::kUserPatches / 2);
    EXPECT_TRUE(fetch.nameArrived(0));
    EXPECT_FALSE(fetch.nameArrived(1));
    // 256 names never come. Waiting out the quarter second for them one after another would take
    // 64 s, so the 6 s limit shows that the waits do not add up.
    EXPECT_LT(now, 6 * kSecond) << "a missing answer holds the next request back only once";

    LibraryFetch silent(map, false);
    test::VirtualInstrument empty;
    // run() asks the fixture's instrument, so the empty one has to take its place.
    std::swap(instrument, empty);
    ASSERT_TRUE(silent.startNames(now));
    run(silent);
    EXPECT_EQ(silent.job().state(), State::NoAnswer);
    EXPECT_EQ(silent.namesArrived(), 0U);
}

TEST_F(LibraryFetchTest, APatchIsFetchedIntoItsImageAndOnlyItsBytesCount) {
    const std::uint32_t user37 = Device::kTempPatches + 36;
    const std::vector<std::uint32_t> values =
        instrument.fillRandom(device, Device::patchBaseFor(user37), 37);
    instrument.fillRandom(device, Device::patchBaseFor(user37 + 1), 38); // its neighbour
    LibraryFetch fetch(map, false);
    ASSERT_TRUE(fetch.startPatch(user37, now));
    EXPECT_EQ(fetch.selection(), user37);
    run(fetch, 1);
    ASSERT_EQ(fetch.job().state(), State::Received);
    ASSERT_TRUE(fetch.image().complete());
    for (const device::MapEntry& entry : map.entries(device::AddressSpace::Patch)) {
        ASSERT_EQ(fetch.image().valueOf(entry.index), values[entry.index]);
    }
    // Selections count the temporary patches first and then the user patches, so this one is just
    // past the last. The refused start leaves no task, though a patch had just been received.
    EXPECT_FALSE(fetch.startPatch(Device::kTempPatches + Device::kUserPatches, now))
        << "no patch there";
    EXPECT_EQ(fetch.task(), LibraryFetch::Task::None);
}

TEST_F(LibraryFetchTest, ABankAsksForEveryBlockOfEveryUserPatchWhenItHasTheRoom) {
    LibraryFetch small(map, false);
    EXPECT_FALSE(small.startBank(now)) << "the plug-in's fetch has no room for a bank";
    LibraryFetch bank(map, true);
    ASSERT_TRUE(bank.startBank(now));
    // One patch's plan is the measure: the bank must ask for as many blocks and bytes 512 times
    // over.
    const device::FetchPlan patch(map, {false, false, true});
    EXPECT_EQ(bank.requestsPerPatch(), patch.count());
    EXPECT_EQ(bank.job().requestCount(), patch.count() * Device::kUserPatches);
    EXPECT_EQ(bank.job().expected(), patch.bytes() * Device::kUserPatches);
    device::AddressBlock last{};
    // Nothing has been sent yet, so the job hands out its first request, which is block 0 of the
    // first user patch.
    ASSERT_TRUE(bank.job().nextRequest(last));
    EXPECT_EQ(last.address, patch.request(0, Device::patchBaseFor(Device::kTempPatches)).address);
}

TEST_F(LibraryFetchTest, AFetchAllocatesNothingOnceBuilt) {
    instrument.fillRandom(device, Device::patchBaseFor(20), 1);
    for (std::uint32_t slot = 0; slot < 8; ++slot) {
        instrument.nameUserPatch(device, slot, "X");
    }
    std::vector<test::Message> answers;
    for (std::uint32_t slot = 0; slot < 8; ++slot) {
        const std::uint32_t base = Device::patchBaseFor(Device::kTempPatches + slot);
        for (test::Message& m : instrument.answer(base, 12)) {
            answers.push_back(std::move(m));
        }
    }
    LibraryFetch fetch(map, false);
    protocol::OutgoingMessage request;
    // Counting begins here, after the answers and the fetch with its storage are built. From this
    // line on, sending, parsing, taking and starting a second fetch of another kind must do with
    // the memory they have. Anything added below that allocates, even in the test itself, could
    // fail the count.
    const test::AllocationCounter counter;
    ASSERT_TRUE(fetch.startNames(now));
    for (int k = 0; k < 4 && fetch.nextRequest(now, kPatience, factory, request); ++k) {
        fetch.requestSent(now);
    }
    for (const test::Message& answer : answers) {
        fetch.take(protocol::parseDataSet(answer).message, now);
    }
    fetch.update(now + kSecond, kSecond);
    ASSERT_TRUE(fetch.startPatch(20, now));
    EXPECT_EQ(counter.count(), 0U);
}

} // namespace
} // namespace halyard::engine
