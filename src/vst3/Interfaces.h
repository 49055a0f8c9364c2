#pragma once

// The interface classes of the VST 3 binary interface that this plug-in implements or calls.
//
// A host sees an interface as one pointer to a table of function pointers. Each class below is
// therefore pure virtual functions only: its table holds its base's slots first, then its own in
// declaration order, so the order of the declarations is the binary interface and must not
// change. No class has a virtual destructor (compilers disagree on the hidden slots it adds; the
// destructors are protected and plain instead) and no class overloads a virtual name (MSVC groups
// overloads in its tables). Each class carries its identifier as kIid.
//
// Where the interface passes a reference (`X&`) this header passes a pointer: the same machine
// code, and the implementation can refuse a host's null instead of reading through it.
// Identifiers passed as arguments are pointers to 16 raw bytes (TUID*).
//
// Every method is noexcept, so every implementation must be: an exception cannot cross into the
// host. Host objects handed in (context, handler, frame, streams, lists) are borrowed for the
// call; an implementation that keeps one takes a reference with addRef and releases it when it
// lets go.

#include "vst3/Constants.h"
#include "vst3/Ids.h"
#include "vst3/Records.h"
#include "vst3/Types.h"

#include <cstdint>
#include <type_traits>

namespace halyard::vst3 {

class IBStream;
class IComponentHandler;
class IPlugFrame;
class IPlugView;
class IParamValueQueue;

// Every object's first three slots. queryInterface answers kResultOk and a pointer holding one
// new reference, or kNoInterface and null. addRef and release answer the new count; the object
// is gone once release answers 0. Counting must be atomic: hosts query and release on the audio
// thread too. [any thread]
class FUnknown {
public:
    static constexpr TUID kIid = uid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    virtual tresult HALYARD_VST3CALL queryInterface(const TUID* iid, void** out) noexcept = 0;
    virtual std::uint32_t HALYARD_VST3CALL addRef() noexcept = 0;
    virtual std::uint32_t HALYARD_VST3CALL release() noexcept = 0;

protected:
    ~FUnknown() = default;
};

// ---- Implemented by the plug-in

// `context` is the host's object (IHostApplication), borrowed. Hosts call initialize and
// terminate through both IComponent and IEditController of one object, and terminate must not
// destroy it (the last release does).
class IPluginBase : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult HALYARD_VST3CALL initialize(FUnknown* context) noexcept = 0;
    virtual tresult HALYARD_VST3CALL terminate() noexcept = 0;

protected:
    ~IPluginBase() = default;
};

// createInstance's out pointer holds one reference, owned by the caller.
class IPluginFactory : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult HALYARD_VST3CALL getFactoryInfo(PFactoryInfo* info) noexcept = 0;
    virtual std::int32_t HALYARD_VST3CALL countClasses() noexcept = 0;
    virtual tresult HALYARD_VST3CALL getClassInfo(std::int32_t index,
                                                  PClassInfo* info) noexcept = 0;
    virtual tresult HALYARD_VST3CALL createInstance(const TUID* cid, const TUID* iid,
                                                    void** out) noexcept = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    static constexpr TUID kIid = uid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult HALYARD_VST3CALL getClassInfo2(std::int32_t index,
                                                   PClassInfo2* info) noexcept = 0;

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    static constexpr TUID kIid = uid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult HALYARD_VST3CALL getClassInfoUnicode(std::int32_t index,
                                                         PClassInfoW* info) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setHostContext(FUnknown* context) noexcept = 0;

protected:
    ~IPluginFactory3() = default;
};

// The processing half. setState and getState carry the whole model; they share their names with
// IEditController's controller-state slots, see StateSlots.h.
class IComponent : public IPluginBase {
public:
    static constexpr TUID kIid = uid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    // A single-object plug-in answers anything but kResultOk and leaves `cid` alone.
    virtual tresult HALYARD_VST3CALL getControllerClassId(TUID* cid) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setIoMode(IoMode mode) noexcept = 0;
    virtual std::int32_t HALYARD_VST3CALL getBusCount(MediaType type,
                                                      BusDirection direction) noexcept = 0;
    // An index out of range leaves `info` untouched.
    virtual tresult HALYARD_VST3CALL getBusInfo(MediaType type, BusDirection direction,
                                                std::int32_t index, BusInfo* info) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getRoutingInfo(const RoutingInfo* in,
                                                    RoutingInfo* out) noexcept = 0;
    virtual tresult HALYARD_VST3CALL activateBus(MediaType type, BusDirection direction,
                                                 std::int32_t index, TBool state) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setActive(TBool state) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setState(IBStream* state) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getState(IBStream* state) noexcept = 0;

protected:
    ~IComponent() = default;
};

// Bus setup may also arrive on the audio thread (a host redoing it inside its process callback).
class IAudioProcessor : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    // Either array may be a dummy pointer when its count is 0.
    virtual tresult HALYARD_VST3CALL setBusArrangements(const SpeakerArrangement* inputs,
                                                        std::int32_t numInputs,
                                                        const SpeakerArrangement* outputs,
                                                        std::int32_t numOutputs) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getBusArrangement(BusDirection direction, std::int32_t index,
                                                       SpeakerArrangement* out) noexcept = 0;
    virtual tresult HALYARD_VST3CALL canProcessSampleSize(SymbolicSampleSize size) noexcept = 0;
    virtual std::uint32_t HALYARD_VST3CALL getLatencySamples() noexcept = 0;
    virtual tresult HALYARD_VST3CALL setupProcessing(const ProcessSetup* setup) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setProcessing(TBool state) noexcept = 0;
    // [audio thread]
    virtual tresult HALYARD_VST3CALL process(ProcessData* data) noexcept = 0;
    virtual std::uint32_t HALYARD_VST3CALL getTailSamples() noexcept = 0; // kTailNone, kTailEndless

protected:
    ~IAudioProcessor() = default;
};

class IProcessContextRequirements : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    virtual std::uint32_t HALYARD_VST3CALL getProcessContextRequirements() noexcept = 0; // kNeed...

protected:
    ~IProcessContextRequirements() = default;
};

// The parameter half. Values cross as normalised 0..1. Conversions between plain and normalised
// values may also be called on the audio thread.
class IEditController : public IPluginBase {
public:
    static constexpr TUID kIid = uid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    // The bytes IComponent::getState wrote, handed back to the controller half.
    virtual tresult HALYARD_VST3CALL setComponentState(IBStream* state) noexcept = 0;
    // The controller's own state, not the component's: see StateSlots.h.
    virtual tresult HALYARD_VST3CALL setState(IBStream* state) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getState(IBStream* state) noexcept = 0;
    virtual std::int32_t HALYARD_VST3CALL getParameterCount() noexcept = 0;
    virtual tresult HALYARD_VST3CALL getParameterInfo(std::int32_t index,
                                                      ParameterInfo* info) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getParamStringByValue(ParamID id, ParamValue normalized,
                                                           String128 text) noexcept = 0;
    // kResultFalse for text that does not read as a value.
    virtual tresult HALYARD_VST3CALL getParamValueByString(ParamID id, const char16* text,
                                                           ParamValue* normalized) noexcept = 0;
    virtual ParamValue HALYARD_VST3CALL normalizedParamToPlain(ParamID id,
                                                               ParamValue normalized) noexcept = 0;
    virtual ParamValue HALYARD_VST3CALL plainParamToNormalized(ParamID id,
                                                               ParamValue plain) noexcept = 0;
    virtual ParamValue HALYARD_VST3CALL getParamNormalized(ParamID id) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setParamNormalized(ParamID id, ParamValue value) noexcept = 0;
    // Null lets go of the handler kept before. Must answer kResultOk.
    virtual tresult HALYARD_VST3CALL setComponentHandler(IComponentHandler* handler) noexcept = 0;
    // A new view holding one reference, or null; `name` may be null. Creating it opens nothing.
    virtual IPlugView* HALYARD_VST3CALL createView(FIDString name) noexcept = 0;

protected:
    ~IEditController() = default;
};

class IEditController2 : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
    virtual tresult HALYARD_VST3CALL setKnobMode(KnobMode mode) noexcept = 0;
    virtual tresult HALYARD_VST3CALL openHelp(TBool onlyCheck) noexcept = 0;
    virtual tresult HALYARD_VST3CALL openAboutBox(TBool onlyCheck) noexcept = 0;

protected:
    ~IEditController2() = default;
};

// Which parameter an incoming controller message drives. Hosts ask on the audio thread, once
// per incoming message.
class IMidiMapping : public FUnknown {
public:
    static constexpr TUID kIid = uid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    virtual tresult HALYARD_VST3CALL getMidiControllerAssignment(std::int32_t busIndex,
                                                                 std::int16_t channel,
                                                                 CtrlNumber controller,
                                                                 ParamID* id) noexcept = 0;

protected:
    ~IMidiMapping() = default;
};

// Parameter groups as a tree: the root unit kRootUnit has parent kNoParentUnit.
class IUnitInfo : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual std::int32_t HALYARD_VST3CALL getUnitCount() noexcept = 0;
    virtual tresult HALYARD_VST3CALL getUnitInfo(std::int32_t index, UnitInfo* info) noexcept = 0;
    virtual std::int32_t HALYARD_VST3CALL getProgramListCount() noexcept = 0;
    virtual tresult HALYARD_VST3CALL getProgramListInfo(std::int32_t index,
                                                        ProgramListInfo* info) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getProgramName(ProgramListID list, std::int32_t program,
                                                    String128 name) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getProgramInfo(ProgramListID list, std::int32_t program,
                                                    FIDString attribute,
                                                    String128 value) noexcept = 0;
    virtual tresult HALYARD_VST3CALL hasProgramPitchNames(ProgramListID list,
                                                          std::int32_t program) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getProgramPitchName(ProgramListID list, std::int32_t program,
                                                         std::int16_t pitch,
                                                         String128 name) noexcept = 0;
    virtual UnitID HALYARD_VST3CALL getSelectedUnit() noexcept = 0;
    virtual tresult HALYARD_VST3CALL selectUnit(UnitID id) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getUnitByBus(MediaType type, BusDirection direction,
                                                  std::int32_t busIndex, std::int32_t channel,
                                                  UnitID* unit) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setUnitProgramData(std::int32_t listOrUnit,
                                                        std::int32_t program,
                                                        IBStream* data) noexcept = 0;

protected:
    ~IUnitInfo() = default;
};

// The editor. Hosts may ask its size and give it a frame before attaching it, and create views
// only to ask isPlatformTypeSupported. removed() must leave nothing registered with the host.
// [interface thread]
class IPlugView : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual tresult HALYARD_VST3CALL isPlatformTypeSupported(FIDString type) noexcept = 0;
    // `parent` is the host's window of the platform type (an X11 Window id in the pointer on
    // Linux, an HWND on Windows).
    virtual tresult HALYARD_VST3CALL attached(void* parent, FIDString type) noexcept = 0;
    virtual tresult HALYARD_VST3CALL removed() noexcept = 0;
    virtual tresult HALYARD_VST3CALL onWheel(float distance) noexcept = 0;
    virtual tresult HALYARD_VST3CALL onKeyDown(char16 key, std::int16_t keyCode,
                                               std::int16_t modifiers) noexcept = 0;
    virtual tresult HALYARD_VST3CALL onKeyUp(char16 key, std::int16_t keyCode,
                                             std::int16_t modifiers) noexcept = 0;
    virtual tresult HALYARD_VST3CALL getSize(ViewRect* size) noexcept = 0;
    // The only place the window changes size.
    virtual tresult HALYARD_VST3CALL onSize(ViewRect* newSize) noexcept = 0;
    virtual tresult HALYARD_VST3CALL onFocus(TBool state) noexcept = 0;
    virtual tresult HALYARD_VST3CALL setFrame(IPlugFrame* frame) noexcept = 0;
    virtual tresult HALYARD_VST3CALL canResize() noexcept = 0;
    virtual tresult HALYARD_VST3CALL checkSizeConstraint(ViewRect* rect) noexcept = 0;

protected:
    ~IPlugView() = default;
};

// Called by a host's run loop (Linux) on its user-interface thread.
class IEventHandler : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    virtual void HALYARD_VST3CALL onFDIsSet(int fd) noexcept = 0;

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void HALYARD_VST3CALL onTimer() noexcept = 0;

protected:
    ~ITimerHandler() = default;
};

// ---- Implemented by the host

class IHostApplication : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual tresult HALYARD_VST3CALL getName(String128 name) noexcept = 0;
    virtual tresult HALYARD_VST3CALL createInstance(const TUID* cid, const TUID* iid,
                                                    void** out) noexcept = 0;

protected:
    ~IHostApplication() = default;
};

// Edits made in the plug-in's own editor: begin, perform..., end, on the host's user-interface
// thread, never on the audio thread.
class IComponentHandler : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    virtual tresult HALYARD_VST3CALL beginEdit(ParamID id) noexcept = 0;
    virtual tresult HALYARD_VST3CALL performEdit(ParamID id, ParamValue normalized) noexcept = 0;
    virtual tresult HALYARD_VST3CALL endEdit(ParamID id) noexcept = 0;
    virtual tresult HALYARD_VST3CALL
    restartComponent(std::int32_t flags) noexcept = 0; // k...Changed

protected:
    ~IComponentHandler() = default;
};

class IComponentHandler2 : public FUnknown {
public:
    static constexpr TUID kIid = uid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
    virtual tresult HALYARD_VST3CALL setDirty(TBool state) noexcept = 0;
    virtual tresult HALYARD_VST3CALL requestOpenEditor(FIDString name) noexcept = 0;
    virtual tresult HALYARD_VST3CALL startGroupEdit() noexcept = 0;
    virtual tresult HALYARD_VST3CALL finishGroupEdit() noexcept = 0;

protected:
    ~IComponentHandler2() = default;
};

// One position for reading and writing. read may deliver fewer bytes than asked and still answer
// kResultOk, so check the count; the count pointers may be null. A stream handed to getState may
// already hold a host's own header: write from where it stands, never seek back.
class IBStream : public FUnknown {
public:
    static constexpr TUID kIid = uid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    virtual tresult HALYARD_VST3CALL read(void* buffer, std::int32_t bytes,
                                          std::int32_t* bytesRead) noexcept = 0;
    virtual tresult HALYARD_VST3CALL write(const void* buffer, std::int32_t bytes,
                                           std::int32_t* bytesWritten) noexcept = 0;
    virtual tresult HALYARD_VST3CALL seek(std::int64_t position, SeekMode mode,
                                          std::int64_t* newPosition) noexcept = 0;
    virtual tresult HALYARD_VST3CALL tell(std::int64_t* position) noexcept = 0;

protected:
    ~IBStream() = default;
};

// A block's events. addEvent copies the record (not what a DataEvent points at) and may refuse
// with kResultFalse when the host's list is full. [audio thread]
class IEventList : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
    virtual std::int32_t HALYARD_VST3CALL getEventCount() noexcept = 0;
    virtual tresult HALYARD_VST3CALL getEvent(std::int32_t index, Event* event) noexcept = 0;
    virtual tresult HALYARD_VST3CALL addEvent(const Event* event) noexcept = 0;

protected:
    ~IEventList() = default;
};

// A block's parameter changes, one queue per parameter. addParameterData may answer null.
// [audio thread]
class IParameterChanges : public FUnknown {
public:
    static constexpr TUID kIid = uid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual std::int32_t HALYARD_VST3CALL getParameterCount() noexcept = 0;
    virtual IParamValueQueue* HALYARD_VST3CALL getParameterData(std::int32_t index) noexcept = 0;
    virtual IParamValueQueue* HALYARD_VST3CALL addParameterData(const ParamID* id,
                                                                std::int32_t* index) noexcept = 0;

protected:
    ~IParameterChanges() = default;
};

// One parameter's points within a block, in rising sample offset. [audio thread]
class IParamValueQueue : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID HALYARD_VST3CALL getParameterId() noexcept = 0;
    virtual std::int32_t HALYARD_VST3CALL getPointCount() noexcept = 0;
    virtual tresult HALYARD_VST3CALL getPoint(std::int32_t index, std::int32_t* sampleOffset,
                                              ParamValue* value) noexcept = 0;
    virtual tresult HALYARD_VST3CALL addPoint(std::int32_t sampleOffset, ParamValue value,
                                              std::int32_t* index) noexcept = 0;

protected:
    ~IParamValueQueue() = default;
};

// The host's side of an attached view. A host may call the view's getSize and onSize from within
// resizeView.
class IPlugFrame : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual tresult HALYARD_VST3CALL resizeView(IPlugView* view, ViewRect* newSize) noexcept = 0;

protected:
    ~IPlugFrame() = default;
};

// A Linux host's user-interface loop, found by asking the frame. It never drops a handler by
// itself: each one registered must be unregistered before the view's removed() returns.
class IRunLoop : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    virtual tresult HALYARD_VST3CALL registerEventHandler(IEventHandler* handler,
                                                          int fd) noexcept = 0;
    virtual tresult HALYARD_VST3CALL unregisterEventHandler(IEventHandler* handler) noexcept = 0;
    virtual tresult HALYARD_VST3CALL registerTimer(ITimerHandler* handler,
                                                   std::uint64_t milliseconds) noexcept = 0;
    virtual tresult HALYARD_VST3CALL unregisterTimer(ITimerHandler* handler) noexcept = 0;

protected:
    ~IRunLoop() = default;
};

class IPlugInterfaceSupport : public FUnknown {
public:
    static constexpr TUID kIid = uid(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);
    virtual tresult HALYARD_VST3CALL isPlugInterfaceSupported(const TUID* iid) noexcept = 0;

protected:
    ~IPlugInterfaceSupport() = default;
};

// Messaging between two halves of a plug-in. A single object must answer kNoInterface for it:
// a host that finds it connects the object to itself. Only its identifier is needed.
inline constexpr TUID kConnectionPointIid = uid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

// ---- The module's exported functions (C linkage, plain names)

// Each call hands the caller one reference to the factory.
using GetPluginFactoryProc = IPluginFactory*(HALYARD_VST3CALL*)();
// Linux: called with the module's dlopen handle before the first GetPluginFactory, and before the
// module is closed. Both may come more than once: set up on the first entry, clean up on the
// last exit.
using ModuleEntryProc = bool (*)(void* handle);
using ModuleExitProc = bool (*)();
// Windows: the same pair without the handle. Declared with the default convention so the export
// keeps its plain name; with no arguments that is the same machine code as the one hosts call.
using InitDllProc = bool (*)();
using ExitDllProc = bool (*)();

// ---- Layout checks: one table pointer each, no hidden slots.

template <class Interface>
inline constexpr bool
    kInterfaceShape = sizeof(Interface) == sizeof(void*) && std::is_polymorphic_v<Interface> &&
                      !std::has_virtual_destructor_v<Interface>;

static_assert(kInterfaceShape<FUnknown> && kInterfaceShape<IPluginBase>);
static_assert(kInterfaceShape<IPluginFactory> && kInterfaceShape<IPluginFactory2> &&
              kInterfaceShape<IPluginFactory3>);
static_assert(kInterfaceShape<IComponent> && kInterfaceShape<IAudioProcessor> &&
              kInterfaceShape<IProcessContextRequirements>);
static_assert(kInterfaceShape<IEditController> && kInterfaceShape<IEditController2> &&
              kInterfaceShape<IMidiMapping> && kInterfaceShape<IUnitInfo>);
static_assert(kInterfaceShape<IPlugView> && kInterfaceShape<IEventHandler> &&
              kInterfaceShape<ITimerHandler>);
static_assert(kInterfaceShape<IHostApplication> && kInterfaceShape<IComponentHandler> &&
              kInterfaceShape<IComponentHandler2> && kInterfaceShape<IBStream>);
static_assert(kInterfaceShape<IEventList> && kInterfaceShape<IParameterChanges> &&
              kInterfaceShape<IParamValueQueue>);
static_assert(kInterfaceShape<IPlugFrame> && kInterfaceShape<IRunLoop> &&
              kInterfaceShape<IPlugInterfaceSupport>);

} // namespace halyard::vst3
