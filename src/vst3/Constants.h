#pragma once

// The numbers and names of the VST 3 binary interface: choices as scoped enumerations over the
// interface's integer types (the same size and representation as the plain integer, and any value
// a host sends stays representable), flag masks as named constants, texts as literals.

#include "vst3/Types.h"

#include <cstdint>

namespace halyard::vst3 {

enum class MediaType : std::int32_t { Audio = 0, Event = 1 };
enum class BusDirection : std::int32_t { Input = 0, Output = 1 };
// Hosts make their MIDI ports from the first main event bus and skip auxiliary ones.
enum class BusType : std::int32_t { Main = 0, Aux = 1 };
enum class IoMode : std::int32_t { Simple = 0, Advanced = 1, OfflineProcessing = 2 };
enum class ProcessMode : std::int32_t { Realtime = 0, Prefetch = 1, Offline = 2 };
enum class SymbolicSampleSize : std::int32_t { Sample32 = 0, Sample64 = 1 };
enum class KnobMode : std::int32_t { Circular = 0, RelativeCircular = 1, Linear = 2 };
enum class SeekMode : std::int32_t { Set = 0, Current = 1, End = 2 };

enum class EventType : std::uint16_t {
    NoteOn = 0,
    NoteOff = 1,
    Data = 2, // system exclusive, see DataEvent
    PolyPressure = 3,
    NoteExpressionValue = 4,
    NoteExpressionText = 5,
    Chord = 6,
    Scale = 7,
    LegacyMidiCcOut = 65535, // controllers, pitch bend, program change and pressure sent out
};

// DataEvent::type
inline constexpr std::uint32_t kDataTypeSysEx = 0;

// BusInfo::flags
inline constexpr std::uint32_t kDefaultActive = 1U << 0U;
inline constexpr std::uint32_t kIsControlVoltage = 1U << 1U;

// PClassInfo2::classFlags. A single-object plug-in sets neither: a distributable class could be
// run as two halves, which one object cannot be.
inline constexpr std::uint32_t kDistributable = 1U << 0U;
inline constexpr std::uint32_t kSimpleModeSupported = 1U << 1U;

// PFactoryInfo::flags
inline constexpr std::int32_t kClassesDiscardable = 1 << 0;
inline constexpr std::int32_t kComponentNonDiscardable = 1 << 3;
inline constexpr std::int32_t kUnicode = 1 << 4;

// ParameterInfo::flags. Never kCanAutomate together with kIsReadOnly.
inline constexpr std::int32_t kCanAutomate = 1 << 0;
inline constexpr std::int32_t kIsReadOnly = 1 << 1;
inline constexpr std::int32_t kIsWrapAround = 1 << 2;
inline constexpr std::int32_t kIsList = 1 << 3;
inline constexpr std::int32_t kIsHidden = 1 << 4;
inline constexpr std::int32_t kIsProgramChange = 1 << 15;
inline constexpr std::int32_t kIsBypass = 1 << 16;

// IComponentHandler::restartComponent
inline constexpr std::int32_t kReloadComponent = 1 << 0;
inline constexpr std::int32_t kIoChanged = 1 << 1;
inline constexpr std::int32_t kParamValuesChanged = 1 << 2;
inline constexpr std::int32_t kLatencyChanged = 1 << 3;
inline constexpr std::int32_t kParamTitlesChanged = 1 << 4;
inline constexpr std::int32_t kMidiCcAssignmentChanged = 1 << 5;
inline constexpr std::int32_t kNoteExpressionChanged = 1 << 6;
inline constexpr std::int32_t kIoTitlesChanged = 1 << 7;
inline constexpr std::int32_t kPrefetchableSupportChanged = 1 << 8;
inline constexpr std::int32_t kRoutingInfoChanged = 1 << 9;
inline constexpr std::int32_t kKeyswitchChanged = 1 << 10;
inline constexpr std::int32_t kParamIdMappingChanged = 1 << 11;

// Event::flags. The two top bits are the plug-in's own to use.
inline constexpr std::uint16_t kEventIsLive = 1U << 0U;
inline constexpr std::uint16_t kEventPluginBitA = 1U << 14U;
inline constexpr std::uint16_t kEventPluginBitB = 1U << 15U;

// CtrlNumber: 0..127 are MIDI controllers; these stand for the other channel messages. The last
// three are used only in LegacyMIDICCOutEvent.
inline constexpr CtrlNumber kCtrlChannelPressure = 128;
inline constexpr CtrlNumber kCtrlPitchBend = 129;
inline constexpr CtrlNumber kCtrlProgramChange = 130;
inline constexpr CtrlNumber kCtrlPolyPressure = 131;
inline constexpr CtrlNumber kCtrlQuarterFrame = 132;

// ProcessContext::state
inline constexpr std::uint32_t kPlaying = 1U << 1U;
inline constexpr std::uint32_t kCycleActive = 1U << 2U;
inline constexpr std::uint32_t kRecording = 1U << 3U;
inline constexpr std::uint32_t kSystemTimeValid = 1U << 8U;
inline constexpr std::uint32_t kProjectTimeMusicValid = 1U << 9U;
inline constexpr std::uint32_t kTempoValid = 1U << 10U;
inline constexpr std::uint32_t kBarPositionValid = 1U << 11U;
inline constexpr std::uint32_t kCycleValid = 1U << 12U;
inline constexpr std::uint32_t kTimeSigValid = 1U << 13U;
inline constexpr std::uint32_t kSmpteValid = 1U << 14U;
inline constexpr std::uint32_t kClockValid = 1U << 15U;
inline constexpr std::uint32_t kContTimeValid = 1U << 17U;
inline constexpr std::uint32_t kChordValid = 1U << 18U;

// IProcessContextRequirements::getProcessContextRequirements: the context fields a plug-in reads.
inline constexpr std::uint32_t kNeedSystemTime = 1U << 0U;
inline constexpr std::uint32_t kNeedContinuousTimeSamples = 1U << 1U;
inline constexpr std::uint32_t kNeedProjectTimeMusic = 1U << 2U;
inline constexpr std::uint32_t kNeedBarPositionMusic = 1U << 3U;
inline constexpr std::uint32_t kNeedCycleMusic = 1U << 4U;
inline constexpr std::uint32_t kNeedSamplesToNextClock = 1U << 5U;
inline constexpr std::uint32_t kNeedTempo = 1U << 6U;
inline constexpr std::uint32_t kNeedTimeSignature = 1U << 7U;
inline constexpr std::uint32_t kNeedChord = 1U << 8U;
inline constexpr std::uint32_t kNeedFrameRate = 1U << 9U;
inline constexpr std::uint32_t kNeedTransportState = 1U << 10U;

// Speakers of a SpeakerArrangement.
inline constexpr SpeakerArrangement kSpeakerLeft = 1U << 0U;
inline constexpr SpeakerArrangement kSpeakerRight = 1U << 1U;
inline constexpr SpeakerArrangement kSpeakerMono = 1U << 19U;
inline constexpr SpeakerArrangement kArrangementStereo = kSpeakerLeft | kSpeakerRight;
inline constexpr SpeakerArrangement kArrangementMono = kSpeakerMono;

// IAudioProcessor::getTailSamples
inline constexpr std::uint32_t kTailNone = 0;
inline constexpr std::uint32_t kTailEndless = 0xFFFFFFFFU;

// Units and program lists
inline constexpr UnitID kRootUnit = 0;
inline constexpr UnitID kNoParentUnit = -1;
inline constexpr ProgramListID kNoProgramList = -1;

// PClassInfo::cardinality of a class with any number of instances.
inline constexpr std::int32_t kAnyNumberOfInstances = 0x7FFFFFFF;

// The class category hosts load as a processor. They compare it exactly.
inline constexpr const char* kCategoryAudioModule = "Audio Module Class";
// Sub-category words; a class lists several joined with '|', e.g. "Instrument|External". Hosts
// call a class an instrument when the list contains kSubCategoryInstrument.
inline constexpr const char* kSubCategoryInstrument = "Instrument";
inline constexpr const char* kSubCategoryExternal = "External";
inline constexpr const char* kSubCategorySynth = "Synth";
inline constexpr char kSubCategorySeparator = '|';
// The interface version this layer is written against, for PClassInfo2::sdkVersion. Hosts that
// read 3.7 or later may expect IProcessContextRequirements.
inline constexpr const char* kInterfaceVersion = "VST 3.7.14";

// IEditController::createView's name for the main editor; hosts may also pass null.
inline constexpr const char* kEditorViewName = "editor";
// IPlugView::isPlatformTypeSupported and attached: what the parent pointer is.
inline constexpr const char* kWindowTypeX11 = "X11EmbedWindowID"; // an X11 Window
inline constexpr const char* kWindowTypeHwnd = "HWND";
inline constexpr const char* kWindowTypeNsView = "NSView";

} // namespace halyard::vst3
