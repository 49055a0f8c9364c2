/*
 * Lets a test find out which function each slot of an interface's table leads to. Every override
 * stores its own name in a Journal and returns a neutral result; the test builds a recorder on a
 * Journal, calls a slot through the interface and reads the name back. Recorder supplies the
 * functions shared by all interfaces and the two helpers that write the name, PluginBaseRecorder
 * adds the start and stop pair, and the component and controller bases leave out setState and
 * getState, so that separate objects and one joined object can each complete them in their own
 * way.
 */
#pragma once

// An implementation of every VST 3 interface class of src/vst3/ whose functions only note their
// own name, so a test can call a table slot the way a host does and see which function it
// reached. Parameters are unnamed and never read: the slot test calls every slot with zeros.

#include "vst3/Interfaces.h"
#include "vst3/StateSlots.h"

#include <cstdint>

namespace halyard::vst3::test {

// The name of the function that ran last.
struct Journal {
    // Null until the first call, then overwritten by each one, so a test has to read it before it
    // calls the next slot. Setting it back to null between calls shows whether a slot recorded
    // anything at all.
    const char* last = nullptr;
};

// Implements the three functions that begin every interface's table, for whichever interface it is
// given. The derived recorders add only the functions that follow them.
template <class Interface> class Recorder : public Interface {
public:
    // Keeps a reference, so the Journal has to outlive the recorder. Several recorders may share
    // one Journal, and the last call on any of them wins.
    explicit Recorder(Journal& journal) noexcept : journal_(journal) {}

    // Reports success without writing the out pointer, so a caller must not use that pointer
    // afterwards.
    tresult HALYARD_VST3CALL queryInterface(const TUID*, void**) noexcept override {
        return note("queryInterface");
    }
    // No references are counted: addRef and release both answer 0, and release does not destroy
    // the object. Its lifetime belongs to whoever created it.
    std::uint32_t HALYARD_VST3CALL addRef() noexcept override { return count("addRef"); }
    std::uint32_t HALYARD_VST3CALL release() noexcept override { return count("release"); }

protected:
    // Protected and not virtual, so a recorder cannot be deleted through this base; it is
    // destroyed as its own final type.
    ~Recorder() = default;
    // Stores the pointer, not a copy of the text, so the name has to outlive the Journal's use of
    // it; the callers here pass string literals. Because it returns a result code, a slot can
    // record and answer in one statement.
    tresult note(const char* name) noexcept {
        journal_.last = name;
        return kResultOk;
    }
    // The counterpart of note for slots with an unsigned result: it records through note, drops
    // the result code and answers a plain 0.
    std::uint32_t count(const char* name) noexcept {
        note(name);
        return 0;
    }

private:
    Journal& journal_;
};

// Adds initialize and terminate for the interfaces that a host starts and stops, here the
// component and the controller. The other recorders derive from Recorder directly.
template <class Interface> class PluginBaseRecorder : public Recorder<Interface> {
public:
    using Recorder<Interface>::Recorder;
    // The base depends on the template parameter, so an unqualified note would not be looked up in
    // it; this-> delays the lookup until the type is known. The recorders that are not templates
    // can call note plainly.
    tresult HALYARD_VST3CALL initialize(FUnknown*) noexcept override {
        return this->note("initialize");
    }
    tresult HALYARD_VST3CALL terminate() noexcept override { return this->note("terminate"); }

protected:
    ~PluginBaseRecorder() = default;
};

// ---- The plug-in's side

class FactoryRecorder final : public Recorder<IPluginFactory3> {
public:
    using Recorder::Recorder;
    // The third factory interface extends the two before it, so this one object covers the slots
    // of all three generations. The info structures are left unfilled although the answer is
    // kResultOk.
    tresult HALYARD_VST3CALL getFactoryInfo(PFactoryInfo*) noexcept override {
        return note("getFactoryInfo");
    }
    // The result code doubles as the integer answer: kResultOk is 0, so the factory seems to hold
    // no classes. The other slots that return a count through note work the same way.
    std::int32_t HALYARD_VST3CALL countClasses() noexcept override { return note("countClasses"); }
    tresult HALYARD_VST3CALL getClassInfo(std::int32_t, PClassInfo*) noexcept override {
        return note("getClassInfo");
    }
    tresult HALYARD_VST3CALL createInstance(const TUID*, const TUID*, void**) noexcept override {
        return note("createInstance");
    }
    tresult HALYARD_VST3CALL getClassInfo2(std::int32_t, PClassInfo2*) noexcept override {
        return note("getClassInfo2");
    }
    tresult HALYARD_VST3CALL getClassInfoUnicode(std::int32_t, PClassInfoW*) noexcept override {
        return note("getClassInfoUnicode");
    }
    tresult HALYARD_VST3CALL setHostContext(FUnknown*) noexcept override {
        return note("setHostContext");
    }
};

// IComponent's functions but its two state slots, which the single object below routes through
// ComponentStateSlots.
template <class Base> class ComponentRecorderBase : public PluginBaseRecorder<Base> {
public:
    using PluginBaseRecorder<Base>::PluginBaseRecorder;
    // The class id is not written, so only the recorded name is of use to the caller.
    tresult HALYARD_VST3CALL getControllerClassId(TUID*) noexcept override {
        return this->note("getControllerClassId");
    }
    tresult HALYARD_VST3CALL setIoMode(IoMode) noexcept override { return this->note("setIoMode"); }
    std::int32_t HALYARD_VST3CALL getBusCount(MediaType, BusDirection) noexcept override {
        return this->note("getBusCount");
    }
    tresult HALYARD_VST3CALL getBusInfo(MediaType, BusDirection, std::int32_t,
                                        BusInfo*) noexcept override {
        return this->note("getBusInfo");
    }
    tresult HALYARD_VST3CALL getRoutingInfo(const RoutingInfo*, RoutingInfo*) noexcept override {
        return this->note("getRoutingInfo");
    }
    tresult HALYARD_VST3CALL activateBus(MediaType, BusDirection, std::int32_t,
                                         TBool) noexcept override {
        // Nothing is remembered about buses or the active state, so the slots can be called in any
        // order and as often as a test likes.
        return this->note("activateBus");
    }
    tresult HALYARD_VST3CALL setActive(TBool) noexcept override { return this->note("setActive"); }

protected:
    ~ComponentRecorderBase() = default;
};

// Completes the component as an object of its own, with setState and getState overridden directly.
// The joined object further down cannot do this, because its controller half has two functions
// with the same names and parameters.
class ComponentRecorder final : public ComponentRecorderBase<IComponent> {
public:
    using ComponentRecorderBase::ComponentRecorderBase;
    tresult HALYARD_VST3CALL setState(IBStream*) noexcept override { return note("setState"); }
    tresult HALYARD_VST3CALL getState(IBStream*) noexcept override { return note("getState"); }
};

class AudioProcessorRecorder final : public Recorder<IAudioProcessor> {
public:
    using Recorder::Recorder;
    // The parameter types have to match the interface exactly, or override stops the build. That
    // ties each recorder to the declared signatures, while the test checks the order of the slots.
    tresult HALYARD_VST3CALL setBusArrangements(const SpeakerArrangement*, std::int32_t,
                                                const SpeakerArrangement*,
                                                std::int32_t) noexcept override {
        return note("setBusArrangements");
    }
    tresult HALYARD_VST3CALL getBusArrangement(BusDirection, std::int32_t,
                                               SpeakerArrangement*) noexcept override {
        return note("getBusArrangement");
    }
    tresult HALYARD_VST3CALL canProcessSampleSize(SymbolicSampleSize) noexcept override {
        return note("canProcessSampleSize");
    }
    // Latency is an unsigned number of samples, so this goes through count and answers 0;
    // getTailSamples does the same.
    std::uint32_t HALYARD_VST3CALL getLatencySamples() noexcept override {
        return count("getLatencySamples");
    }
    tresult HALYARD_VST3CALL setupProcessing(const ProcessSetup*) noexcept override {
        return note("setupProcessing");
    }
    tresult HALYARD_VST3CALL setProcessing(TBool) noexcept override {
        return note("setProcessing");
    }
    // The process data is not touched, so a null pointer is a valid argument here.
    tresult HALYARD_VST3CALL process(ProcessData*) noexcept override { return note("process"); }
    std::uint32_t HALYARD_VST3CALL getTailSamples() noexcept override {
        return count("getTailSamples");
    }
};

class ProcessContextRequirementsRecorder final : public Recorder<IProcessContextRequirements> {
public:
    using Recorder::Recorder;
    // The interface's only function of its own, so it sits right after the three shared ones: slot
    // 3, counting from 0.
    std::uint32_t HALYARD_VST3CALL getProcessContextRequirements() noexcept override {
        return count("getProcessContextRequirements");
    }
};

// IEditController's functions but its two controller-state slots.
template <class Base> class EditControllerRecorderBase : public PluginBaseRecorder<Base> {
public:
    using PluginBaseRecorder<Base>::PluginBaseRecorder;
    // This state function can stay in the shared base because the component has none of that name;
    // only setState and getState clash.
    tresult HALYARD_VST3CALL setComponentState(IBStream*) noexcept override {
        return this->note("setComponentState");
    }
    std::int32_t HALYARD_VST3CALL getParameterCount() noexcept override {
        return this->note("getParameterCount");
    }
    tresult HALYARD_VST3CALL getParameterInfo(std::int32_t, ParameterInfo*) noexcept override {
        return this->note("getParameterInfo");
    }
    tresult HALYARD_VST3CALL getParamStringByValue(ParamID, ParamValue,
                                                   String128) noexcept override {
        return this->note("getParamStringByValue");
    }
    tresult HALYARD_VST3CALL getParamValueByString(ParamID, const char16*,
                                                   ParamValue*) noexcept override {
        return this->note("getParamValueByString");
    }
    // The result code converts to the floating-point ParamValue, so the caller gets 0.0 whatever
    // value it passed in. The next two functions answer in the same way.
    ParamValue HALYARD_VST3CALL normalizedParamToPlain(ParamID, ParamValue) noexcept override {
        return this->note("normalizedParamToPlain");
    }
    ParamValue HALYARD_VST3CALL plainParamToNormalized(ParamID, ParamValue) noexcept override {
        return this->note("plainParamToNormalized");
    }
    ParamValue HALYARD_VST3CALL getParamNormalized(ParamID) noexcept override {
        return this->note("getParamNormalized");
    }
    tresult HALYARD_VST3CALL setParamNormalized(ParamID, ParamValue) noexcept override {
        return this->note("setParamNormalized");
    }
    tresult HALYARD_VST3CALL setComponentHandler(IComponentHandler*) noexcept override {
        return this->note("setComponentHandler");
    }
    // The result is a pointer, so the code from note cannot be returned. The name is recorded
    // first, and null tells the caller that there is no view.
    IPlugView* HALYARD_VST3CALL createView(FIDString) noexcept override {
        this->note("createView");
        return nullptr;
    }

protected:
    ~EditControllerRecorderBase() = default;
};

// The controller as an object of its own. It records the same "setState" and "getState" as
// ComponentRecorder, so a test has to know which of the two objects it called.
class EditControllerRecorder final : public EditControllerRecorderBase<IEditController> {
public:
    using EditControllerRecorderBase::EditControllerRecorderBase;
    tresult HALYARD_VST3CALL setState(IBStream*) noexcept override { return note("setState"); }
    tresult HALYARD_VST3CALL getState(IBStream*) noexcept override { return note("getState"); }
};

// One object that is component and controller, the way the plug-in is built: the state slots
// of each interface reach functions of their own.
class SingleObjectRecorder final : public ComponentRecorderBase<ComponentStateSlots>,
                                   public EditControllerRecorderBase<ControllerStateSlots> {
public:
    // The two bases come from different Recorder instantiations, so the object holds two journal
    // references. Both are given the same Journal, and a call through either interface shows up in
    // one place.
    explicit SingleObjectRecorder(Journal& journal) noexcept
        : ComponentRecorderBase(journal), EditControllerRecorderBase(journal) {}
    // Both bases have a note, so a plain call would be ambiguous and one has to be named. Either
    // would do, since they write to the same Journal. The four state functions record four
    // different names, which shows whether a state slot reached the component's or the
    // controller's function.
    tresult restoreState(IBStream*) noexcept override {
        return ComponentRecorderBase::note("restoreState");
    }
    tresult storeState(IBStream*) noexcept override {
        return ComponentRecorderBase::note("storeState");
    }
    // Recorded through the component base although it concerns the controller; only the name
    // passed in tells the two apart.
    tresult restoreControllerState(IBStream*) noexcept override {
        return ComponentRecorderBase::note("restoreControllerState");
    }
    tresult storeControllerState(IBStream*) noexcept override {
        return ComponentRecorderBase::note("storeControllerState");
    }
};

// Holds only the shared functions and these three: the interface is separate from IEditController
// and has a table of its own, so it needs its own recorder.
class EditController2Recorder final : public Recorder<IEditController2> {
public:
    using Recorder::Recorder;
    tresult HALYARD_VST3CALL setKnobMode(KnobMode) noexcept override { return note("setKnobMode"); }
    tresult HALYARD_VST3CALL openHelp(TBool) noexcept override { return note("openHelp"); }
    tresult HALYARD_VST3CALL openAboutBox(TBool) noexcept override { return note("openAboutBox"); }
};

class MidiMappingRecorder final : public Recorder<IMidiMapping> {
public:
    using Recorder::Recorder;
    // Answers kResultOk without writing the parameter id. A caller that took this for a real
    // mapping would read whatever its variable held before.
    tresult HALYARD_VST3CALL getMidiControllerAssignment(std::int32_t, std::int16_t, CtrlNumber,
                                                         ParamID*) noexcept override {
        return note("getMidiControllerAssignment");
    }
};

class UnitInfoRecorder final : public Recorder<IUnitInfo> {
public:
    using Recorder::Recorder;
    // Answers 0 units, and getProgramListCount 0 lists, yet getUnitInfo and getProgramListInfo
    // still report success for any index, because arguments are not checked.
    std::int32_t HALYARD_VST3CALL getUnitCount() noexcept override { return note("getUnitCount"); }
    tresult HALYARD_VST3CALL getUnitInfo(std::int32_t, UnitInfo*) noexcept override {
        return note("getUnitInfo");
    }
    std::int32_t HALYARD_VST3CALL getProgramListCount() noexcept override {
        return note("getProgramListCount");
    }
    tresult HALYARD_VST3CALL getProgramListInfo(std::int32_t, ProgramListInfo*) noexcept override {
        return note("getProgramListInfo");
    }
    tresult HALYARD_VST3CALL getProgramName(ProgramListID, std::int32_t,
                                            String128) noexcept override {
        return note("getProgramName");
    }
    tresult HALYARD_VST3CALL getProgramInfo(ProgramListID, std::int32_t, FIDString,
                                            String128) noexcept override {
        return note("getProgramInfo");
    }
    tresult HALYARD_VST3CALL hasProgramPitchNames(ProgramListID, std::int32_t) noexcept override {
        return note("hasProgramPitchNames");
    }
    // Differs from hasProgramPitchNames, the slot before it, by little more than the verb, so the
    // recorded text has to be exact for a swap of the two to show.
    tresult HALYARD_VST3CALL getProgramPitchName(ProgramListID, std::int32_t, std::int16_t,
                                                 String128) noexcept override {
        return note("getProgramPitchName");
    }
    // The result code converts to a UnitID of 0, which in VST 3 is the root unit.
    UnitID HALYARD_VST3CALL getSelectedUnit() noexcept override { return note("getSelectedUnit"); }
    tresult HALYARD_VST3CALL selectUnit(UnitID) noexcept override { return note("selectUnit"); }
    tresult HALYARD_VST3CALL getUnitByBus(MediaType, BusDirection, std::int32_t, std::int32_t,
                                          UnitID*) noexcept override {
        return note("getUnitByBus");
    }
    tresult HALYARD_VST3CALL setUnitProgramData(std::int32_t, std::int32_t,
                                                IBStream*) noexcept override {
        return note("setUnitProgramData");
    }
};

class PlugViewRecorder final : public Recorder<IPlugView> {
public:
    using Recorder::Recorder;
    tresult HALYARD_VST3CALL isPlatformTypeSupported(FIDString) noexcept override {
        return note("isPlatformTypeSupported");
    }
    // The parent window is neither used nor kept, so no matching call to removed is needed, and a
    // null parent does no harm.
    tresult HALYARD_VST3CALL attached(void*, FIDString) noexcept override {
        return note("attached");
    }
    tresult HALYARD_VST3CALL removed() noexcept override { return note("removed"); }
    tresult HALYARD_VST3CALL onWheel(float) noexcept override { return note("onWheel"); }
    tresult HALYARD_VST3CALL onKeyDown(char16, std::int16_t, std::int16_t) noexcept override {
        return note("onKeyDown");
    }
    tresult HALYARD_VST3CALL onKeyUp(char16, std::int16_t, std::int16_t) noexcept override {
        return note("onKeyUp");
    }
    tresult HALYARD_VST3CALL getSize(ViewRect*) noexcept override { return note("getSize"); }
    tresult HALYARD_VST3CALL onSize(ViewRect*) noexcept override { return note("onSize"); }
    tresult HALYARD_VST3CALL onFocus(TBool) noexcept override { return note("onFocus"); }
    // The frame is not stored and no reference is taken, so it may be destroyed while this view
    // still exists.
    tresult HALYARD_VST3CALL setFrame(IPlugFrame*) noexcept override { return note("setFrame"); }
    tresult HALYARD_VST3CALL canResize() noexcept override { return note("canResize"); }
    tresult HALYARD_VST3CALL checkSizeConstraint(ViewRect*) noexcept override {
        return note("checkSizeConstraint");
    }
};

class EventHandlerRecorder final : public Recorder<IEventHandler> {
public:
    using Recorder::Recorder;
    // The function returns nothing, so the result of note is dropped and the Journal holds the
    // only trace of the call. The descriptor is not read from.
    void HALYARD_VST3CALL onFDIsSet(int) noexcept override { note("onFDIsSet"); }
};

class TimerHandlerRecorder final : public Recorder<ITimerHandler> {
public:
    using Recorder::Recorder;
    // Like onFDIsSet, this leaves nothing but its name; a second tick looks the same as the first
    // unless the Journal was reset in between.
    void HALYARD_VST3CALL onTimer() noexcept override { note("onTimer"); }
};

// ---- The host's side

class HostApplicationRecorder final : public Recorder<IHostApplication> {
public:
    using Recorder::Recorder;
    tresult HALYARD_VST3CALL getName(String128) noexcept override { return note("getName"); }
    // The plug-in's factory records the same name for its own createInstance. The Journal does not
    // say which interface was called, so a test has to check one object at a time.
    tresult HALYARD_VST3CALL createInstance(const TUID*, const TUID*, void**) noexcept override {
        return note("createInstance");
    }
};

class ComponentHandlerRecorder final : public Recorder<IComponentHandler> {
public:
    using Recorder::Recorder;
    // Begin, perform and end are not matched up: an endEdit without a beginEdit is recorded and
    // answered like any other call.
    tresult HALYARD_VST3CALL beginEdit(ParamID) noexcept override { return note("beginEdit"); }
    tresult HALYARD_VST3CALL performEdit(ParamID, ParamValue) noexcept override {
        return note("performEdit");
    }
    tresult HALYARD_VST3CALL endEdit(ParamID) noexcept override { return note("endEdit"); }
    tresult HALYARD_VST3CALL restartComponent(std::int32_t) noexcept override {
        return note("restartComponent");
    }
};

class ComponentHandler2Recorder final : public Recorder<IComponentHandler2> {
public:
    using Recorder::Recorder;
    // This interface does not include the functions of IComponentHandler; its table starts again
    // with the three shared ones, so setDirty is slot 3, counting from 0.
    tresult HALYARD_VST3CALL setDirty(TBool) noexcept override { return note("setDirty"); }
    tresult HALYARD_VST3CALL requestOpenEditor(FIDString) noexcept override {
        return note("requestOpenEditor");
    }
    tresult HALYARD_VST3CALL startGroupEdit() noexcept override { return note("startGroupEdit"); }
    tresult HALYARD_VST3CALL finishGroupEdit() noexcept override { return note("finishGroupEdit"); }
};

class StreamRecorder final : public Recorder<IBStream> {
public:
    using Recorder::Recorder;
    // Neither the buffer nor the number of bytes read is written, although the answer is
    // kResultOk. Code that trusts that number needs a real stream instead.
    tresult HALYARD_VST3CALL read(void*, std::int32_t, std::int32_t*) noexcept override {
        return note("read");
    }
    tresult HALYARD_VST3CALL write(const void*, std::int32_t, std::int32_t*) noexcept override {
        return note("write");
    }
    tresult HALYARD_VST3CALL seek(std::int64_t, SeekMode, std::int64_t*) noexcept override {
        return note("seek");
    }
    // The position is not written either, and seek moves nothing, since the recorder holds no
    // data.
    tresult HALYARD_VST3CALL tell(std::int64_t*) noexcept override { return note("tell"); }
};

class EventListRecorder final : public Recorder<IEventList> {
public:
    using Recorder::Recorder;
    // Answers 0, so code that loops over the list does nothing; addEvent reports success but keeps
    // no event, and the count stays 0.
    std::int32_t HALYARD_VST3CALL getEventCount() noexcept override {
        return note("getEventCount");
    }
    tresult HALYARD_VST3CALL getEvent(std::int32_t, Event*) noexcept override {
        return note("getEvent");
    }
    tresult HALYARD_VST3CALL addEvent(const Event*) noexcept override { return note("addEvent"); }
};

class ParameterChangesRecorder final : public Recorder<IParameterChanges> {
public:
    using Recorder::Recorder;
    // The name is also recorded by the controller recorders, where it counts the plug-in's
    // parameters; here it counts the queues of changes, and the answer is 0.
    std::int32_t HALYARD_VST3CALL getParameterCount() noexcept override {
        return note("getParameterCount");
    }
    IParamValueQueue* HALYARD_VST3CALL getParameterData(std::int32_t) noexcept override {
        note("getParameterData");
        return nullptr;
    }
    // Hands back null instead of a queue and leaves the index unwritten, so the result must not be
    // used to add points.
    IParamValueQueue* HALYARD_VST3CALL addParameterData(const ParamID*,
                                                        std::int32_t*) noexcept override {
        note("addParameterData");
        return nullptr;
    }
};

class ParamValueQueueRecorder final : public Recorder<IParamValueQueue> {
public:
    using Recorder::Recorder;
    // A ParamID is unsigned, so this uses count and answers 0, while the signed getPointCount
    // below goes through note.
    ParamID HALYARD_VST3CALL getParameterId() noexcept override { return count("getParameterId"); }
    std::int32_t HALYARD_VST3CALL getPointCount() noexcept override {
        return note("getPointCount");
    }
    tresult HALYARD_VST3CALL getPoint(std::int32_t, std::int32_t*, ParamValue*) noexcept override {
        return note("getPoint");
    }
    tresult HALYARD_VST3CALL addPoint(std::int32_t, ParamValue, std::int32_t*) noexcept override {
        return note("addPoint");
    }
};

class PlugFrameRecorder final : public Recorder<IPlugFrame> {
public:
    using Recorder::Recorder;
    // Only records the request: the view's onSize is not called back, as a real host would do.
    tresult HALYARD_VST3CALL resizeView(IPlugView*, ViewRect*) noexcept override {
        return note("resizeView");
    }
};

class RunLoopRecorder final : public Recorder<IRunLoop> {
public:
    using Recorder::Recorder;
    // The handler is not kept, so its onFDIsSet will not be called from here, and unregistering
    // one that was never registered succeeds too.
    tresult HALYARD_VST3CALL registerEventHandler(IEventHandler*, int) noexcept override {
        return note("registerEventHandler");
    }
    tresult HALYARD_VST3CALL unregisterEventHandler(IEventHandler*) noexcept override {
        return note("unregisterEventHandler");
    }
    // No timer is started, and the interval is ignored, so 0 is accepted as well.
    tresult HALYARD_VST3CALL registerTimer(ITimerHandler*, std::uint64_t) noexcept override {
        return note("registerTimer");
    }
    tresult HALYARD_VST3CALL unregisterTimer(ITimerHandler*) noexcept override {
        return note("unregisterTimer");
    }
};

class PlugInterfaceSupportRecorder final : public Recorder<IPlugInterfaceSupport> {
public:
    using Recorder::Recorder;
    // Answers kResultOk for any interface id, a null pointer included, so the result says nothing
    // about what is supported.
    tresult HALYARD_VST3CALL isPlugInterfaceSupported(const TUID*) noexcept override {
        return note("isPlugInterfaceSupported");
    }
};

} // namespace halyard::vst3::test
