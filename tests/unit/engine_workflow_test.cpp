/*
 * Drives the editor's session against an engine and the rig's instrument, and checks undo, redo,
 * compare, randomize and init from three sides: the stored values, the gestures the host hears and
 * the values the instrument holds. A test usually takes a snapshot with values(), makes edits,
 * drains the rig so that the messages arrive, and compares snapshots with differences(). The
 * changed indices then go to expectOneGesture() and expectSounding(). Recorded gestures pile up,
 * so they are cleared just before the action under test. The two EditHistory tests work on the
 * history alone, without a rig.
 */
#include "device/Address.h"
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "editor/ValueText.h"
#include "engine/EditHistory.h"
#include "unit/LibraryRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace halyard::test {
namespace {

using Device = device::RolandVSynthXT;

constexpr std::uint32_t kSlot37 = 36;

std::string text(std::string_view view) {
    return std::string(view);
}

// The engine with the editor's session on USB, so that what is sent reaches the instrument
// within a few blocks.
class WorkflowRig : public LibraryRig {
public:
    explicit WorkflowRig(const std::string& name) : LibraryRig(name) {
        set("Int: MIDI Link", 1.0F);
        drain();
    }

    // An edit as the editor makes one: a gesture over `index` that passes through `values`.
    void drag(std::size_t at, const std::vector<std::uint32_t>& values) {
        // `values` are stored integers, while the session takes normalized ones. What lies between
        // begin and end becomes one step, so {3, 10, 40} is undone in one go from 40 to the value
        // before the 3. An empty list gives a press and a release alone.
        session.beginEdit(at);
        for (const std::uint32_t v : values) {
            session.performEdit(at, engine.device().bits(at).normalizedOf(v));
        }
        session.endEdit(at);
    }
    void drag(std::string_view name, const std::vector<std::uint32_t>& values) {
        drag(index(name), values);
    }
    // Every parameter's integer, by index.
    [[nodiscard]] std::vector<std::uint32_t> values() const {
        std::vector<std::uint32_t> all(engine.parameterCount(), 0);
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = engine.device().bits(i).intValue();
        }
        return all;
    }
    // The instrument's copy of each index in `changed` (patch parameters at Temp (Part 1)).
    [[nodiscard]] std::uint32_t sounding(std::size_t at) const {
        // An address the instrument has no value for reads as 4294967295, so a comparison with an
        // ordinary value fails and no empty optional is dereferenced.
        return instrument.valueOf(engine.device(), at, Device::kFirstTempPatch).value_or(~0U);
    }
};

// The indices whose values differ.
std::vector<std::size_t> differences(const std::vector<std::uint32_t>& a,
                                     const std::vector<std::uint32_t>& b) {
    std::vector<std::size_t> out;
    // The length of `a` rules, so both snapshots must come from the same parameter list. The
    // indices come out in ascending order.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            out.push_back(i);
        }
    }
    return out;
}

// The host heard one whole gesture per parameter of `changed` (begin, value, end, one after
// another), each value the parameter's stored one, and nothing else.
void expectOneGesture(const WorkflowRig& rig, const std::vector<std::size_t>& changed) {
    const auto& order = rig.gestures.order;
    // A failed assertion here ends this helper and not the test that called it. It has to come
    // before the loop, which reads three entries per parameter: with two changed parameters,
    // entries 0 to 2 are one gesture and 3 to 5 the other.
    ASSERT_EQ(order.size(), 3 * changed.size());
    std::set<std::size_t> heard;
    for (std::size_t g = 0; g < changed.size(); ++g) {
        const std::size_t at = order[3 * g].second;
        EXPECT_EQ(order[3 * g], std::make_pair('b', at));
        EXPECT_EQ(order[3 * g + 1], std::make_pair('v', at));
        EXPECT_EQ(order[3 * g + 2], std::make_pair('e', at));
        heard.insert(at);
    }
    // Compared as sets, so the order of the parameters is free. With the count checked above, this
    // also catches a parameter heard twice in place of another.
    EXPECT_EQ(heard, std::set<std::size_t>(changed.begin(), changed.end()));
    for (const std::size_t at : changed) {
        EXPECT_EQ(rig.gestures.of.at(at).last, rig.engine.hostValue(at)) << at;
    }
}

// The instrument holds `values` for every patch parameter of `changed`.
void expectSounding(WorkflowRig& rig, const std::vector<std::size_t>& changed,
                    const std::vector<std::uint32_t>& values) {
    rig.drain();
    for (const std::size_t at : changed) {
        if (at >= device::kFirstPatchParameter && at < device::kFirstAppendedControl) {
            ASSERT_EQ(rig.sounding(at), values[at]) << rig.engine.device().parameter(at).name();
        }
    }
}

std::uint32_t userBase(std::uint32_t slot) {
    // User slots follow the temporary patches in the numbering patchBaseFor() takes, so slot 36 is
    // patch kTempPatches + 36.
    return Device::patchBaseFor(Device::kTempPatches + slot);
}

const device::LayoutBlock& zoneBlock(const WorkflowRig& rig, device::BlockKind kind, int zone) {
    // The lookup is dereferenced without a test, so the kind and zone must name a block of the
    // layout. The reference points into the rig's engine and must not outlive it.
    return *rig.engine.device().layout().block(kind, zone);
}

TEST(EditHistoryTest, AStepKeepsWhatMovedAndANewStepEndsTheRedo) {
    engine::EditHistory history(10);
    history.record(3, 5, 6);
    history.record(3, 6, 9); // the same parameter again keeps its first before
    history.record(4, 1, 1); // ended where it began
    // The step now holds one change: parameter 3 went from 5 to 6 to 9 and keeps 5 and 9, while
    // parameter 4 ended at its start and drops out.
    ASSERT_TRUE(history.commit());
    history.record(4, 2, 2);
    EXPECT_FALSE(history.commit()) << "a step of nothing is not kept";
    history.record(99, 1, 2); // outside the list
    EXPECT_FALSE(history.commit());

    const engine::Step step = history.takeUndo();
    ASSERT_EQ(step.size(), 1U);
    EXPECT_EQ(step[0].index, 3U);
    EXPECT_EQ(step[0].before, 5U);
    EXPECT_EQ(step[0].after, 9U);
    history.pushRedo(step);
    EXPECT_TRUE(history.canRedo());
    history.record(5, 0, 1);
    ASSERT_TRUE(history.commit());
    EXPECT_FALSE(history.canRedo()) << "a new step drops what could be redone";
}

TEST(EditHistoryTest, TheOldestStepsGoBeyondTheBound) {
    engine::EditHistory history(2);
    const std::size_t made = engine::EditHistory::kSteps + 20;
    for (std::uint32_t k = 0; k < made; ++k) {
        // Step k goes from k to k + 1, so a step's `before` tells its number: the newest has made
        // - 1 and, with 20 steps too many, the oldest kept has 20.
        history.record(1, k, k + 1);
        ASSERT_TRUE(history.commit());
    }
    EXPECT_EQ(history.undoCount(), engine::EditHistory::kSteps);
    EXPECT_EQ(history.takeUndo()[0].before, made - 1) << "the newest is kept";
    engine::Step oldest;
    while (history.canUndo()) {
        oldest = history.takeUndo();
    }
    EXPECT_EQ(oldest[0].before, 20U) << "the first twenty went";
}

// Each kind of step the editor makes, undone and redone: the values, what the host hears and
// what the instrument gets.
TEST(WorkflowTest, EveryKindOfStepIsUndoneAndRedone) {
    struct Case {
        const char* what;
        // Runs on a fresh rig and must leave at least one step whose undo changes a value. An
        // assertion that fails in one of these lambdas ends the lambda only; the checks below
        // still run.
        std::function<void(WorkflowRig&)> act;
    };
    const std::vector<Case> cases = {
        {"a drag from press to release",
         [](WorkflowRig& rig) {
             rig.drag("PchCom: Matrix Control 4 Dest 2", {3, 10, 40});
         }},
        {"a wheel step",
         [](WorkflowRig& rig) {
             const std::size_t at = rig.index("PchOsc Z[3]: Structure Type");
             rig.drag(at, {rig.engine.device().bits(at).intValue() + 1});
         }},
        {"a typed value",
         [](WorkflowRig& rig) {
             const std::size_t at = rig.index("PchCom: Matrix Control 4 Sens 1");
             float typed = 0.0F;
             ASSERT_TRUE(rig.session.parseValue(at, "+12", typed));
             rig.session.beginEdit(at);
             rig.session.performEdit(at, typed);
             rig.session.endEdit(at);
         }},
        {"the name typed",
         [](WorkflowRig& rig) {
             const std::size_t first = rig.index("PchCom: Patch Name 1");
             // Four characters are four gestures; the outer step joins them, so that one undo
             // takes back the whole name.
             rig.session.beginStep();
             for (std::size_t k = 0; k < 4; ++k) {
                 rig.drag(first + k, {static_cast<std::uint32_t>("GLAS"[k])});
             }
             rig.session.endStep();
         }},
        {"a patch loaded",
         [](WorkflowRig& rig) {
             // The slot is filled in the instrument first, so that the load brings in values that
             // differ from the present ones. runLibrary() then carries the load through.
             rig.instrument.fillRandom(rig.engine.device(), userBase(kSlot37), 37);
             rig.library.load(kSlot37);
             rig.runLibrary();
         }},
        {"a patch file opened",
         [](WorkflowRig& rig) {
             // A file saved of a patch automation made, opened after automation went back.
             const std::vector<std::string> names = {"PchCom: Matrix Control 4 Dest 2",
                                                     "PchOsc Z[3]: Mod Type",
                                                     "PchCom: Patch Name 2"};
             std::vector<float> was;
             for (const std::string& name : names) {
                 was.push_back(rig.engine.hostValue(rig.index(name)));
                 rig.set(name, 0.75F);
             }
             // The file holds the three values at 0.75. They are put back before it is opened, so
             // that opening has something to change and is the one step made: automation records
             // none.
             rig.library.save();
             for (std::size_t k = 0; k < names.size(); ++k) {
                 rig.set(names[k], was[k]);
             }
             rig.library.show();
             ASSERT_EQ(rig.library.fileCount(), 1U);
             rig.library.open(0);
         }},
        {"a randomize",
         [](WorkflowRig& rig) {
             rig.session.setSeed(7);
             rig.session.randomize(&zoneBlock(rig, device::BlockKind::Oscillator, 2), 50);
         }},
        {"an init",
         [](WorkflowRig& rig) {
             rig.session.setSeed(8);
             // Moves the envelope away from its defaults, or the init after it could find nothing
             // to change. This makes two steps, of which the init is the last.
             rig.session.randomize(nullptr, 100);
             rig.session.init(&zoneBlock(rig, device::BlockKind::Envelope, 5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkflowRig rig("undo");
        c.act(rig);
        rig.drain();
        // Only the last step is looked at; a case may make others first.
        const std::vector<std::uint32_t> after = rig.values();
        ASSERT_TRUE(rig.session.canUndo());
        // takeUndo() changes the history it is called on, so the step is read from a copy and the
        // session still has it to undo.
        const engine::Step last = [&rig] {
            engine::EditHistory copy = rig.session.history();
            return copy.takeUndo();
        }();
        // Rebuilds the values before the step from those after it: a change from 10 to 40 puts 10
        // back at its index, and other indices stay as they are.
        std::vector<std::uint32_t> before = after;
        for (const engine::Change& change : last) {
            before[change.index] = change.before;
        }
        const std::vector<std::size_t> changed = differences(before, after);
        ASSERT_FALSE(changed.empty());

        rig.gestures.clear();
        rig.session.undo();
        EXPECT_EQ(rig.values(), before);
        expectOneGesture(rig, changed);
        expectSounding(rig, changed, before);
        EXPECT_TRUE(rig.session.canRedo());
        // An empty note means the step was undone whole; a partial undo says how much it left.
        EXPECT_EQ(text(rig.session.note()), "");

        rig.gestures.clear();
        rig.session.redo();
        EXPECT_EQ(rig.values(), after);
        expectOneGesture(rig, changed);
        expectSounding(rig, changed, after);
        EXPECT_FALSE(rig.session.canRedo());
    }
}

TEST(WorkflowTest, HostAutomationTheInstrumentAndThePluginsControlsMakeNoStep) {
    WorkflowRig rig("nostep");
    rig.set("PchCom: Matrix Control 4 Dest 2", 0.5F);      // automation
    rig.session.beginEdit(rig.index("Int: Patch Select")); // the plug-in's own control
    rig.session.performEdit(rig.index("Int: Patch Select"), 0.5F);
    rig.session.endEdit(rig.index("Int: Patch Select"));
    rig.drag("PchCom: Matrix Control 4 Sens 1", {}); // a click that changed nothing
    rig.drain();
    EXPECT_FALSE(rig.session.canUndo());
}

// A step is undone as far as its values still stand: what the host or the instrument changed
// since keeps its newer value.
TEST(WorkflowTest, UndoLeavesAloneWhatChangedSince) {
    constexpr std::uint32_t kDest2Offset = 0x5C; // "PchCom: Matrix Control 4 Dest 2"
    struct Case {
        const char* what;
        std::function<void(WorkflowRig&, std::size_t, std::uint32_t)> change;
    };
    const std::vector<Case> cases = {
        {"host automation",
         [](WorkflowRig& rig, std::size_t at, std::uint32_t v) {
             rig.set(at, rig.engine.device().bits(at).normalizedOf(v));
         }},
        {"the instrument",
         [](WorkflowRig& rig, std::size_t /*at*/, std::uint32_t v) {
             // The instrument's own copy changed (at its panel), and it says so.
             const std::uint8_t byte = static_cast<std::uint8_t>(v);
             const std::uint32_t address = device::advance7(Device::kFirstTempPatch, kDest2Offset);
             // Both calls are needed: the write changes the copy that sounding() reads at the end,
             // and the data set is how the engine learns of it. The block after them lets the
             // engine take the input in.
             rig.instrument.write(address, std::span(&byte, 1));
             rig.input(dataSet(address, std::span(&byte, 1)));
             rig.block();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkflowRig rig("since");
        const std::size_t dest = rig.index("PchCom: Matrix Control 4 Dest 2");
        const std::size_t sens = rig.index("PchCom: Matrix Control 4 Sens 1");
        const std::uint32_t sensBefore = rig.engine.device().bits(sens).intValue();
        // One step with two changes, dest to 20 and sens to 90, so that one can be overtaken while
        // the other still stands.
        rig.session.beginStep();
        rig.drag(dest, {20});
        rig.drag(sens, {90});
        rig.session.endStep();
        rig.drain();

        // The step left dest at 20. Finding 33 there tells the undo that the value has changed
        // since, so it restores sens alone and counts one change in the note.
        c.change(rig, dest, 33);
        ASSERT_EQ(rig.engine.device().bits(dest).intValue(), 33U);
        rig.gestures.clear();
        rig.session.undo();
        EXPECT_EQ(rig.engine.device().bits(dest).intValue(), 33U) << "the newer value stays";
        EXPECT_EQ(rig.engine.device().bits(sens).intValue(), sensBefore);
        expectOneGesture(rig, {sens});
        EXPECT_EQ(text(rig.session.note()), "Undone in part (1 changed)");
        rig.drain();
        EXPECT_EQ(rig.sounding(dest), 33U);

        // The redo takes back only what the undo did.
        rig.session.redo();
        EXPECT_EQ(rig.engine.device().bits(dest).intValue(), 33U);
        EXPECT_EQ(rig.engine.device().bits(sens).intValue(), 90U);

        // When nothing of a step stands, it is skipped and the one before it is next.
        rig.drag(dest, {5});
        // The step ends at 5 and automation makes it 44, so its only change no longer stands.
        rig.set(dest, rig.engine.device().bits(dest).normalizedOf(44));
        rig.gestures.clear();
        rig.session.undo();
        EXPECT_EQ(text(rig.session.note()), "Undo skipped: changed since");
        EXPECT_TRUE(rig.gestures.order.empty());
        EXPECT_EQ(rig.engine.device().bits(dest).intValue(), 44U);
        EXPECT_FALSE(rig.session.canRedo()) << "a skipped step is dropped";
        rig.session.undo();
        EXPECT_EQ(rig.engine.device().bits(sens).intValue(), sensBefore);

        // Redo keeps to the same rule with the values before the step.
        rig.set(sens, rig.engine.device().bits(sens).normalizedOf(50));
        rig.gestures.clear();
        rig.session.redo();
        EXPECT_EQ(text(rig.session.note()), "Redo skipped: changed since");
        EXPECT_TRUE(rig.gestures.order.empty());
        EXPECT_EQ(rig.engine.device().bits(sens).intValue(), 50U);
    }
}

TEST(WorkflowTest, TheHistoryHoldsTheNewestHundredStepsAndANewEditEndsTheRedo) {
    WorkflowRig rig("bound");
    const std::size_t at = rig.index("PchCom: Matrix Control 4 Dest 2");
    // Thirty steps more than the history keeps, so the first thirty, k from 0 to 29, fall out.
    const std::size_t made = engine::EditHistory::kSteps + 30;
    for (std::size_t k = 0; k < made; ++k) {
        // Even k gives 10 to 68 and odd k gives 70, so neighbouring drags never land on the same
        // value. A repeated value would record no step and upset the count.
        rig.drag(at, {static_cast<std::uint32_t>(k % 2 == 0 ? 10 + k % 60 : 70)});
    }
    // k = 29 is odd, so the value is 70, and undoing what is kept must end there and not at the
    // value the rig began with.
    const std::uint32_t afterThirty = [&] {
        // The value after the 30th step: the oldest kept step starts from it.
        return static_cast<std::uint32_t>(29 % 2 == 0 ? 10 + 29 % 60 : 70);
    }();
    std::size_t undone = 0;
    while (rig.session.canUndo()) {
        rig.session.undo();
        ++undone;
    }
    EXPECT_EQ(undone, engine::EditHistory::kSteps);
    EXPECT_EQ(rig.engine.device().bits(at).intValue(), afterThirty);

    rig.session.redo();
    ASSERT_TRUE(rig.session.canRedo());
    rig.drag(at, {3});
    EXPECT_FALSE(rig.session.canRedo());
}

TEST(WorkflowTest, CompareSwitchesBetweenTheEditedPatchAndTheReference) {
    WorkflowRig rig("compare");
    const std::vector<std::uint32_t> start = rig.values();
    rig.session.setSeed(3);
    rig.session.randomize(&zoneBlock(rig, device::BlockKind::Lfo, 1), 60);
    rig.drag("PchCom: Matrix Control 4 Dest 2", {12});
    rig.drain();
    const std::vector<std::uint32_t> edited = rig.values();
    const std::vector<std::size_t> changed = differences(start, edited);
    ASSERT_GT(changed.size(), 1U);

    rig.gestures.clear();
    rig.session.compare();
    EXPECT_TRUE(rig.session.comparing());
    EXPECT_EQ(text(rig.session.note()), "Comparing: reference");
    EXPECT_EQ(rig.values(), start) << "the values when the session began";
    expectOneGesture(rig, changed);
    expectSounding(rig, changed, start);

    rig.gestures.clear();
    rig.session.compare();
    EXPECT_FALSE(rig.session.comparing());
    EXPECT_EQ(rig.values(), edited);
    expectOneGesture(rig, changed);
    expectSounding(rig, changed, edited);
    const std::size_t steps = rig.session.history().undoCount();
    EXPECT_EQ(steps, 2U) << "switching is no step";

    // An edit while the reference shows makes it the edited patch.
    rig.session.compare();
    // The drag acts on the reference's values, so the edited patch is now `start` with this
    // parameter at 100; the earlier edits are no longer part of it.
    rig.drag("PchCom: Matrix Control 4 Sens 1", {100});
    EXPECT_FALSE(rig.session.comparing());
    EXPECT_EQ(text(rig.session.note()), "Edited the reference");
    std::vector<std::uint32_t> reference = start;
    const std::vector<std::uint32_t> now = rig.values();
    rig.session.compare();
    EXPECT_EQ(rig.values(), reference) << "the reference is still the starting patch";
    rig.session.compare();
    EXPECT_EQ(rig.values(), now);

    // Undo while the reference shows goes back to the edited patch first, then undoes its step.
    const std::vector<std::uint32_t> edited2 = rig.values();
    const engine::Step newest = [&rig] {
        engine::EditHistory copy = rig.session.history();
        return copy.takeUndo();
    }();
    rig.session.compare();
    ASSERT_TRUE(rig.session.comparing());
    rig.session.undo();
    EXPECT_FALSE(rig.session.comparing());
    std::vector<std::uint32_t> undone = edited2;
    for (const engine::Change& change : newest) {
        undone[change.index] = change.before;
    }
    EXPECT_EQ(rig.values(), undone);
    rig.session.redo();

    // A patch loaded is the reference from then on.
    rig.instrument.fillRandom(rig.engine.device(), userBase(kSlot37), 37);
    rig.library.load(kSlot37);
    rig.runLibrary();
    const std::vector<std::uint32_t> loaded = rig.values();
    rig.drag("PchCom: Matrix Control 4 Sens 1", {2});
    rig.session.compare();
    EXPECT_EQ(rig.values(), loaded);
    // Back to the edited patch, so that the one written holds the edit to 2 and is not the loaded
    // reference.
    rig.session.compare();

    // So is a patch written.
    const std::vector<std::uint32_t> written = rig.values();
    rig.library.write(4);
    rig.drag("PchCom: Matrix Control 4 Sens 1", {9});
    rig.session.compare();
    EXPECT_EQ(rig.values(), written);
}

TEST(WorkflowTest, APatchReceivedIsTheReference) {
    WorkflowRig rig("received");
    rig.drag("PchCom: Matrix Control 4 Dest 2", {12}); // the session's first reference is taken
    rig.instrument.fillRandom(rig.engine.device(), Device::kFirstTempPatch, 77);
    // The 0 first makes the 1 a change whatever the control stood at.
    rig.set("Int: Receive", 0.0F);
    rig.set("Int: Receive", 1.0F);
    // The bound of 2000 blocks makes a receive that does not finish fail the assertion below, not
    // hang the test.
    for (int b = 0; b < 2000 && rig.engine.receiver().state() != engine::Receiver::State::Received;
         ++b) {
        rig.block();
        rig.session.poll();
    }
    ASSERT_EQ(rig.engine.receiver().state(), engine::Receiver::State::Received);
    rig.session.poll();
    rig.drain(); // the last values land after the receiver says so
    const std::vector<std::uint32_t> received = rig.values();
    EXPECT_EQ(received[rig.index("PchCom: Matrix Control 4 Dest 2")],
              *rig.instrument.valueOf(rig.engine.device(),
                                      rig.index("PchCom: Matrix Control 4 Dest 2"),
                                      Device::kFirstTempPatch));

    // Chooses 4 if the received value is 3 and 3 otherwise, so the drag is sure to change
    // something and compare() has two patches to switch between.
    rig.drag("PchCom: Matrix Control 4 Sens 1",
             {received[rig.index("PchCom: Matrix Control 4 Sens 1")] == 3 ? 4U : 3U});
    rig.session.compare();
    EXPECT_EQ(rig.values(), received);
}

// Randomize with the same seed, amount and scope gives the same patch; it stays inside its scope
// and the ranges, and moves each parameter at most its share of the range.
TEST(WorkflowTest, RandomizeIsReproducibleAndStaysInItsScope) {
    // BlockKind::Plugin stands for no scope here: it passes null, which randomizes the whole
    // patch. Each call builds its own rig, so two runs start from equal values, and what is
    // returned are copies that outlive the rig.
    const auto run = [](std::uint32_t seed, int percent, device::BlockKind kind, int zone) {
        WorkflowRig rig("random");
        const std::vector<std::uint32_t> before = rig.values();
        rig.session.setSeed(seed);
        rig.session.randomize(
            kind == device::BlockKind::Plugin ? nullptr : &zoneBlock(rig, kind, zone), percent);
        EXPECT_NE(rig.session.seed(), seed) << "the seed moves on";
        return std::make_pair(before, rig.values());
    };
    const device::LayoutBlock* osc3 = nullptr;
    // Kept for the whole test, because `layout` and `osc3` point into its engine, while a rig
    // inside `run` is gone when the call returns.
    WorkflowRig layoutRig("layout");
    const device::Layout& layout = layoutRig.engine.device().layout();
    osc3 = layout.block(device::BlockKind::Oscillator, 3);

    const auto [before, first] = run(42, 30, device::BlockKind::Oscillator, 3);
    const auto [unused, again] = run(42, 30, device::BlockKind::Oscillator, 3);
    EXPECT_EQ(first, again) << "the same seed gives the same result";
    const auto [unused2, other] = run(43, 30, device::BlockKind::Oscillator, 3);
    EXPECT_NE(first, other);

    const std::vector<std::size_t> moved = differences(before, first);
    EXPECT_GT(moved.size(), 5U);
    for (const std::size_t at : moved) {
        const params::ParameterValueBits& bits = layoutRig.engine.device().bits(at);
        EXPECT_TRUE(osc3->contains(at)) << bits.name();
        EXPECT_GE(first[at], bits.minimum());
        EXPECT_LE(first[at], bits.maximum());
        // In a named list the distance between two entries says nothing, so the share of the range
        // is checked for the other parameters alone.
        if (!editor::isNamedList(bits)) {
            const auto range = static_cast<double>(bits.maximum() - bits.minimum());
            // The half allows for rounding to an integer. With a range of 127 the limit is 38.6,
            // so a move of 38 passes and one of 39 does not.
            EXPECT_LE(std::abs(static_cast<double>(first[at]) - static_cast<double>(before[at])),
                      0.3 * range + 0.5)
                << bits.name();
        }
    }

    // The whole patch at full amount: never the name, the plug-in's controls, the setup or the
    // system.
    const auto [start, all] = run(9, 100, device::BlockKind::Plugin, 0);
    const device::IndexRange name = layout.patchName().characters;
    std::size_t patchMoved = 0;
    for (const std::size_t at : differences(start, all)) {
        const device::LayoutBlock* block = layout.blockOf(at);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->area(), device::Area::Patch) << at;
        EXPECT_FALSE(name.contains(at)) << at;
        EXPECT_FALSE(device::isControl(at)) << at;
        ++patchMoved;
    }
    // Without this count the loop above would also pass if nothing had moved.
    EXPECT_GT(patchMoved, 1000U);

    const auto [quiet, none] = run(9, 0, device::BlockKind::Plugin, 0);
    EXPECT_EQ(quiet, none) << "amount 0 changes nothing";
}

TEST(WorkflowTest, RandomizeAndInitTouchNoSetupOrSystemBlock) {
    WorkflowRig rig("system");
    const std::vector<std::uint32_t> before = rig.values();
    // A scope outside the patch is refused by both calls: no value moves, no step is kept, and the
    // note says why.
    const device::LayoutBlock* system =
        rig.engine.device().layout().block(device::BlockKind::SystemCommon, 0);
    rig.session.randomize(system, 100);
    rig.session.init(system);
    EXPECT_EQ(rig.values(), before);
    EXPECT_FALSE(rig.session.canUndo());
    EXPECT_EQ(text(rig.session.note()), "Patch blocks only");
}

TEST(WorkflowTest, InitGivesTheScopeItsDefaultsInOneStep) {
    WorkflowRig rig("init");
    rig.session.setSeed(11);
    // The whole patch is moved first, so that a default found inside the envelope comes from the
    // init, and a parameter outside it shows if the init touched it.
    rig.session.randomize(nullptr, 100);
    const std::vector<std::uint32_t> random = rig.values();
    const device::LayoutBlock& env5 = zoneBlock(rig, device::BlockKind::Envelope, 5);
    rig.session.init(&env5);
    const std::vector<std::uint32_t> inited = rig.values();
    for (std::size_t at = 0; at < inited.size(); ++at) {
        // The scope alone gets defaults; the rest has to keep its random value, the envelopes of
        // other zones included.
        const std::uint32_t wanted =
            env5.contains(at) ? rig.engine.device().bits(at).defaultValue() : random[at];
        ASSERT_EQ(inited[at], wanted) << rig.engine.device().parameter(at).name();
    }
    EXPECT_EQ(text(rig.session.note()), "Init: Zone 5 Envelope");

    rig.session.init(nullptr);
    const device::IndexRange name = rig.engine.device().layout().patchName().characters;
    // The name is checked because randomize leaves it out while a whole init includes it.
    EXPECT_EQ(rig.engine.device().bits(name.first).intValue(),
              rig.engine.device().bits(name.first).defaultValue())
        << "a whole init names the patch as the map does";
    // A single undo takes back the whole init; the earlier init of the envelope is a step of its
    // own and stays.
    rig.session.undo();
    EXPECT_EQ(rig.values(), inited) << "one step";
}

} // namespace
} // namespace halyard::test
