/*
 * Runs an effect built on AudioEffectX through its C record, the way a host does, and checks which
 * C++ operation each request reaches and what comes back. Requests go from dispatch() through a
 * function pointer in AEffect to the overrides of TestEffect or EditorEffect, which append what
 * they were given to a log that the tests compare as text. Traffic the other way lands in
 * fakeHost, which stores every call in the global gHostCalls. That list and the destruction
 * counter outlive a single test, so the fixture resets both before each one.
 */
#include "vst/EffectBaseX.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace halyard::vst {
namespace {

// An override of a noexcept operation must itself be noexcept, so these keep every derived
// operation from letting an exception out towards the host.
static_assert(noexcept(std::declval<AudioEffect&>().dispatcher(0, 0, 0, nullptr, 0.0F)));
// The operand of noexcept is never evaluated and declval only names a type, so no effect is built
// here and the null arguments are never used.
static_assert(noexcept(std::declval<AudioEffect&>().processReplacing(nullptr, nullptr, 0)));
static_assert(noexcept(std::declval<AudioEffect&>().setParameter(0, 0.0F)));
static_assert(noexcept(std::declval<AudioEffect&>().getParameter(0)));
static_assert(noexcept(std::declval<AudioEffect&>().setProgramName(nullptr)));
static_assert(noexcept(std::declval<AudioEffect&>().getProgramName(nullptr)));
static_assert(noexcept(std::declval<AudioEffect&>().getParameterLabel(0, nullptr)));
static_assert(noexcept(std::declval<AudioEffect&>().getParameterDisplay(0, nullptr)));
static_assert(noexcept(std::declval<AudioEffect&>().getParameterName(0, nullptr)));
static_assert(noexcept(std::declval<AudioEffect&>().setSampleRate(0.0F)));
static_assert(noexcept(std::declval<AudioEffect&>().setBlockSize(0)));
static_assert(noexcept(std::declval<AudioEffect&>().suspend()));
static_assert(noexcept(std::declval<AudioEffect&>().resume()));
static_assert(noexcept(std::declval<AudioEffect&>().canParameterBeAutomated(0)));
static_assert(noexcept(std::declval<AudioEffectX&>().processEvents(nullptr)));
static_assert(noexcept(std::declval<AudioEffectX&>().getEffectName(nullptr)));
static_assert(noexcept(std::declval<AudioEffectX&>().getVendorString(nullptr)));
static_assert(noexcept(std::declval<AudioEffectX&>().getProductString(nullptr)));
static_assert(noexcept(std::declval<AudioEffectX&>().getVendorVersion()));
static_assert(noexcept(std::declval<AudioEffectX&>().vendorSpecific(0, 0, nullptr, 0.0F)));
static_assert(noexcept(std::declval<AudioEffectX&>().canDo(nullptr)));
static_assert(noexcept(std::declval<AudioEffectX&>().getPlugCategory()));
static_assert(noexcept(std::declval<AudioEffectX&>().getVstVersion()));

// Valid parameter indices run from 0 to 5, so kLast is 5 and kPast is 6, the first index a range
// check must refuse.
constexpr std::int32_t kTestParams = 6;
constexpr std::int32_t kLast = kTestParams - 1;
constexpr std::int32_t kPast = kTestParams;

// One call as the host callback received it. The fields stand in the order of the callback's
// parameters, because fakeHost fills the struct by position. The pointers are kept for comparing
// addresses only.
struct HostCall {
    AEffect* effect;
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t value;
    void* ptr;
    float opt;
};

// The callback is a plain function pointer and cannot carry a test object with it, so its record
// has to be global.
std::vector<HostCall> gHostCalls;

// Stores the call before answering, so even opcodes that get 0 are recorded. The 1 for
// audioMasterProcessEvents is what lets sendVstEventsToHost report success; the request for MIDI
// falls to the default and gets 0.
std::intptr_t HALYARD_VSTCALL fakeHost(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt) {
    gHostCalls.push_back({effect, opcode, index, value, ptr, opt});
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterProcessEvents:
        return 1;
    default:
        return 0;
    }
}

// Logs every operation it overrides as "name arguments;" and writes a recognizable text into
// each buffer it is given.
class TestEffect : public AudioEffectX {
public:
    // Static, so that it can still be read once the effect that raised it has been deleted.
    static inline int destroyed = 0;

    // Sets up one program, six parameters, two channels each way and the two flags that together
    // give 0x110: 0x10 for replacing and 0x100 for synth. The setters take true as their default.
    explicit TestEffect(HostCallback host) : AudioEffectX(host, 1, kTestParams) {
        setNumInputs(2);
        setNumOutputs(2);
        setUniqueID(fourCharId("TEST"));
        canProcessReplacing();
        isSynth();
    }
    ~TestEffect() override { ++destroyed; }
    TestEffect(const TestEffect&) = delete;
    TestEffect& operator=(const TestEffect&) = delete;
    TestEffect(TestEffect&&) = delete;
    TestEffect& operator=(TestEffect&&) = delete;

    using AudioEffect::canProcessReplacing;
    using AudioEffect::hasEditor;
    using AudioEffect::hasFlag;
    using AudioEffect::isSynth;
    using AudioEffectX::sendVstEventsToHost;

    // Grows over the life of the effect and is cleared only by a test that does so itself, so a
    // test using one effect for several requests sees all of them in call order.
    std::string log;
    // The channel tables as last received, kept to show that the entry hands on the host's own
    // arrays. They are valid only as long as the caller's arrays are.
    float** lastInputs = nullptr;
    float** lastOutputs = nullptr;

    void processReplacing(float** inputs, float** outputs,
                          std::int32_t sampleFrames) noexcept override {
        lastInputs = inputs;
        lastOutputs = outputs;
        note("processReplacing", sampleFrames);
    }
    void setParameter(std::int32_t index, float value) noexcept override {
        note("setParameter", index, value);
    }
    // The 0.75 differs both from the 0.25 that the tests write and from the 0 given for an index
    // outside the list, so the value alone shows that this override answered.
    float getParameter(std::int32_t index) noexcept override {
        note("getParameter", index);
        return 0.75F;
    }
    // Streams the name as a C string, which must not be null. The dispatcher has to drop a request
    // without a pointer before it gets here.
    void setProgramName(char* name) noexcept override { note("setProgramName", name); }
    void getProgramName(char* name) noexcept override {
        note("getProgramName");
        // The capacity bounds the write, and snprintf ends the text with a zero even if it had to
        // cut it.
        std::snprintf(name, kProgramNameCapacity, "Program");
    }
    void getParameterLabel(std::int32_t index, char* label) noexcept override {
        note("getParameterLabel", index);
        std::snprintf(label, kParamLabelCapacity, "Label %d", index);
    }
    void getParameterDisplay(std::int32_t index, char* text) noexcept override {
        note("getParameterDisplay", index);
        std::snprintf(text, kParamDisplayCapacity, "Display %d", index);
    }
    void getParameterName(std::int32_t index, char* text) noexcept override {
        note("getParameterName", index);
        std::snprintf(text, kParamNameCapacity, "Name %d", index);
    }
    void setSampleRate(float sampleRate) noexcept override { note("setSampleRate", sampleRate); }
    void setBlockSize(std::int32_t blockSize) noexcept override { note("setBlockSize", blockSize); }
    void suspend() noexcept override { note("suspend"); }
    // Logs first, then calls the base version, which is what asks the host for MIDI. Without that
    // call the log would look the same, but gHostCalls would stay empty.
    void resume() noexcept override {
        note("resume");
        AudioEffectX::resume();
    }
    // Reads numEvents without a null check and so relies on the dispatcher to hold back a request
    // that has no event list.
    std::int32_t processEvents(VstEvents* events) noexcept override {
        note("processEvents", events->numEvents);
        return 1;
    }
    bool getEffectName(char* name) noexcept override {
        note("getEffectName");
        std::snprintf(name, kEffectNameCapacity, "Test Effect");
        return true;
    }
    bool getVendorString(char* text) noexcept override {
        note("getVendorString");
        std::snprintf(text, kVendorStringCapacity, "Test Vendor");
        return true;
    }
    bool getProductString(char* text) noexcept override {
        note("getProductString");
        std::snprintf(text, kProductStringCapacity, "Test Product");
        return true;
    }
    std::int32_t getVendorVersion() noexcept override {
        note("getVendorVersion");
        return 16;
    }
    // The answer is a value no other request gives, which shows that the dispatcher returns it
    // unchanged. The pointer is left out of the log because its text would differ from run to run.
    std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* /*ptr*/,
                                 float opt) noexcept override {
        note("vendorSpecific", index, value, opt);
        return 0xbeef;
    }
    // Answers 1 for one capability and -1 for the rest, never 0, so a 0 from effCanDo means that
    // this override was not asked.
    std::int32_t canDo(const char* text) noexcept override {
        note("canDo", text);
        return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
    }

protected:
    // Puts a space before each argument and a semicolon after the last: the name vendorSpecific
    // with 7, 3 and 0.5F becomes "vendorSpecific 7 3 0.5;". Default stream formatting drops
    // trailing zeros, so 44100.0F reads 44100. The callers are noexcept, so an exception from an
    // allocation here would end the process.
    template <typename... Args> void note(const char* name, const Args&... args) {
        std::ostringstream line;
        line << name;
        ((line << ' ' << args), ...);
        log += line.str() + ';';
    }
};

// A test effect with an editor and typed values, logging those requests too.
class EditorEffect : public TestEffect {
public:
    using TestEffect::TestEffect;

    // A null text only asks whether typed values are supported and is answered with true. It is
    // replaced by "(null)" for the log, since a null C string must not be streamed.
    bool string2parameter(std::int32_t index, char* text) noexcept override {
        note("string2parameter", index, text == nullptr ? "(null)" : text);
        return text == nullptr || std::strcmp(text, "yes") == 0;
    }
    // A member rather than a local, because editGetRect gives out its address and the caller reads
    // it after the call has returned.
    ERect rect{0, 0, 300, 400};
    bool editGetRect(ERect** answer) noexcept override {
        note("editGetRect");
        *answer = &rect;
        return true;
    }
    // The handle is logged as an integer because the text of a streamed pointer depends on the
    // library. The answer follows the handle, so both outcomes can be tested.
    bool editOpen(void* parent) noexcept override {
        note("editOpen", reinterpret_cast<std::uintptr_t>(parent));
        return parent != nullptr;
    }
    void editClose() noexcept override { note("editClose"); }
    void editIdle() noexcept override { note("editIdle"); }
};

// Asks through the record's entry, as a host does.
std::intptr_t dispatch(AudioEffect& effect, std::int32_t opcode, std::int32_t index = 0,
                       std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0F) {
    // Goes through the function pointer in the record, not the virtual dispatcher, so the step
    // from C record to C++ object is tested too. After effClose the reference passed in is
    // dangling, and nothing here touches it once the entry has been called.
    AEffect* e = effect.effect();
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

class VstEffect : public ::testing::Test {
protected:
    void SetUp() override {
        gHostCalls.clear();
        TestEffect::destroyed = 0;
    }
};

TEST_F(VstEffect, ConstructionFillsTheRecord) {
    // Uses the plain base class, so what the record holds comes from the constructor alone, with
    // no setter of a derived effect involved.
    AudioEffect base{&fakeHost, 3, 6002};
    const AEffect& e = *base.effect();

    EXPECT_EQ(e.magic, 0x56737450);
    EXPECT_EQ(e.numPrograms, 3);
    EXPECT_EQ(e.numParams, 6002);
    EXPECT_EQ(e.ioRatio, 1.0F);
    EXPECT_EQ(e.version, 1);
    // The link from the C record back to the C++ object. It is the address of the effect itself,
    // so it holds only while the effect stays where it is.
    EXPECT_EQ(e.object, static_cast<void*>(&base));
    EXPECT_EQ(base.hostCallback(), &fakeHost);

    EXPECT_NE(e.dispatcher, nullptr);
    EXPECT_NE(e.process, nullptr);
    EXPECT_NE(e.setParameter, nullptr);
    EXPECT_NE(e.getParameter, nullptr);
    EXPECT_NE(e.processReplacing, nullptr);
    EXPECT_NE(e.processDoubleReplacing, nullptr);

    // These stay zero until an effect sets them. TestEffect does so for the channel counts, the
    // flags and the ID.
    EXPECT_EQ(e.numInputs, 0);
    EXPECT_EQ(e.numOutputs, 0);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.reserved1, 0);
    EXPECT_EQ(e.reserved2, 0);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_EQ(e.realQualities, 0);
    EXPECT_EQ(e.offQualities, 0);
    EXPECT_EQ(e.user, nullptr);
    EXPECT_EQ(e.uniqueID, 0);
    for (char c : e.future) {
        EXPECT_EQ(c, 0);
    }
    // Building an effect must not call the host, not even to ask for its version.
    EXPECT_TRUE(gHostCalls.empty());
}

TEST_F(VstEffect, SettersOfADerivedEffectReachTheRecord) {
    TestEffect effect{&fakeHost};
    // A reference to the live record, so each later change made through the effect shows up here
    // without fetching it again.
    const AEffect& e = *effect.effect();
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    // The four characters are packed with the first in the highest byte: T is 0x54, E is 0x45, S
    // is 0x53 and T is 0x54.
    EXPECT_EQ(e.uniqueID, 0x54455354);
    EXPECT_EQ(e.numParams, kTestParams);

    struct Step {
        const char* what;
        void (*apply)(TestEffect&);
        std::int32_t flags;
        std::intptr_t category;
    };
    // The steps build on each other and their order matters: the flags go 0x110, 0x100, 0, 0x100,
    // 0x110. Setting replacing twice must end at 0x110, where adding the bit would give 0x120 and
    // toggling it would give 0x100. The category follows the synth bit alone, 2 with it and 0
    // without.
    const Step steps[] = {
        {"as built", [](TestEffect&) {}, 0x110, 2},
        {"replacing cleared", [](TestEffect& t) { t.canProcessReplacing(false); }, 0x100, 2},
        {"synth cleared", [](TestEffect& t) { t.isSynth(false); }, 0x000, 0},
        {"synth set again", [](TestEffect& t) { t.isSynth(); }, 0x100, 2},
        {"replacing set twice stays",
         [](TestEffect& t) {
             t.canProcessReplacing();
             t.canProcessReplacing();
         },
         0x110, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(effect);
        EXPECT_EQ(e.flags, step.flags);
        EXPECT_EQ(dispatch(effect, effGetPlugCategory), step.category);
    }
}

TEST_F(VstEffect, DispatcherRoutesTextRequests) {
    struct Case {
        const char* what;
        std::int32_t opcode;
        std::int32_t index;
        const char* before;
        std::intptr_t answer;
        const char* after;
    };
    // Starting from "stale" separates two outcomes that both answer 0: a text request for an index
    // outside the list empties the buffer, while an unhandled request leaves it as it was. Program
    // and parameter texts answer 0 even when written; the effect, vendor and product names pass on
    // the true of their override as 1.
    const Case cases[] = {
        {"program name", effGetProgramName, 0, "", 0, "Program"},
        {"label", effGetParamLabel, 2, "", 0, "Label 2"},
        {"display", effGetParamDisplay, 3, "", 0, "Display 3"},
        {"name", effGetParamName, 4, "", 0, "Name 4"},
        {"name of the last", effGetParamName, kLast, "", 0, "Name 5"},
        {"name below the list", effGetParamName, -1, "stale", 0, ""},
        {"name past the list", effGetParamName, kPast, "stale", 0, ""},
        {"label past the list", effGetParamLabel, kPast, "stale", 0, ""},
        {"display past the list", effGetParamDisplay, kPast, "stale", 0, ""},
        {"effect name", effGetEffectName, 0, "", 1, "Test Effect"},
        {"vendor", effGetVendorString, 0, "", 1, "Test Vendor"},
        {"product", effGetProductString, 0, "", 1, "Test Product"},
        {"chunks are not handled", effGetChunk, 0, "stale", 0, "stale"},
        {"no editor rectangle", effEditGetRect, 0, "stale", 0, "stale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEffect effect{&fakeHost};
        std::array<char, 256> buffer{};
        std::snprintf(buffer.data(), buffer.size(), "%s", c.before);

        EXPECT_EQ(dispatch(effect, c.opcode, c.index, 0, buffer.data()), c.answer);
        EXPECT_STREQ(buffer.data(), c.after);
    }
}

TEST_F(VstEffect, RequestsWithoutTheirRecordCallNothing) {
    // These requests need a pointer and must be refused without one. effString2Parameter is not
    // among them, because null has a meaning there and still reaches the operation.
    const std::int32_t opcodes[] = {
        effSetProgramName,   effGetProgramName, effGetParamLabel, effGetParamDisplay,
        effGetParamName,     effProcessEvents,  effGetEffectName, effGetVendorString,
        effGetProductString, effCanDo,
    };
    for (const std::int32_t opcode : opcodes) {
        SCOPED_TRACE(opcode);
        TestEffect effect{&fakeHost};
        // Index 1 is inside the list, so for the parameter texts the missing pointer is the only
        // reason left to refuse.
        EXPECT_EQ(dispatch(effect, opcode, 1), 0);
        EXPECT_EQ(effect.log, "");
    }
}

TEST_F(VstEffect, DispatcherRoutesValueRequests) {
    struct Case {
        const char* what;
        std::int32_t opcode;
        std::int32_t index;
        std::intptr_t value;
        std::intptr_t answer;
        const char* log;
    };
    // An empty log does not always mean that nothing was called: TestEffect does not override the
    // automation, category and VST version operations, so the base class answers those without a
    // note. For mains, 2 is tried as well as 1, because any value but 0 has to resume.
    const Case cases[] = {
        {"open answers 0", effOpen, 0, 0, 0, ""},
        {"block size comes in value", effSetBlockSize, 0, 512, 0, "setBlockSize 512;"},
        {"mains off suspends", effMainsChanged, 0, 0, 0, "suspend;"},
        {"mains on resumes", effMainsChanged, 0, 1, 0, "resume;"},
        {"any non-zero value resumes", effMainsChanged, 0, 2, 0, "resume;"},
        {"first parameter automatable", effCanBeAutomated, 0, 0, 1, ""},
        {"last parameter automatable", effCanBeAutomated, kLast, 0, 1, ""},
        {"below the list", effCanBeAutomated, -1, 0, 0, ""},
        {"past the list", effCanBeAutomated, kPast, 0, 0, ""},
        {"category of a synth", effGetPlugCategory, 0, 0, 2, ""},
        {"vendor version", effGetVendorVersion, 0, 0, 16, "getVendorVersion;"},
        {"VST version", effGetVstVersion, 0, 0, 2400, ""},
        {"program change not handled", effSetProgram, 0, 1, 0, ""},
        {"no editor", effEditOpen, 0, 0, 0, ""},
        {"an unknown opcode", 9999, 0, 0, 0, ""},
        {"a negative opcode", -1, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new effect for each case keeps the log down to that one request.
        TestEffect effect{&fakeHost};
        EXPECT_EQ(dispatch(effect, c.opcode, c.index, c.value), c.answer);
        EXPECT_EQ(effect.log, c.log);
    }
}

TEST_F(VstEffect, DispatcherPassesArgumentsOn) {
    // One effect takes all the requests, so the log at the end also proves that they arrived once
    // each and in order.
    TestEffect effect{&fakeHost};
    std::array<char, 32> name{"Lead"};
    std::array<char, 32> yes{"receiveVstMidiEvent"};
    std::array<char, 32> no{"sizeWindow"};
    std::array<char, 32> reply{};
    VstMidiEvent midi{};
    // The list holds pointers to the general event type, hence the cast. Its first field is the
    // count, which the override logs as 1.
    VstEvents events{1, 0, {reinterpret_cast<VstEvent*>(&midi), nullptr}};

    // The sample rate travels in the float argument, unlike the block size, which comes in value.
    EXPECT_EQ(dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0F), 0);
    EXPECT_EQ(dispatch(effect, effSetProgramName, 0, 0, name.data()), 0);
    EXPECT_EQ(dispatch(effect, effProcessEvents, 0, 0, &events), 1);
    EXPECT_EQ(dispatch(effect, effVendorSpecific, 7, 3, reply.data(), 0.5F), 0xbeef);
    EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, yes.data()), 1);
    EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, no.data()), -1);
    EXPECT_EQ(effect.log, "setSampleRate 44100;"
                          "setProgramName Lead;"
                          "processEvents 1;"
                          "vendorSpecific 7 3 0.5;"
                          "canDo receiveVstMidiEvent;"
                          "canDo sizeWindow;");
}

TEST_F(VstEffect, EditorAndTypedValueRequestsReachTheirOperations) {
    EditorEffect effect{&fakeHost};
    // Overriding the editor operations does not set the flag; the effect has to call hasEditor()
    // for the host to see one.
    EXPECT_FALSE(effect.hasFlag(effFlagsHasEditor));
    effect.hasEditor();
    EXPECT_EQ(effect.effect()->flags & effFlagsHasEditor, effFlagsHasEditor);

    std::array<char, 8> yes{"yes"};
    std::array<char, 8> no{"no"};
    ERect* rect = nullptr;
    // A made-up window handle that is only logged, never used as a window. 0x2a00001 is 44040193
    // in decimal, the number expected in the log.
    auto* parent = reinterpret_cast<void*>(std::uintptr_t{0x2a00001});
    EXPECT_EQ(dispatch(effect, effString2Parameter, 3, 0, yes.data()), 1);
    EXPECT_EQ(dispatch(effect, effString2Parameter, 3, 0, no.data()), 0);
    EXPECT_EQ(dispatch(effect, effString2Parameter, 0, 0, nullptr), 1);
    // The text is one the override would accept, so the 0 here and for index -1 comes from the
    // range check. Neither request shows up in the log.
    EXPECT_EQ(dispatch(effect, effString2Parameter, kPast, 0, yes.data()), 0);
    EXPECT_EQ(dispatch(effect, effString2Parameter, -1, 0, yes.data()), 0);
    EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, nullptr), 0);
    EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    // The pointer must be to the effect's own rectangle, not to a copy.
    ASSERT_EQ(rect, &effect.rect);
    EXPECT_EQ(dispatch(effect, effEditOpen, 0, 0, parent), 1);
    EXPECT_EQ(dispatch(effect, effEditOpen, 0, 0, nullptr), 0);
    dispatch(effect, effEditIdle);
    dispatch(effect, effEditClose);
    EXPECT_EQ(effect.log, "string2parameter 3 yes;"
                          "string2parameter 3 no;"
                          "string2parameter 0 (null);"
                          "editGetRect;"
                          "editOpen 44040193;"
                          "editOpen 0;"
                          "editIdle;"
                          "editClose;");
}

TEST_F(VstEffect, BaseOperationsAnswerNothing) {
    // Has three parameters, so index 2 is the last valid one and 3 is the first past the list.
    // Nothing is overridden, so the cases show what an effect inherits.
    AudioEffectX base{&fakeHost, 1, 3};
    AEffect* e = base.effect();
    std::array<char, 256> buffer{};
    // All cases share this buffer, so a base operation that wrote anything would fail its own case
    // and those after it. A parameter name for a valid index leaves it alone too, while an index
    // outside the list would have emptied it.
    std::snprintf(buffer.data(), buffer.size(), "untouched");
    VstEvents events{0, 0, {nullptr, nullptr}};

    struct Case {
        const char* what;
        std::int32_t opcode;
        std::int32_t index;
        void* ptr;
        std::intptr_t answer;
    };
    const Case cases[] = {
        {"events", effProcessEvents, 0, &events, 0},
        {"effect name", effGetEffectName, 0, buffer.data(), 0},
        {"vendor", effGetVendorString, 0, buffer.data(), 0},
        {"product", effGetProductString, 0, buffer.data(), 0},
        {"vendor version", effGetVendorVersion, 0, nullptr, 0},
        {"vendor specific", effVendorSpecific, 7, buffer.data(), 0},
        {"capability", effCanDo, 0, buffer.data(), 0},
        {"category without synth", effGetPlugCategory, 0, nullptr, 0},
        {"VST version", effGetVstVersion, 0, nullptr, 2400},
        {"automatable in the list", effCanBeAutomated, 2, nullptr, 1},
        {"automatable past it", effCanBeAutomated, 3, nullptr, 0},
        {"parameter name", effGetParamName, 0, buffer.data(), 0},
        {"typed value", effString2Parameter, 0, buffer.data(), 0},
        {"typed value, only asking", effString2Parameter, 0, nullptr, 0},
        {"editor size", effEditGetRect, 0, buffer.data(), 0},
        {"editor window", effEditOpen, 0, buffer.data(), 0},
        {"editor idle", effEditIdle, 0, nullptr, 0},
        {"editor close", effEditClose, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dispatch(base, c.opcode, c.index, 0, c.ptr), c.answer);
        EXPECT_STREQ(buffer.data(), "untouched");
    }
    // Index 0 is in the list, so this 0 is the base operation's own answer and not that of the
    // range check.
    EXPECT_EQ(e->getParameter(e, 0), 0.0F);
    EXPECT_TRUE(gHostCalls.empty());
}

TEST_F(VstEffect, ParameterEntriesReachOnlyIndicesInTheList) {
    struct Case {
        const char* what;
        std::int32_t index;
        bool reaches;
    };
    // Covers both edges from inside and outside, and the lowest 32-bit value, which a check of the
    // upper bound alone would let through.
    const Case cases[] = {
        {"first", 0, true},
        {"last", kLast, true},
        {"past the list", kPast, false},
        {"below the list", -1, false},
        {"far below", std::numeric_limits<std::int32_t>::min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEffect effect{&fakeHost};
        AEffect* e = effect.effect();

        // Writing 0.25 and reading back 0.75 shows that the two entries lead to different
        // operations. For a refused index the setter does nothing and the getter gives 0.
        e->setParameter(e, c.index, 0.25F);
        const float value = e->getParameter(e, c.index);

        if (c.reaches) {
            const std::string i = std::to_string(c.index);
            EXPECT_EQ(effect.log, "setParameter " + i + " 0.25;getParameter " + i + ";");
            EXPECT_EQ(value, 0.75F);
        } else {
            EXPECT_EQ(effect.log, "");
            EXPECT_EQ(value, 0.0F);
        }
    }
}

TEST_F(VstEffect, AudioEntries) {
    TestEffect effect{&fakeHost};
    AEffect* e = effect.effect();
    // Inputs of 1 and outputs of 0.5 make a stray write visible: adding the input would give 1.5,
    // and copying it would give 1.
    std::array<float, 4> left{1, 1, 1, 1};
    std::array<float, 4> right{1, 1, 1, 1};
    std::array<float, 4> outLeft{0.5F, 0.5F, 0.5F, 0.5F};
    std::array<float, 4> outRight{0.5F, 0.5F, 0.5F, 0.5F};
    std::array<float*, 2> inputs{left.data(), right.data()};
    std::array<float*, 2> outputs{outLeft.data(), outRight.data()};

    e->processReplacing(e, inputs.data(), outputs.data(), 4);
    EXPECT_EQ(effect.log, "processReplacing 4;");
    // Compares the channel tables by address, since the entry has to pass them on rather than
    // build its own.
    EXPECT_EQ(effect.lastInputs, inputs.data());
    EXPECT_EQ(effect.lastOutputs, outputs.data());

    // The accumulating and double-precision entries are never promised to the host: they must
    // leave the outputs alone and call nothing.
    effect.log.clear();
    e->process(e, inputs.data(), outputs.data(), 4);
    std::array<double, 4> doubles{0.5, 0.5, 0.5, 0.5};
    // Both channels, as input and as output, point to the same samples. That is enough here
    // because the entry must not write.
    std::array<double*, 2> doubleChannels{doubles.data(), doubles.data()};
    e->processDoubleReplacing(e, doubleChannels.data(), doubleChannels.data(), 4);
    EXPECT_EQ(effect.log, "");
    EXPECT_EQ(outLeft, (std::array<float, 4>{0.5F, 0.5F, 0.5F, 0.5F}));
    EXPECT_EQ(outRight, (std::array<float, 4>{0.5F, 0.5F, 0.5F, 0.5F}));
    EXPECT_EQ(doubles, (std::array<double, 4>{0.5, 0.5, 0.5, 0.5}));
}

TEST_F(VstEffect, CloseDeletesTheEffect) {
    // Allocated with new because effClose deletes the effect itself. An effect on the stack would
    // be destroyed twice, and a delete at the end of this test would do the same.
    auto* effect = new TestEffect{&fakeHost};

    EXPECT_EQ(dispatch(*effect, effClose), 1);
    // The effect and its log are gone by now, so the static counter is all that can be checked.
    EXPECT_EQ(TestEffect::destroyed, 1);
    EXPECT_TRUE(gHostCalls.empty());
}

TEST_F(VstEffect, ResumeAsksTheHostForMidiAndSuspendDoesNot) {
    TestEffect effect{&fakeHost};

    // Suspend comes first, while the list is still empty, so that a call made by it could not be
    // mistaken for one made by resume.
    dispatch(effect, effMainsChanged, 0, 0);
    EXPECT_TRUE(gHostCalls.empty());

    dispatch(effect, effMainsChanged, 0, 1);
    // Has to stop the test on failure, because the next line reads the first element. The
    // reference taken there holds only until another host call is recorded.
    ASSERT_EQ(gHostCalls.size(), 1U);
    const HostCall& call = gHostCalls[0];
    EXPECT_EQ(call.effect, effect.effect());
    EXPECT_EQ(call.opcode, audioMasterWantMidi);
    EXPECT_EQ(call.index, 0);
    EXPECT_EQ(call.value, 1);
    EXPECT_EQ(call.ptr, nullptr);
}

TEST_F(VstEffect, EventsGoToTheHostInOneCall) {
    TestEffect effect{&fakeHost};
    VstMidiEvent midi{};
    VstEvents events{1, 0, {reinterpret_cast<VstEvent*>(&midi), nullptr}};

    // The true comes from the 1 that fakeHost answers for this opcode.
    EXPECT_TRUE(effect.sendVstEventsToHost(&events));
    ASSERT_EQ(gHostCalls.size(), 1U);
    const HostCall& call = gHostCalls[0];
    EXPECT_EQ(call.effect, effect.effect());
    EXPECT_EQ(call.opcode, audioMasterProcessEvents);
    EXPECT_EQ(call.index, 0);
    EXPECT_EQ(call.value, 0);
    // The host gets the caller's list itself, not a copy, so the list has to live until the call
    // returns.
    EXPECT_EQ(call.ptr, &events);
}

TEST_F(VstEffect, WithoutHostCallbackNothingIsCalled) {
    // With no callback, resume still runs and is logged, but its request for MIDI is skipped, and
    // sending events reports false. A call through the null pointer would crash the test, so
    // reaching the end is part of the check.
    TestEffect effect{nullptr};
    VstEvents events{0, 0, {nullptr, nullptr}};

    EXPECT_EQ(effect.hostCallback(), nullptr);
    EXPECT_EQ(dispatch(effect, effMainsChanged, 0, 1), 0);
    EXPECT_EQ(effect.log, "resume;");
    EXPECT_FALSE(effect.sendVstEventsToHost(&events));
    EXPECT_TRUE(gHostCalls.empty());
}

} // namespace
} // namespace halyard::vst
