#pragma once

// The VST 2.4 binary interface as this plug-in and its tools speak it: records, numbers and
// calling conventions. A host and a plug-in agree only on memory layout, so every record below is
// plain C data and its size and offsets are checked at compile time for 32-bit and 64-bit targets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// 32-bit Windows hosts call with the C convention whatever the compiler's default is; elsewhere
// there is only one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define HALYARD_VSTCALL __cdecl
#else
#define HALYARD_VSTCALL
#endif

namespace halyard::vst {

struct AEffect;

// The host's entry into itself, handed to the plug-in's entry point.
using HostCallback = std::intptr_t(HALYARD_VSTCALL*)(AEffect* effect, std::int32_t opcode,
                                                     std::int32_t index, std::intptr_t value,
                                                     void* ptr, float opt);
using DispatcherProc = std::intptr_t(HALYARD_VSTCALL*)(AEffect* effect, std::int32_t opcode,
                                                       std::int32_t index, std::intptr_t value,
                                                       void* ptr, float opt);
using ProcessProc = void(HALYARD_VSTCALL*)(AEffect* effect, float** inputs, float** outputs,
                                           std::int32_t sampleFrames);
using ProcessDoubleProc = void(HALYARD_VSTCALL*)(AEffect* effect, double** inputs, double** outputs,
                                                 std::int32_t sampleFrames);
using SetParameterProc = void(HALYARD_VSTCALL*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float(HALYARD_VSTCALL*)(AEffect* effect, std::int32_t index);

// The exported entry point that creates an instance: answers its record, or null.
using PluginEntryProc = AEffect*(HALYARD_VSTCALL*)(HostCallback host);

// Packs a four-character identifier the way the interface does: first character in the most
// significant byte, so "VstP" is 0x56737450 and reads the same in a hex dump of a big-endian word.
constexpr std::int32_t fourCharId(const char (&id)[5]) noexcept {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        packed = (packed << 8U) | static_cast<unsigned char>(id[i]);
    }
    // Identifiers with the top bit set are negative; the conversion wraps, as C++20 defines it.
    return static_cast<std::int32_t>(packed);
}

inline constexpr std::int32_t kEffectMagic = fourCharId("VstP");
inline constexpr std::int32_t kVstVersion = 2400;

struct AEffect {
    std::int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // the old accumulating call
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t reserved1;
    std::intptr_t reserved2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object; // the plug-in's own object
    void* user;   // free for the host
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum EffectOpcode : std::int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10, // opt = rate
    effSetBlockSize = 11,  // value = frames
    effMainsChanged = 12,  // value 0 suspend, non-zero resume
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25, // ptr = VstEvents
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51, // ptr = text
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
};

enum HostOpcode : std::int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8, // ptr = VstEvents
    audioMasterIOChanged = 13,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterCanDo = 37,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

enum EffectFlags : std::int32_t {
    effFlagsHasEditor = 0x1,
    effFlagsCanReplacing = 0x10,
    effFlagsProgramChunks = 0x20,
    effFlagsIsSynth = 0x100,
    effFlagsNoSoundInStop = 0x200,
    effFlagsCanDoubleReplacing = 0x1000,
};

enum PlugCategory : std::int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

enum VstEventType : std::int32_t {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// Sizes of the text buffers the host hands to the text operations, terminating zero included.
inline constexpr std::size_t kParamNameCapacity = 65;
inline constexpr std::size_t kParamLabelCapacity = 9;
inline constexpr std::size_t kParamDisplayCapacity = 16;
inline constexpr std::size_t kProgramNameCapacity = 25;
inline constexpr std::size_t kEffectNameCapacity = 33;
inline constexpr std::size_t kVendorStringCapacity = 65;
inline constexpr std::size_t kProductStringCapacity = 65;

// The fields every event starts with; `type` says which record follows.
struct VstEvent {
    std::int32_t type;
    std::int32_t byteSize; // the size of the whole record
    std::int32_t deltaFrames;
    std::int32_t flags;
};

// Declared with room for two pointers; a record for more events is allocated larger, see
// vstEventsByteSize.
struct VstEvents {
    std::int32_t numEvents;
    std::intptr_t reserved;
    VstEvent* events[2];
};

struct VstMidiEvent {
    std::int32_t type; // kVstMidiType
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4]; // status, data 1, data 2, 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent {
    std::int32_t type; // kVstSysExType
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t dumpBytes;
    std::intptr_t reserved1;
    char* sysexDump; // F0 ... F7, owned by the sender for the duration of the call only
    std::intptr_t reserved2;
};

// The editor's size as effEditGetRect answers it, in pixels. The effect owns the record; the host
// reads it through the pointer it gets and may keep that pointer until the next request.
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

// Bytes to allocate for a VstEvents record that holds `count` event pointers.
constexpr std::size_t vstEventsByteSize(std::size_t count) noexcept {
    return offsetof(VstEvents, events) + std::max<std::size_t>(count, 2) * sizeof(VstEvent*);
}

// The layout checks. Offsets differ between 32-bit and 64-bit targets only through pointer size
// and the padding it brings.
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8);
namespace layout {
inline constexpr bool k64 = sizeof(void*) == 8;
constexpr std::size_t at(std::size_t on32, std::size_t on64) noexcept {
    return k64 ? on64 : on32;
}
} // namespace layout

static_assert(fourCharId("VstP") == 0x56737450);

static_assert(std::is_standard_layout_v<AEffect> && std::is_trivially_copyable_v<AEffect>);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == layout::at(4, 8));
static_assert(offsetof(AEffect, process) == layout::at(8, 16));
static_assert(offsetof(AEffect, setParameter) == layout::at(12, 24));
static_assert(offsetof(AEffect, getParameter) == layout::at(16, 32));
static_assert(offsetof(AEffect, numPrograms) == layout::at(20, 40));
static_assert(offsetof(AEffect, numParams) == layout::at(24, 44));
static_assert(offsetof(AEffect, numInputs) == layout::at(28, 48));
static_assert(offsetof(AEffect, numOutputs) == layout::at(32, 52));
static_assert(offsetof(AEffect, flags) == layout::at(36, 56));
static_assert(offsetof(AEffect, reserved1) == layout::at(40, 64));
static_assert(offsetof(AEffect, reserved2) == layout::at(44, 72));
static_assert(offsetof(AEffect, initialDelay) == layout::at(48, 80));
static_assert(offsetof(AEffect, realQualities) == layout::at(52, 84));
static_assert(offsetof(AEffect, offQualities) == layout::at(56, 88));
static_assert(offsetof(AEffect, ioRatio) == layout::at(60, 92));
static_assert(offsetof(AEffect, object) == layout::at(64, 96));
static_assert(offsetof(AEffect, user) == layout::at(68, 104));
static_assert(offsetof(AEffect, uniqueID) == layout::at(72, 112));
static_assert(offsetof(AEffect, version) == layout::at(76, 116));
static_assert(offsetof(AEffect, processReplacing) == layout::at(80, 120));
static_assert(offsetof(AEffect, processDoubleReplacing) == layout::at(84, 128));
static_assert(offsetof(AEffect, future) == layout::at(88, 136));
static_assert(sizeof(AEffect::future) == 56);
static_assert(sizeof(AEffect) == layout::at(144, 192));

static_assert(std::is_standard_layout_v<ERect> && std::is_trivially_copyable_v<ERect>);
static_assert(offsetof(ERect, top) == 0);
static_assert(offsetof(ERect, left) == 2);
static_assert(offsetof(ERect, bottom) == 4);
static_assert(offsetof(ERect, right) == 6);
static_assert(sizeof(ERect) == 8);

static_assert(std::is_standard_layout_v<VstEvent> && std::is_trivially_copyable_v<VstEvent>);
static_assert(offsetof(VstEvent, type) == 0);
static_assert(offsetof(VstEvent, byteSize) == 4);
static_assert(offsetof(VstEvent, deltaFrames) == 8);
static_assert(offsetof(VstEvent, flags) == 12);
static_assert(sizeof(VstEvent) == 16);

static_assert(std::is_standard_layout_v<VstEvents> && std::is_trivially_copyable_v<VstEvents>);
static_assert(offsetof(VstEvents, numEvents) == 0);
static_assert(offsetof(VstEvents, reserved) == layout::at(4, 8));
static_assert(offsetof(VstEvents, events) == layout::at(8, 16));
static_assert(sizeof(VstEvents) == layout::at(16, 32));

static_assert(std::is_standard_layout_v<VstMidiEvent> &&
              std::is_trivially_copyable_v<VstMidiEvent>);
static_assert(offsetof(VstMidiEvent, type) == 0);
static_assert(offsetof(VstMidiEvent, byteSize) == 4);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, flags) == 12);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved1) == 30);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);
static_assert(sizeof(VstMidiEvent) == 32);

static_assert(std::is_standard_layout_v<VstMidiSysexEvent> &&
              std::is_trivially_copyable_v<VstMidiSysexEvent>);
static_assert(offsetof(VstMidiSysexEvent, type) == 0);
static_assert(offsetof(VstMidiSysexEvent, byteSize) == 4);
static_assert(offsetof(VstMidiSysexEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiSysexEvent, flags) == 12);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, reserved1) == layout::at(20, 24));
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == layout::at(24, 32));
static_assert(offsetof(VstMidiSysexEvent, reserved2) == layout::at(28, 40));
static_assert(sizeof(VstMidiSysexEvent) == layout::at(32, 48));

} // namespace halyard::vst
