#pragma once

// The records the VST 3 binary interface passes by pointer. Host and plug-in share only their
// memory layout, so each record is plain data whose size and offsets are checked below for the
// three targets: x86-64 Linux, x86-64 Windows and x86 Windows. On all three every field sits at
// its natural alignment (8-byte numbers at multiples of 8 on 32-bit Windows too), which is what
// the interface's packing rules give there; a target where that fails (32-bit Linux aligns
// doubles to 4) does not compile.
//
// Texts: char fields are zero-terminated 8-bit text, zero-filled after the text; char16 fields
// and String128 are zero-terminated UTF-16.

#include "vst3/Constants.h"
#include "vst3/Ids.h"
#include "vst3/Types.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace halyard::vst3 {

class IParameterChanges;
class IEventList;

// ---- The factory's records

struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    std::int32_t flags; // kUnicode, kClassesDiscardable, ...
};

struct PClassInfo {
    TUID cid;
    std::int32_t cardinality; // kAnyNumberOfInstances
    char category[32];        // kCategoryAudioModule
    char name[64];
};

struct PClassInfo2 {
    TUID cid;
    std::int32_t cardinality;
    char category[32];
    char name[64];
    std::uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    TUID cid;
    std::int32_t cardinality;
    char category[32];
    char16 name[64];
    std::uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// ---- Buses, parameters, units, the editor's size

struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    std::int32_t channelCount;
    String128 name;
    BusType busType;
    std::uint32_t flags; // kDefaultActive
};

struct RoutingInfo {
    MediaType mediaType;
    std::int32_t busIndex;
    std::int32_t channel;
};

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 continuous; n > 0 means n + 1 values, normalised as value / n.
    std::int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    std::int32_t flags; // kCanAutomate, kIsReadOnly, kIsList, ...
};

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId; // kNoParentUnit for the root unit
    String128 name;
    ProgramListID programListId; // kNoProgramList
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    std::int32_t programCount;
};

// Physical pixels; width = right - left.
struct ViewRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// ---- Processing

struct ProcessSetup {
    ProcessMode processMode;
    SymbolicSampleSize symbolicSampleSize;
    std::int32_t maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    std::int32_t numChannels;
    std::uint64_t silenceFlags; // bit n: channel n is silent
    union {
        float** channelBuffers; // SymbolicSampleSize::Sample32
        double** channelBuffersDouble;
    };
};

struct FrameRateInfo {
    std::uint32_t fps;
    std::uint32_t flags;
};

// The transport; a field is meaningful only when `state` says it is valid.
struct ProcessContext {
    std::uint32_t state; // kPlaying, kTempoValid, ...
    SampleRate sampleRate;
    TSamples projectTimeSamples;
    std::int64_t systemTime; // nanoseconds
    TSamples continuousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo; // beats per minute
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::uint8_t chord[4]; // not read by this plug-in
    std::int32_t smpteOffsetSubframes;
    FrameRateInfo frameRate;
    std::int32_t samplesToNextClock;
};

// One block. Any pointer may be null, and numSamples may be 0: a call with no samples and no
// buses only delivers parameter changes.
struct ProcessData {
    ProcessMode processMode;
    SymbolicSampleSize symbolicSampleSize;
    std::int32_t numSamples;
    std::int32_t numInputs; // audio buses
    std::int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// ---- Events

struct NoteOnEvent {
    std::int16_t channel;
    std::int16_t pitch;
    float tuning;   // cents
    float velocity; // 0..1
    std::int32_t length;
    std::int32_t noteId;
};

struct NoteOffEvent {
    std::int16_t channel;
    std::int16_t pitch;
    float velocity;
    std::int32_t noteId;
    float tuning;
};

struct PolyPressureEvent {
    std::int16_t channel;
    std::int16_t pitch;
    float pressure; // 0..1
    std::int32_t noteId;
};

// System exclusive: the whole message, F0 through F7. The bytes belong to the sender: incoming
// ones are valid only during the process call; outgoing ones must stay valid and unchanged until
// the next process call, since hosts copy them after the call returns.
struct DataEvent {
    std::uint32_t size; // bytes
    std::uint32_t type; // kDataTypeSysEx
    const std::uint8_t* bytes;
};

// A channel message sent out: a controller (0..127) with `value`, or a kCtrl... number; pitch
// bend carries its low 7 bits in `value` and its high 7 bits in `value2`.
struct LegacyMIDICCOutEvent {
    std::uint8_t controlNumber;
    std::int8_t channel; // 0..15
    std::int8_t value;   // 0..127
    std::int8_t value2;
};

// The union holds the records this plug-in reads or writes. The interface also defines
// note-expression, chord and scale records for it; none is larger or more strictly aligned than
// these on the three targets (on 32-bit Windows the note-expression ones are packed to 4), so
// leaving them out keeps the union's size and offset.
struct Event {
    std::int32_t busIndex;
    std::int32_t sampleOffset; // within the block
    TQuarterNotes ppqPosition;
    std::uint16_t flags; // kEventIsLive
    EventType type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

// ---- Layout checks

namespace layout {
inline constexpr bool k64 = sizeof(void*) == 8;
// The offset or size on the two 64-bit targets, and on 32-bit Windows.
constexpr std::size_t at64or32(std::size_t on64, std::size_t on32) noexcept {
    return k64 ? on64 : on32;
}
template <class Record>
inline constexpr bool kPlain = std::is_standard_layout_v<Record>&&
    std::is_trivially_copyable_v<Record>&& std::is_trivially_default_constructible_v<Record>;
} // namespace layout

static_assert(sizeof(void*) == 4 || sizeof(void*) == 8);
static_assert(sizeof(double) == 8 && sizeof(float) == 4);

static_assert(layout::kPlain<PFactoryInfo>);
static_assert(offsetof(PFactoryInfo, vendor) == 0);
static_assert(offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PFactoryInfo) == 452);

static_assert(layout::kPlain<PClassInfo>);
static_assert(offsetof(PClassInfo, cid) == 0);
static_assert(offsetof(PClassInfo, cardinality) == 16);
static_assert(offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo) == 116);

static_assert(layout::kPlain<PClassInfo2>);
static_assert(offsetof(PClassInfo2, cid) == 0);
static_assert(offsetof(PClassInfo2, cardinality) == 16);
static_assert(offsetof(PClassInfo2, category) == 20);
static_assert(offsetof(PClassInfo2, name) == 52);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfo2) == 440);

static_assert(layout::kPlain<PClassInfoW>);
static_assert(offsetof(PClassInfoW, cid) == 0);
static_assert(offsetof(PClassInfoW, cardinality) == 16);
static_assert(offsetof(PClassInfoW, category) == 20);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(PClassInfoW) == 696);

static_assert(layout::kPlain<BusInfo>);
static_assert(offsetof(BusInfo, mediaType) == 0);
static_assert(offsetof(BusInfo, direction) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8);
static_assert(offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268);
static_assert(offsetof(BusInfo, flags) == 272);
static_assert(sizeof(BusInfo) == 276);

static_assert(layout::kPlain<RoutingInfo>);
static_assert(offsetof(RoutingInfo, mediaType) == 0);
static_assert(offsetof(RoutingInfo, busIndex) == 4);
static_assert(offsetof(RoutingInfo, channel) == 8);
static_assert(sizeof(RoutingInfo) == 12);

static_assert(layout::kPlain<ParameterInfo>);
static_assert(offsetof(ParameterInfo, id) == 0);
static_assert(offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(ParameterInfo) == 792);

static_assert(layout::kPlain<UnitInfo>);
static_assert(offsetof(UnitInfo, id) == 0);
static_assert(offsetof(UnitInfo, parentUnitId) == 4);
static_assert(offsetof(UnitInfo, name) == 8);
static_assert(offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(UnitInfo) == 268);

static_assert(layout::kPlain<ProgramListInfo>);
static_assert(offsetof(ProgramListInfo, id) == 0);
static_assert(offsetof(ProgramListInfo, name) == 4);
static_assert(offsetof(ProgramListInfo, programCount) == 260);
static_assert(sizeof(ProgramListInfo) == 264);

static_assert(layout::kPlain<ViewRect>);
static_assert(offsetof(ViewRect, left) == 0);
static_assert(offsetof(ViewRect, top) == 4);
static_assert(offsetof(ViewRect, right) == 8);
static_assert(offsetof(ViewRect, bottom) == 12);
static_assert(sizeof(ViewRect) == 16);

static_assert(layout::kPlain<ProcessSetup>);
static_assert(offsetof(ProcessSetup, processMode) == 0);
static_assert(offsetof(ProcessSetup, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
static_assert(offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(ProcessSetup) == 24);

static_assert(layout::kPlain<AudioBusBuffers>);
static_assert(offsetof(AudioBusBuffers, numChannels) == 0);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(AudioBusBuffers, channelBuffers) == 16);
static_assert(offsetof(AudioBusBuffers, channelBuffersDouble) == 16);
static_assert(sizeof(AudioBusBuffers) == 24);

static_assert(layout::kPlain<ProcessContext>);
static_assert(offsetof(ProcessContext, state) == 0);
static_assert(offsetof(ProcessContext, sampleRate) == 8);
static_assert(offsetof(ProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(ProcessContext, systemTime) == 24);
static_assert(offsetof(ProcessContext, continuousTimeSamples) == 32);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(ProcessContext, cycleStartMusic) == 56);
static_assert(offsetof(ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84);
static_assert(offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(ProcessContext, frameRate) == 96);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(ProcessContext) == 112);

static_assert(layout::kPlain<ProcessData>);
static_assert(offsetof(ProcessData, processMode) == 0);
static_assert(offsetof(ProcessData, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessData, numSamples) == 8);
static_assert(offsetof(ProcessData, numInputs) == 12);
static_assert(offsetof(ProcessData, numOutputs) == 16);
static_assert(offsetof(ProcessData, inputs) == layout::at64or32(24, 20));
static_assert(offsetof(ProcessData, outputs) == layout::at64or32(32, 24));
static_assert(offsetof(ProcessData, inputParameterChanges) == layout::at64or32(40, 28));
static_assert(offsetof(ProcessData, outputParameterChanges) == layout::at64or32(48, 32));
static_assert(offsetof(ProcessData, inputEvents) == layout::at64or32(56, 36));
static_assert(offsetof(ProcessData, outputEvents) == layout::at64or32(64, 40));
static_assert(offsetof(ProcessData, processContext) == layout::at64or32(72, 44));
static_assert(sizeof(ProcessData) == layout::at64or32(80, 48));

static_assert(layout::kPlain<NoteOnEvent>);
static_assert(offsetof(NoteOnEvent, channel) == 0);
static_assert(offsetof(NoteOnEvent, pitch) == 2);
static_assert(offsetof(NoteOnEvent, tuning) == 4);
static_assert(offsetof(NoteOnEvent, velocity) == 8);
static_assert(offsetof(NoteOnEvent, length) == 12);
static_assert(offsetof(NoteOnEvent, noteId) == 16);
static_assert(sizeof(NoteOnEvent) == 20);

static_assert(layout::kPlain<NoteOffEvent>);
static_assert(offsetof(NoteOffEvent, channel) == 0);
static_assert(offsetof(NoteOffEvent, pitch) == 2);
static_assert(offsetof(NoteOffEvent, velocity) == 4);
static_assert(offsetof(NoteOffEvent, noteId) == 8);
static_assert(offsetof(NoteOffEvent, tuning) == 12);
static_assert(sizeof(NoteOffEvent) == 16);

static_assert(layout::kPlain<PolyPressureEvent>);
static_assert(offsetof(PolyPressureEvent, channel) == 0);
static_assert(offsetof(PolyPressureEvent, pitch) == 2);
static_assert(offsetof(PolyPressureEvent, pressure) == 4);
static_assert(offsetof(PolyPressureEvent, noteId) == 8);
static_assert(sizeof(PolyPressureEvent) == 12);

static_assert(layout::kPlain<DataEvent>);
static_assert(offsetof(DataEvent, size) == 0);
static_assert(offsetof(DataEvent, type) == 4);
static_assert(offsetof(DataEvent, bytes) == 8);
static_assert(sizeof(DataEvent) == layout::at64or32(16, 12));

static_assert(layout::kPlain<LegacyMIDICCOutEvent>);
static_assert(offsetof(LegacyMIDICCOutEvent, controlNumber) == 0);
static_assert(offsetof(LegacyMIDICCOutEvent, channel) == 1);
static_assert(offsetof(LegacyMIDICCOutEvent, value) == 2);
static_assert(offsetof(LegacyMIDICCOutEvent, value2) == 3);
static_assert(sizeof(LegacyMIDICCOutEvent) == 4);

static_assert(layout::kPlain<Event>);
static_assert(offsetof(Event, busIndex) == 0);
static_assert(offsetof(Event, sampleOffset) == 4);
static_assert(offsetof(Event, ppqPosition) == 8);
static_assert(offsetof(Event, flags) == 16);
static_assert(offsetof(Event, type) == 18);
static_assert(offsetof(Event, noteOn) == layout::at64or32(24, 20));
static_assert(offsetof(Event, noteOff) == layout::at64or32(24, 20));
static_assert(offsetof(Event, data) == layout::at64or32(24, 20));
static_assert(offsetof(Event, polyPressure) == layout::at64or32(24, 20));
static_assert(offsetof(Event, midiCCOut) == layout::at64or32(24, 20));
static_assert(sizeof(Event) == layout::at64or32(48, 40));

} // namespace halyard::vst3
