/*
 * Exercises interface lookup and reference counting on a small object with two interfaces. A query
 * goes through the object's table of entries, and a match hands out the address of that
 * interface's part and adds a reference; a failed query leaves the count alone. The object deletes
 * itself when its last reference is released, and a record owned by the test shows that this
 * happened. The last test works the counter alone, from two threads.
 */
#include "vst3/InterfaceTable.h"
#include "vst3/RefCount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace halyard::vst3 {
namespace {

// An object with two interfaces, so its second interface's table pointer sits after the first:
// handing out the object's own address for ITimerHandler would reach IEventHandler's functions.
class TwoInterfaces final : public IEventHandler, public ITimerHandler {
public:
    // Lives outside the object, so the test can still read it after the object has deleted itself.
    struct Seen {
        int events = 0;
        int timers = 0;
        bool destroyed = false;
    };

    explicit TwoInterfaces(Seen& seen) noexcept : seen_(seen) {}

    tresult HALYARD_VST3CALL queryInterface(const TUID* iid, void** out) noexcept override {
        // Both bases bring their own FUnknown part, so a direct conversion would be ambiguous.
        // Naming IEventHandler settles it and gives the same FUnknown address on each query.
        const InterfaceEntry entries[] = {
            entryFor<IEventHandler>(this),
            entryFor<ITimerHandler>(this),
            entryVia<FUnknown, IEventHandler>(this),
        };
        return answerInterface(entries, iid, out);
    }
    std::uint32_t HALYARD_VST3CALL addRef() noexcept override { return refs_.add(); }
    std::uint32_t HALYARD_VST3CALL release() noexcept override {
        // The count is kept in a local because refs_ no longer exists after the delete.
        const std::uint32_t count = refs_.drop();
        if (count == 0) {
            delete this;
        }
        return count;
    }
    void HALYARD_VST3CALL onFDIsSet(int) noexcept override { ++seen_.events; }
    void HALYARD_VST3CALL onTimer() noexcept override { ++seen_.timers; }

    std::uint32_t references() const noexcept { return refs_.count(); }

private:
    // Private, so that release is the only way to destroy the object and it cannot be placed on
    // the stack.
    ~TwoInterfaces() { seen_.destroyed = true; }

    Seen& seen_;
    RefCount refs_;
};

TEST(Vst3Object, QueryHandsOutTheInterfacesOwnPartWithOneMoreReference) {
    TwoInterfaces::Seen seen;
    auto* object = new TwoInterfaces(seen);
    FUnknown* unknown = static_cast<IEventHandler*>(object);
    void* const timerPart = static_cast<ITimerHandler*>(object);
    void* const eventPart = static_cast<IEventHandler*>(object);
    ASSERT_NE(timerPart, eventPart);

    static const TUID kUnknownId = uid(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);
    // An address that no interface part can have. It shows whether the query wrote to the out
    // pointer: a failed lookup must replace it with null, while a call without an out pointer must
    // leave it as it was.
    void* const kUntouched = &seen;
    struct Case {
        const char* what;
        const TUID* iid;
        bool outGiven;
        tresult answer;
        void* pointer;
    };
    const Case cases[] = {
        {"the second interface", &ITimerHandler::kIid, true, kResultOk, timerPart},
        {"the first interface", &IEventHandler::kIid, true, kResultOk, eventPart},
        {"the unknown-object interface, through the named base", &FUnknown::kIid, true, kResultOk,
         eventPart},
        {"an interface the object lacks", &IComponent::kIid, true, kNoInterface, nullptr},
        {"messaging between halves, never answered", &kConnectionPointIid, true, kNoInterface,
         nullptr},
        {"an identifier nobody has", &kUnknownId, true, kNoInterface, nullptr},
        {"a null identifier", nullptr, true, kInvalidArgument, nullptr},
        {"a null out pointer", &ITimerHandler::kIid, false, kInvalidArgument, kUntouched},
    };
    // The creator's own reference; a new object starts with a count of one.
    std::uint32_t references = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* out = kUntouched;
        EXPECT_EQ(unknown->queryInterface(c.iid, c.outGiven ? &out : nullptr), c.answer);
        EXPECT_EQ(out, c.pointer);
        references += c.answer == kResultOk ? 1 : 0;
        EXPECT_EQ(object->references(), references);
    }

    void* timer = nullptr;
    ASSERT_EQ(unknown->queryInterface(&ITimerHandler::kIid, &timer), kResultOk);
    static_cast<ITimerHandler*>(timer)->onTimer();
    EXPECT_EQ(seen.timers, 1);
    EXPECT_EQ(seen.events, 0);

    // Every reference handed out, and the creator's, is released; the last release destroys.
    for (std::uint32_t held = references + 1; held > 1; --held) {
        // Three rows succeed, so references is 4, and the timer query makes 5. The loop's releases
        // therefore answer 4, 3, 2 and 1, and the one after it answers 0.
        EXPECT_EQ(unknown->release(), held - 1);
        EXPECT_FALSE(seen.destroyed);
    }
    EXPECT_EQ(unknown->release(), 0U);
    EXPECT_TRUE(seen.destroyed);
}

// Hosts take and drop references on their audio thread while the interface thread does too.
TEST(Vst3Object, ReferencesCountedFromTwoThreadsAddUp) {
    RefCount refs;
    constexpr int kRounds = 100000;
    // Each add comes before its drop and the initial reference is held throughout, so the count
    // cannot reach zero while the threads run.
    const auto churn = [&refs] {
        for (int i = 0; i < kRounds; ++i) {
            refs.add();
            refs.drop();
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(refs.count(), 1U);
    EXPECT_EQ(refs.drop(), 0U);
}

} // namespace
} // namespace halyard::vst3
