/*
 * Checks in what order a queue of waiting parameter changes offers its values, and how a verdict
 * of gone, kept or stop shapes the next rounds. A case is a list of steps that run() plays on a
 * fresh queue: changes go in through add(), and a round calls offer() with a lambda that writes
 * the value down and answers from the step's letters. The collected text is compared whole, so
 * order, value, base and force are checked together. The last test uses the queue directly, as
 * stamps do not show in that text.
 */
#include "engine/WaitingQueue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halyard::engine {
namespace {

using Verdict = WaitingQueue::Verdict;

// One step of a case: a change added, or a round of offers whose verdicts are the letters of
// `verdicts` in turn (G gone, K kept, S stop; G once they run out).
struct Step {
    bool round;
    WaitingQueue::Value change;
    const char* verdicts;
};

// The base is given as a letter so that run() can print it by casting it back to char. The stamp
// is left at 0, since the text run() builds does not show it.
Step add(std::uint32_t index, std::uint32_t value, char base, bool force = false) {
    return {false, {index, value, static_cast<std::uint32_t>(base), 0, force}, ""};
}
Step round(const char* verdicts = "") {
    return {true, {}, verdicts};
}

// Runs the steps on a queue of `parameters` places (and as many sealed values) and answers what
// each round was offered, as "index:value@base" ("!" when forced), rounds joined by " | ".
std::string run(std::size_t parameters, const std::vector<Step>& steps, std::size_t limit = 512) {
    WaitingQueue queue(parameters);
    std::string offered;
    bool first = true;
    for (const Step& step : steps) {
        if (!step.round) {
            queue.add(step.change);
            continue;
        }
        // The separator goes in even when a round is offered nothing, so an empty last round shows
        // as a trailing " | ", as in "2:1@A 0:1@A 1:1@A | ".
        offered += first ? "" : " | ";
        first = false;
        std::string line;
        std::size_t turn = 0;
        queue.offer(limit, [&](const WaitingQueue::Value& value) {
            // Appended piece by piece: MinGW's g++ 12 at -O3 takes the one-expression form for
            // an overlapping copy (-Wrestrict) and fails the Windows test build.
            if (!line.empty()) {
                line += ' ';
            }
            // The value is written down before the verdict is chosen, so one answered with S still
            // shows in the round it ends.
            line += std::to_string(value.index);
            line += ':';
            line += std::to_string(value.value);
            line += '@';
            line += static_cast<char>(value.base);
            line += value.force ? "!" : "";
            // `turn` moves on only while letters are left, so the terminator is never passed. With
            // "GS" the first value goes and the second stops the round.
            const char letter = step.verdicts[turn] == '\0' ? 'G' : step.verdicts[turn++];
            return letter == 'K' ? Verdict::Kept : letter == 'S' ? Verdict::Stop : Verdict::Gone;
        });
        offered += line;
    }
    return offered;
}

// A change with the base of the waiting value merges into its place; one with another base seals
// the old value into a ring of `parameters` entries. With two entries, 1@A and 2@B fill the ring
// and 3@C holds the place, so 4@D has to follow the place, 5@D replaces it, and that is offered a
// round later.
TEST(WaitingQueueTest, OffersEveryWaitingValueOnceInTheOrderItMustLeave) {
    struct Case {
        const char* what;
        std::size_t parameters;
        std::vector<Step> steps;
        const char* offered;
    };
    const Case cases[] = {
        {"places leave in the order they began to wait",
         4,
         {add(2, 1, 'A'), add(0, 1, 'A'), add(1, 1, 'A'), round(), round()},
         "2:1@A 0:1@A 1:1@A | "},
        {"the latest value wins and keeps its place",
         4,
         {add(0, 1, 'A'), add(1, 1, 'A'), add(0, 2, 'A'), round()},
         "0:2@A 1:1@A"},
        {"a force stays with the place a later change merges into",
         4,
         {add(0, 1, 'A', true), add(0, 2, 'A'), round()},
         "0:2@A!"},
        {"a kept value is offered again, the others leave",
         4,
         {add(0, 1, 'A'), add(1, 1, 'A'), round("K"), round()},
         "0:1@A 1:1@A | 0:1@A"},
        {"a stop keeps it and everything after it",
         4,
         {add(0, 1, 'A'), add(1, 1, 'A'), add(2, 1, 'A'), round("GS"), round()},
         "0:1@A 1:1@A | 1:1@A 2:1@A"},
        {"another base seals the waiting value, which leaves before every place",
         4,
         {add(0, 1, 'A'), add(1, 1, 'A'), add(1, 2, 'B'), round()},
         "1:1@A 0:1@A 1:2@B"},
        {"a sealed value keeps its force, the place takes the new change's",
         4,
         {add(0, 1, 'A', true), add(0, 2, 'B'), add(1, 1, 'A'), add(1, 2, 'B', true), round()},
         "0:1@A! 1:1@A 0:2@B 1:2@B!"},
        {"sealed values leave oldest first, also when a stop parts them",
         4,
         {add(0, 1, 'A'), add(1, 1, 'A'), add(2, 1, 'A'), add(2, 2, 'B'), add(0, 2, 'B'),
          add(1, 2, 'B'), round("GS"), round()},
         "2:1@A 0:1@A | 0:1@A 1:1@A 0:2@B 1:2@B 2:2@B"},
        {"a place waits while a value sealed out of it waits",
         4,
         {add(0, 1, 'A'), add(1, 1, 'A'), add(1, 2, 'B'), round("K"), round()},
         "1:1@A 0:1@A | 1:1@A 1:2@B"},
        {"back at the first base: the sealed value still leaves before the place",
         4,
         {add(0, 1, 'A'), add(0, 2, 'B'), add(0, 3, 'A'), round("K"), round()},
         "0:1@A 0:2@B | 0:1@A 0:3@A"},
        {"a full ring: the change follows the place, the latest for its base",
         2,
         {add(0, 1, 'A'), add(0, 2, 'B'), add(0, 3, 'C'), add(0, 4, 'D'), add(0, 5, 'D'), round(),
          round(), round()},
         "0:1@A 0:2@B 0:3@C | 0:5@D | "},
        {"a full ring: a follow-up keeps its value when its place's value changes",
         2,
         {add(0, 1, 'A'), add(0, 2, 'B'), add(0, 3, 'C'), add(0, 4, 'D'), add(0, 9, 'C'), round(),
          round()},
         "0:1@A 0:2@B 0:9@C | 0:4@D"},
        {"a full ring: a follow-up moves up before a newer change once there is room",
         2,
         {add(0, 1, 'A'), add(0, 2, 'B'), add(0, 3, 'C'), add(0, 4, 'D'), round("GS"),
          add(0, 6, 'E'), round(), round()},
         "0:1@A 0:2@B | 0:2@B 0:3@C 0:4@D | 0:6@E"},
        {"a full ring: a follow-up keeps its force",
         2,
         {add(1, 1, 'A'), add(1, 2, 'B'), add(1, 3, 'C'), add(1, 4, 'D', true), add(1, 5, 'D'),
          round(), round()},
         "1:1@A 1:2@B 1:3@C | 1:5@D!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.parameters, c.steps), c.offered);
    }
}

// The limit of 2 counts sealed values and places separately: the first round looks at two of the
// three values sealed at A and two of the three places at B. A shared limit would end that round
// after 1:1@A.
TEST(WaitingQueueTest, ALimitLooksAtSoManyOfEachListPerRound) {
    EXPECT_EQ(run(4,
                  {add(0, 1, 'A'), add(1, 1, 'A'), add(2, 1, 'A'), add(0, 2, 'B'), add(1, 2, 'B'),
                   add(2, 2, 'B'), round(), round()},
                  2),
              "0:1@A 1:1@A 0:2@B 1:2@B | 2:1@A 2:2@B");
}

TEST(WaitingQueueTest, CountsWhatWaitsAndKnowsWhichParametersHoldAPlace) {
    WaitingQueue queue(3);
    EXPECT_TRUE(queue.empty());
    queue.add({1, 5, 'A', 7, false});
    queue.add({1, 6, 'B', 8, false});
    EXPECT_TRUE(queue.holds(1));
    EXPECT_FALSE(queue.holds(0));
    // Both values belong to parameter 1: 5 is sealed at A and 6 has the place at B. The sealed one
    // leaves first, so its stamp 7 comes before 8.
    EXPECT_EQ(queue.count(), 2U);
    std::vector<std::uint32_t> stamps;
    queue.offer(512, [&](const WaitingQueue::Value& value) {
        stamps.push_back(value.stamp);
        return Verdict::Gone;
    });
    EXPECT_EQ(stamps, (std::vector<std::uint32_t>{7, 8})) << "each value keeps its stamp";
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.holds(1));
}

} // namespace
} // namespace halyard::engine
