/*
 * Checks how a FetchJob counts the data sets that answer its requests, paces the requests and
 * decides that a fetch has ended. A job is started with a list of address blocks, is told of each
 * request as it leaves and of each data set as it arrives, and turns both into a state when it is
 * updated. Times are passed in by the caller, so the tests place every event to the tick. Some
 * tests feed a few blocks by hand; the fixture runs a whole fetch plan against a virtual
 * instrument and keeps its own record of the answered bytes to compare with.
 */
#include "engine/FetchJob.h"

#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/FetchPlan.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "support/VirtualInstrument.h"
#include "unit/AllocationCounter.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

namespace halyard::engine {
namespace {

using device::addr;
using device::AddressBlock;
using State = FetchJob::State;

constexpr std::int64_t kSecond = 1'000'000; // ticks of the manual clock
constexpr std::int64_t kStep = 10'000;      // 10 ms between the steps of a fetch

TEST(FetchJobTest, CountsOnlyWhatExtendsTheReceivedPrefixOfASentRequest) {
    // 10 bytes from 01 00 00 7C (carrying into 01 00 01 00), 4 from 02 00 00 00, 6 from
    // 03 00 00 00.
    const AddressBlock requests[] = {
        {addr(0x01, 0, 0, 0x7C), 10}, {addr(0x02, 0, 0, 0), 4}, {addr(0x03, 0, 0, 0), 6}};
    FetchJob job(3);
    ASSERT_TRUE(job.start(requests, 0));
    // Each address byte carries seven bits, so the first block runs from 7C to 7F and goes on at
    // 01 00 for six more bytes. The sizes add up to 10 + 4 + 6 = 20.
    EXPECT_EQ(job.expected(), 20U);
    job.requestSent(0);
    job.requestSent(0); // the third request has not left
    struct Step {
        const char* what;
        std::uint32_t address;
        std::size_t count;
        std::uint32_t fresh;
    };
    // The job keeps one received prefix per block, and the steps build on each other. In the first
    // block the prefix grows from 0 to 2, 6, 7 and 10 bytes. The last of these data sets covers
    // offsets 6 to 13: offset 6 is already counted and 10 to 13 lie past the block, which leaves 3
    // fresh bytes.
    const Step steps[] = {
        {"an edit inside the part not yet answered", addr(0x01, 0, 1, 0x03), 1, 0},
        {"before the first block, reaching into it", addr(0x01, 0, 0, 0x7A), 4, 2},
        {"across the carry", addr(0x01, 0, 0, 0x7E), 4, 4},
        {"the same again", addr(0x01, 0, 0, 0x7E), 4, 0},
        {"a repeat ending inside the prefix", addr(0x01, 0, 0, 0x7C), 5, 0},
        {"between the blocks", addr(0x01, 0, 0x10, 0), 20, 0},
        {"an edit at the end of the prefix counts its byte", addr(0x01, 0, 1, 0x02), 1, 1},
        {"the answer then counts only what lies beyond", addr(0x01, 0, 1, 0x02), 8, 3},
        {"a request that has not left", addr(0x03, 0, 0, 0), 6, 0},
        {"the second block", addr(0x02, 0, 0, 0), 4, 4},
    };
    std::uint32_t received = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(job.arrived(s.address, s.count, 0), s.fresh);
        received += s.fresh;
        EXPECT_EQ(job.received(), received);
        // After the last step 14 of the 20 bytes are in and both sent requests are complete, but
        // the unsent third request keeps the job receiving.
        EXPECT_EQ(job.update(0, kSecond), State::Receiving);
    }
    // The same six bytes that counted nothing before count in full once their request has left.
    job.requestSent(0);
    EXPECT_EQ(job.arrived(addr(0x03, 0, 0, 0), 6, 0), 6U);
    EXPECT_EQ(job.update(0, kSecond), State::Received);
    EXPECT_EQ(job.percent(), 100U);
    EXPECT_EQ(job.arrived(addr(0x03, 0, 0, 0), 6, 0), 0U) << "nothing counts once it ended";
}

// How the instrument answers in a case of the table below.
enum class Pattern : std::uint8_t {
    Complete,
    Repeated,   // every packet twice, and before each answer another patch's data set
    PanelEdits, // before each answer, an edit inside the part of the block not yet answered
    OneBlockUnanswered,
    Silent,
};

// A message on its way to the job, and whether it is the instrument's answer to a request.
struct Arrival {
    test::Message bytes;
    bool answer;
};

// The job and the clock live through all the cases of one test: start() must clear what the last
// case left, and the time only moves forward. An ASSERT that fails in fetch() returns from fetch()
// alone; the calling test goes on.
class FetchJobAnswersTest : public ::testing::Test {
protected:
    // The instrument holds values everywhere the plan asks for; the job fetches it all with the
    // patch at temp:1, one request and one arriving message per 10 ms step. After every step:
    // the job never counts more requested bytes than real answers brought, and says Received
    // exactly when they brought all.
    void fetch(Pattern pattern, std::size_t packet, std::size_t unanswered = 0) {
        test::VirtualInstrument instrument(packet);
        instrument.fillRandom(device_, temp1_, 77);
        const std::vector<AddressBlock> blocks = plan_.requests(temp1_);
        // The expected bytes as plain numbers. linear7 removes the gaps that seven-bit address
        // bytes leave, so the bytes of a block are consecutive also across a carry. A set counts a
        // byte once however often it arrives.
        std::set<std::uint32_t> requested;
        for (const AddressBlock& block : blocks) {
            for (std::uint32_t k = 0; k < device::linear7(block.size); ++k) {
                requested.insert(device::linear7(block.address) + k);
            }
        }
        std::set<std::uint32_t> answered;
        std::deque<Arrival> arriving;
        ASSERT_TRUE(job_.start(plan_, temp1_, clock_.now()));
        // The step limit ends the loop for a job that would never finish. A fetch that falls
        // silent needs 100 steps of 10 ms to be given up.
        for (int step = 0; step < 100'000 && job_.running(); ++step) {
            AddressBlock next{};
            if (job_.nextRequest(next)) {
                protocol::OutgoingMessage request;
                ASSERT_TRUE(job_.writeNextRequest(factory_, request));
                // Read before requestSent() raises it, the count of sent requests is the index of
                // the one leaving now.
                const std::size_t at = job_.requestsSent();
                job_.requestSent(clock_.now());
                const std::vector<test::Message> answers = instrument.receive(request.bytes());
                shape(pattern, at == unanswered, next, answers, instrument, arriving);
            }
            // One message per step, while a request may bring several: the queue grows behind the
            // requests, so answers go on arriving after the last request has left.
            if (!arriving.empty()) {
                const Arrival arrival = arriving.front();
                arriving.pop_front();
                const protocol::DataSetParse parsed = protocol::parseDataSet(arrival.bytes);
                ASSERT_EQ(parsed.status, protocol::ParseStatus::Ok);
                job_.arrived(parsed.message.address, parsed.message.data.size(), clock_.now());
                const std::uint32_t first = device::linear7(parsed.message.address);
                // Data sets that are no answers are given to the job like the others but left out
                // of this record. If the job counted one of them, its total could exceed the
                // record and fail the check below.
                for (std::uint32_t k = 0; arrival.answer && k < parsed.message.data.size(); ++k) {
                    if (requested.contains(first + k)) {
                        answered.insert(first + k);
                    }
                }
            }
            // The update comes after the arrival of the same step, so the step that brings the
            // last missing byte must already report Received.
            const State state = job_.update(clock_.now(), kSecond);
            ASSERT_LE(job_.received(), answered.size()) << "step " << step;
            ASSERT_EQ(state == State::Received, answered.size() == requested.size())
                << "step " << step;
            clock_.advance(kStep);
        }
        EXPECT_EQ(job_.expected(), requested.size());
    }

    // Turns the instrument's answers to one request into what arrives.
    void shape(Pattern pattern, bool isUnanswered, const AddressBlock& block,
               const std::vector<test::Message>& answers, const test::VirtualInstrument& instrument,
               std::deque<Arrival>& arriving) const {
        if (pattern == Pattern::Silent ||
            (pattern == Pattern::OneBlockUnanswered && isUnanswered)) {
            return;
        }
        if (pattern == Pattern::Repeated) {
            // The same block of another patch, which nobody asked for.
            const std::uint32_t elsewhere =
                temp2_ + (block.address >= temp1_ ? block.address - temp1_ : 0);
            arriving.push_back({test::dataSet(elsewhere, std::vector<std::uint8_t>{0x01}), false});
        }
        // With more than two bytes the middle has a byte on either side. The edit is queued ahead
        // of the answer, when the block's prefix is still empty, so it lies beyond the prefix and
        // must not count. It carries the value the instrument already holds there.
        if (pattern == Pattern::PanelEdits && device::linear7(block.size) > 2) {
            const std::uint32_t middle =
                device::advance7(block.address, device::linear7(block.size) / 2);
            arriving.push_back(
                {test::dataSet(middle, std::vector<std::uint8_t>{*instrument.byteAt(middle)}),
                 false});
        }
        for (const test::Message& answer : answers) {
            arriving.push_back({answer, true});
            if (pattern == Pattern::Repeated) {
                arriving.push_back({answer, true});
            }
        }
    }

    // The order of these members matters, as they are built from top to bottom: the map reads the
    // device, the plan reads the map, and the job takes its room from the plan's count.
    platform::ManualClock clock_{kSecond};
    device::RolandVSynthXT device_{clock_};
    device::AddressMap map_{device_};
    device::FetchPlan plan_{map_, device::kFetchAll};
    protocol::RolandFactory factory_;
    const std::uint32_t temp1_ = device::RolandVSynthXT::patchBaseFor(0);
    const std::uint32_t temp2_ = device::RolandVSynthXT::patchBaseFor(1);
    FetchJob job_{plan_.count()};
};

TEST_F(FetchJobAnswersTest, EndsAsTheAnswersWarrant) {
    // The share fetched without the plan's second block.
    const std::uint32_t missing = device::linear7(plan_.requests(temp1_)[1].size);
    // Rounded down like the job's own percentage. The 64-bit product keeps the multiplication by
    // 100 from overflowing.
    const auto partShare =
        static_cast<std::uint32_t>(std::uint64_t{plan_.bytes() - missing} * 100 / plan_.bytes());
    struct Case {
        const char* what;
        Pattern pattern;
        std::size_t packet;
        State state;
        std::uint32_t percent;
    };
    const Case cases[] = {
        {"complete, packets of 256", Pattern::Complete, 256, State::Received, 100},
        {"cut into packets of 7", Pattern::Complete, 7, State::Received, 100},
        {"repeats and another patch's data among the answers", Pattern::Repeated, 64,
         State::Received, 100},
        {"panel edits inside the blocks not yet answered", Pattern::PanelEdits, 256,
         State::Received, 100},
        {"the second block never answered", Pattern::OneBlockUnanswered, 256, State::Incomplete,
         partShare},
        {"nothing answered", Pattern::Silent, 256, State::NoAnswer, 0},
    };
    // At 0 or 100 the case with a missing block could not be told from a silent or a complete
    // fetch.
    ASSERT_GT(partShare, 0U);
    ASSERT_LT(partShare, 100U);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fetch(c.pattern, c.packet, 1);
        EXPECT_EQ(job_.state(), c.state);
        EXPECT_EQ(job_.percent(), c.percent);
        // This holds for the silent case too: fetch() sends without asking due(), so missing
        // answers hold no request back.
        EXPECT_EQ(job_.requestsSent(), plan_.count());
    }
}

TEST(FetchJobSilenceTest, GivesUpASilenceAfterTheLastRequestOrCountedAnswer) {
    const AddressBlock requests[] = {{addr(0x02, 0, 0, 0), 10}, {addr(0x02, 0, 1, 0), 10}};
    struct Event {
        std::int64_t at;
        const char* kind; // "request", "answer" (5 bytes of the first block), "repeat", "stray"
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        // The job ends one second after the last request or counted answer, to the tick. With
        // requests at 0 and 500,000 it still runs at 1,499,999 and has ended at 1,500,000. The end
        // is Incomplete if any byte was counted, otherwise NoAnswer.
        std::int64_t lastStillRunning; // the latest time the job still runs
        State end;
    };
    const std::int64_t s = kSecond;
    const Case cases[] = {
        {"nothing answered", {{0, "request"}, {s / 2, "request"}}, s / 2 + s - 1, State::NoAnswer},
        {"answers half a second apart keep it going",
         {{0, "request"}, {0, "request"}, {s / 2, "answer"}, {s, "answer"}},
         2 * s - 1,
         State::Incomplete},
        {"an answer 999 ms after the last request still counts",
         {{0, "request"}, {0, "request"}, {s - 1, "answer"}},
         2 * s - 2,
         State::Incomplete},
        {"a repeat is no answer",
         {{0, "request"}, {0, "request"}, {s / 2, "answer"}, {s, "repeat"}},
         s + s / 2 - 1,
         State::Incomplete},
        {"neither is data nobody asked for",
         {{0, "request"}, {0, "request"}, {s / 2, "stray"}},
         s - 1,
         State::NoAnswer},
        {"a request still to send holds the end back",
         {{0, "request"}, {5 * s, "request"}},
         6 * s - 1,
         State::NoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FetchJob job(2);
        ASSERT_TRUE(job.start(requests, 0));
        // Only bytes that extend the prefix count, so each answer has to begin where the one
        // before ended: at 0, then at 5. The 10-byte block has room for two.
        std::uint32_t answerStart = 0;
        for (const Event& e : c.events) {
            // Updating at the event's own time first proves that the silence before it has not
            // ended the job. In the last case this covers five seconds without an answer while a
            // request is unsent.
            ASSERT_EQ(job.update(e.at, s), State::Receiving) << e.at;
            const std::string_view kind = e.kind;
            if (kind == "request") {
                job.requestSent(e.at);
            } else if (kind == "answer") {
                EXPECT_EQ(job.arrived(device::advance7(requests[0].address, answerStart), 5, e.at),
                          5U);
                answerStart += 5;
            } else if (kind == "repeat") {
                EXPECT_EQ(job.arrived(requests[0].address, 5, e.at), 0U);
            } else {
                EXPECT_EQ(job.arrived(addr(0x03, 0, 0, 0), 5, e.at), 0U);
            }
        }
        // The two updates are one tick apart and pin the limit from both sides.
        EXPECT_EQ(job.update(c.lastStillRunning, s), State::Receiving);
        EXPECT_EQ(job.update(c.lastStillRunning + 1, s), c.end);
    }
}

TEST(FetchJobTest, ANewRequestIsDueWhileFewWaitOrAnAnswerIsOverdue) {
    // Four requests of 4 bytes, at most two waiting for their answers.
    const AddressBlock requests[] = {{addr(0x01, 0, 0, 0), 4},
                                     {addr(0x02, 0, 0, 0), 4},
                                     {addr(0x03, 0, 0, 0), 4},
                                     {addr(0x04, 0, 0, 0), 4}};
    // A quarter of a second. A request that has waited this long no longer counts among those
    // waiting.
    constexpr std::int64_t kPatience = 250'000;
    FetchJob job(4);
    ASSERT_TRUE(job.start(requests, 0));
    EXPECT_TRUE(job.due(0, 2, kPatience));
    job.requestSent(0);
    EXPECT_TRUE(job.due(0, 2, kPatience)) << "one waits";
    job.requestSent(kStep);
    EXPECT_FALSE(job.due(kStep, 2, kPatience)) << "two wait";
    EXPECT_EQ(job.arrived(addr(0x01, 0, 0, 0), 3, 2 * kStep), 3U);
    EXPECT_FALSE(job.due(2 * kStep, 2, kPatience)) << "part of an answer answers nothing yet";
    EXPECT_EQ(job.requestsAnswered(), 0U);
    EXPECT_EQ(job.arrived(addr(0x01, 0, 0, 3), 1, 3 * kStep), 1U);
    EXPECT_EQ(job.requestsAnswered(), 1U);
    EXPECT_TRUE(job.due(3 * kStep, 2, kPatience)) << "the first is answered";

    // The second's answer never comes: it holds the next request back for its patience only.
    job.requestSent(3 * kStep);
    // The second request left at 10,000, so its patience ends at 260,000. The third, sent at
    // 30,000, still waits then, which leaves one waiting and makes a new request due.
    EXPECT_FALSE(job.due(kStep + kPatience - 1, 2, kPatience));
    EXPECT_TRUE(job.due(kStep + kPatience, 2, kPatience));
    job.requestSent(kStep + kPatience);
    EXPECT_FALSE(job.due(kStep + kPatience, 2, kPatience)) << "the third and fourth wait";
    EXPECT_EQ(job.arrived(addr(0x03, 0, 0, 0), 4, kStep + kPatience), 4U);
    // All four requests have left by now, so due() speaks only of the answers still waited for.
    // Whether a request remains is for nextRequest() to tell.
    EXPECT_TRUE(job.due(kStep + kPatience, 2, kPatience)) << "the lost one counts no more";
    EXPECT_EQ(job.arrived(addr(0x01, 0, 0, 0), 4, 4 * kStep), 0U);
    // The two are the first and the third; the second was given up and the fourth has not been
    // answered.
    EXPECT_EQ(job.requestsAnswered(), 2U) << "a repeat answers nothing more";
    job.stop();
    EXPECT_EQ(job.requestsAnswered(), 0U);
}

TEST(FetchJobTest, StartsAgainFromNothingAndRefusesWhatItCannotHold) {
    const AddressBlock requests[] = {{addr(0x02, 0, 0, 0), 4}, {addr(0x02, 0, 1, 0), 4}};
    FetchJob job(2);
    ASSERT_TRUE(job.start(requests, 0));
    job.requestSent(0);
    EXPECT_EQ(job.arrived(requests[0].address, 4, 1), 4U);
    EXPECT_EQ(job.percent(), 50U);

    // Starting a job that is still running drops its progress: the 4 bytes counted so far are
    // gone, and the first request is the next to leave again.
    ASSERT_TRUE(job.start(requests, 2));
    EXPECT_EQ(job.received(), 0U);
    EXPECT_EQ(job.requestsSent(), 0U);
    EXPECT_EQ(job.percent(), 0U);
    EXPECT_EQ(job.arrived(requests[0].address, 4, 3), 0U) << "its requests have not left again";
    AddressBlock next{};
    ASSERT_TRUE(job.nextRequest(next));
    EXPECT_EQ(next.address, requests[0].address);

    const AddressBlock three[] = {requests[0], requests[1], {addr(0x02, 0, 2, 0), 4}};
    const AddressBlock empty[] = {{addr(0x02, 0, 0, 0), 0}};
    struct Case {
        const char* what;
        std::span<const AddressBlock> list;
    };
    for (const Case& c : {Case{"more requests than its room", three}, Case{"no request", {}},
                          Case{"requests of no byte", empty}}) {
        SCOPED_TRACE(c.what);
        // The job is still running when the first of these lists is refused. A refused start does
        // not leave the earlier fetch going: the job is off, has no next request, and no silence
        // turns it into NoAnswer.
        EXPECT_FALSE(job.start(c.list, 4));
        EXPECT_EQ(job.state(), State::Off);
        EXPECT_FALSE(job.nextRequest(next));
        EXPECT_EQ(job.update(10 * kSecond, kSecond), State::Off);
    }
}

TEST(FetchJobTest, PercentIsOneTo99WhileSomeButNotAllCame) {
    // Sizes are written in seven-bit bytes like addresses, so 508 has to pass through advance7: 3
    // * 128 + 124 becomes 03 7C.
    const AddressBlock request[] = {{addr(0x02, 0, 0, 0), device::advance7(0, 508)}};
    FetchJob job(1);
    ASSERT_TRUE(job.start(request, 0));
    job.requestSent(0);
    struct Step {
        const char* what;
        std::uint32_t total; // bytes received after the step
        std::uint32_t percent;
    };
    // The share is rounded down but is at least 1 once a byte came: 1 of 508 is 0.2 % and shows 1,
    // 6 are 1.18 % and show 1, and 507 are 99.8 % and show 99. Only the full count gives 100.
    const Step steps[] = {
        {"nothing yet", 0, 0},    {"one byte: below 1 %", 1, 1},
        {"five bytes", 5, 1},     {"six bytes", 6, 1},
        {"half", 254, 50},        {"all but one", 507, 99},
        {"every byte", 508, 100},
    };
    std::uint32_t total = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Each step sends just the bytes missing to its total, starting at the end of the prefix.
        // The first step sends none, which must count nothing.
        job.arrived(device::advance7(request[0].address, total), s.total - total, 0);
        total = s.total;
        EXPECT_EQ(job.received(), total);
        EXPECT_EQ(job.percent(), s.percent);
    }
}

TEST(FetchJobTest, AllocatesNothingOnceBuilt) {
    const platform::ManualClock clock;
    const device::RolandVSynthXT device(clock);
    const device::AddressMap map(device);
    const device::FetchPlan plan(map, device::kFetchAll);
    const protocol::RolandFactory factory;
    FetchJob job(plan.count());
    protocol::OutgoingMessage request;
    // Created after the job, the plan and the message, so the room they take while being built is
    // not counted. Whatever start, the requests, an arrival and an update allocate would be.
    const test::AllocationCounter counter;
    ASSERT_TRUE(job.start(plan, device::RolandVSynthXT::patchBaseFor(3), 0));
    // writeNextRequest does not move on by itself: without requestSent() it would write the same
    // request forever. It returns false once no request is left.
    while (job.writeNextRequest(factory, request)) {
        job.requestSent(0);
    }
    job.arrived(plan.request(0, 0).address, 4, 0);
    job.update(0, kSecond);
    EXPECT_EQ(counter.count(), 0U);
}

} // namespace
} // namespace halyard::engine
