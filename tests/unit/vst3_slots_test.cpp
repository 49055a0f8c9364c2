/*
 * Checks that the functions of each interface sit in the table of functions in the order a host
 * expects, since a host calls them by position and not by name. Recorder objects note the name of
 * the function that was reached in a shared journal. For each interface a row holds the pointer
 * and the expected names, and every listed slot is called blindly and its journal entry compared.
 * A function that is added, removed or moved in an interface shifts those behind it and shows up
 * as a wrong name.
 */
#include "Vst3Recorders.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halyard::vst3::test {
namespace {

// Calls slot `slot` of the interface pointer `object` the way a host does: the first word of the
// object points at the table of functions, and the object travels as the first argument. Every
// slot is called with zeros in place of its arguments; the recorders read none of them and the
// caller removes what it pushed, which holds on the 64-bit targets this test runs on (on 32-bit
// Windows the callee would).
static_assert(sizeof(void*) == 8);
void callSlot(void* object, std::size_t slot) {
    using AnySlot = std::uintptr_t (*)(void*, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                                       std::uintptr_t, std::uintptr_t);
    // Two steps of indirection: the object's first word is read as the address of the table, and
    // the table is then indexed like an array of plain functions.
    const AnySlot* table = *static_cast<const AnySlot* const*>(object);
    table[slot](object, 0, 0, 0, 0, 0);
}

// One row of the check. The length of slots decides how many functions are called, so a function
// appended to an interface is tested only once its name is appended here, and a name too many
// would call past the end of the table.
struct InterfaceSlots {
    const char* what;
    void* object;                   // the interface pointer a host would hold
    std::vector<const char*> slots; // the function expected at each slot, from slot 0
};

// Slots 0-2 of every interface, and 3-4 of those based on IPluginBase.
std::vector<const char*> slotsAfterUnknown(std::vector<const char*> own) {
    std::vector<const char*> slots{"queryInterface", "addRef", "release"};
    slots.insert(slots.end(), own.begin(), own.end());
    return slots;
}
std::vector<const char*> slotsAfterPluginBase(std::vector<const char*> own) {
    // The two names go in front of the interface's own before the three common ones are put in
    // front of all, so the first function of its own lands at slot 5.
    own.insert(own.begin(), {"initialize", "terminate"});
    return slotsAfterUnknown(std::move(own));
}

void expectSlots(Journal& journal, const InterfaceSlots& row) {
    SCOPED_TRACE(row.what);
    for (std::size_t slot = 0; slot < row.slots.size(); ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // Cleared before each call, so that a function which records nothing cannot pass on the
        // name left by the slot before it.
        journal.last = nullptr;
        callSlot(row.object, slot);
        // A fatal failure leaves only this function: the remaining slots of the row are skipped
        // and the caller goes on with the next row. It also keeps a null pointer from reaching the
        // text comparison.
        ASSERT_NE(journal.last, nullptr);
        EXPECT_STREQ(journal.last, row.slots[slot]);
    }
}

TEST(Vst3Slots, EachSlotReachesTheFunctionTheInterfaceNamesThere) {
    // Declared before the recorders that refer to it, so it is destroyed after them. They live on
    // the stack although slot 2 calls release on each, so a recorder's release must not delete it.
    Journal journal;
    FactoryRecorder factory{journal};
    ComponentRecorder component{journal};
    AudioProcessorRecorder processor{journal};
    ProcessContextRequirementsRecorder requirements{journal};
    EditControllerRecorder controller{journal};
    EditController2Recorder controller2{journal};
    MidiMappingRecorder midiMapping{journal};
    UnitInfoRecorder unitInfo{journal};
    PlugViewRecorder view{journal};
    EventHandlerRecorder eventHandler{journal};
    TimerHandlerRecorder timerHandler{journal};
    HostApplicationRecorder host{journal};
    ComponentHandlerRecorder handler{journal};
    ComponentHandler2Recorder handler2{journal};
    StreamRecorder stream{journal};
    EventListRecorder events{journal};
    ParameterChangesRecorder changes{journal};
    ParamValueQueueRecorder queue{journal};
    PlugFrameRecorder frame{journal};
    RunLoopRecorder runLoop{journal};
    PlugInterfaceSupportRecorder support{journal};

    // The three factory interfaces extend one another, so one list serves them all. The first has
    // the three common functions and four of its own, hence the 7 names up to createInstance; the
    // second adds getClassInfo2, hence 8; the third uses all ten.
    const std::vector<const char*> factorySlots =
        slotsAfterUnknown({"getFactoryInfo", "countClasses", "getClassInfo", "createInstance",
                           "getClassInfo2", "getClassInfoUnicode", "setHostContext"});
    // Each row casts to the interface before the pointer becomes a void pointer. The cast picks
    // the part of the object that belongs to that interface; without it the row would hold the
    // start of the object, whose table may be another one. Slots count from the common functions:
    // process, for instance, is the seventh of its interface's own and so sits at slot 9.
    const InterfaceSlots table[] = {
        {"IPluginFactory",
         static_cast<IPluginFactory*>(&factory),
         {factorySlots.begin(), factorySlots.begin() + 7}},
        {"IPluginFactory2",
         static_cast<IPluginFactory2*>(&factory),
         {factorySlots.begin(), factorySlots.begin() + 8}},
        {"IPluginFactory3", static_cast<IPluginFactory3*>(&factory), factorySlots},
        {"IComponent", static_cast<IComponent*>(&component),
         slotsAfterPluginBase({"getControllerClassId", "setIoMode", "getBusCount", "getBusInfo",
                               "getRoutingInfo", "activateBus", "setActive", "setState",
                               "getState"})},
        {"IAudioProcessor", static_cast<IAudioProcessor*>(&processor),
         slotsAfterUnknown({"setBusArrangements", "getBusArrangement", "canProcessSampleSize",
                            "getLatencySamples", "setupProcessing", "setProcessing", "process",
                            "getTailSamples"})},
        {"IProcessContextRequirements", static_cast<IProcessContextRequirements*>(&requirements),
         slotsAfterUnknown({"getProcessContextRequirements"})},
        {"IEditController", static_cast<IEditController*>(&controller),
         slotsAfterPluginBase({"setComponentState", "setState", "getState", "getParameterCount",
                               "getParameterInfo", "getParamStringByValue", "getParamValueByString",
                               "normalizedParamToPlain", "plainParamToNormalized",
                               "getParamNormalized", "setParamNormalized", "setComponentHandler",
                               "createView"})},
        {"IEditController2", static_cast<IEditController2*>(&controller2),
         slotsAfterUnknown({"setKnobMode", "openHelp", "openAboutBox"})},
        {"IMidiMapping", static_cast<IMidiMapping*>(&midiMapping),
         slotsAfterUnknown({"getMidiControllerAssignment"})},
        {"IUnitInfo", static_cast<IUnitInfo*>(&unitInfo),
         slotsAfterUnknown({"getUnitCount", "getUnitInfo", "getProgramListCount",
                            "getProgramListInfo", "getProgramName", "getProgramInfo",
                            "hasProgramPitchNames", "getProgramPitchName", "getSelectedUnit",
                            "selectUnit", "getUnitByBus", "setUnitProgramData"})},
        {"IPlugView", static_cast<IPlugView*>(&view),
         slotsAfterUnknown({"isPlatformTypeSupported", "attached", "removed", "onWheel",
                            "onKeyDown", "onKeyUp", "getSize", "onSize", "onFocus", "setFrame",
                            "canResize", "checkSizeConstraint"})},
        {"IEventHandler", static_cast<IEventHandler*>(&eventHandler),
         slotsAfterUnknown({"onFDIsSet"})},
        {"ITimerHandler", static_cast<ITimerHandler*>(&timerHandler),
         slotsAfterUnknown({"onTimer"})},
        {"IHostApplication", static_cast<IHostApplication*>(&host),
         slotsAfterUnknown({"getName", "createInstance"})},
        {"IComponentHandler", static_cast<IComponentHandler*>(&handler),
         slotsAfterUnknown({"beginEdit", "performEdit", "endEdit", "restartComponent"})},
        {"IComponentHandler2", static_cast<IComponentHandler2*>(&handler2),
         slotsAfterUnknown({"setDirty", "requestOpenEditor", "startGroupEdit", "finishGroupEdit"})},
        {"IBStream", static_cast<IBStream*>(&stream),
         slotsAfterUnknown({"read", "write", "seek", "tell"})},
        {"IEventList", static_cast<IEventList*>(&events),
         slotsAfterUnknown({"getEventCount", "getEvent", "addEvent"})},
        {"IParameterChanges", static_cast<IParameterChanges*>(&changes),
         slotsAfterUnknown({"getParameterCount", "getParameterData", "addParameterData"})},
        {"IParamValueQueue", static_cast<IParamValueQueue*>(&queue),
         slotsAfterUnknown({"getParameterId", "getPointCount", "getPoint", "addPoint"})},
        {"IPlugFrame", static_cast<IPlugFrame*>(&frame), slotsAfterUnknown({"resizeView"})},
        {"IRunLoop", static_cast<IRunLoop*>(&runLoop),
         slotsAfterUnknown({"registerEventHandler", "unregisterEventHandler", "registerTimer",
                            "unregisterTimer"})},
        {"IPlugInterfaceSupport", static_cast<IPlugInterfaceSupport*>(&support),
         slotsAfterUnknown({"isPlugInterfaceSupported"})},
    };
    for (const InterfaceSlots& row : table) {
        expectSlots(journal, row);
    }
}

// One object that is both component and controller: the interfaces' two state slots of the same
// name reach different functions, so the model's state is never stored as the controller's.
TEST(Vst3Slots, ASingleObjectKeepsComponentAndControllerStateApart) {
    Journal journal;
    SingleObjectRecorder object{journal};
    // Both rows use the same object through different parts of it. The component's state functions
    // are at slots 12 and 13, behind seven others of its own, while the controller's are at 6 and
    // 7, behind setComponentState. The names restoreState and restoreControllerState tell in the
    // journal which of the two was reached.
    const InterfaceSlots table[] = {
        {"IComponent of the single object", static_cast<IComponent*>(&object),
         slotsAfterPluginBase({"getControllerClassId", "setIoMode", "getBusCount", "getBusInfo",
                               "getRoutingInfo", "activateBus", "setActive", "restoreState",
                               "storeState"})},
        {"IEditController of the single object", static_cast<IEditController*>(&object),
         slotsAfterPluginBase(
             {"setComponentState", "restoreControllerState", "storeControllerState",
              "getParameterCount", "getParameterInfo", "getParamStringByValue",
              "getParamValueByString", "normalizedParamToPlain", "plainParamToNormalized",
              "getParamNormalized", "setParamNormalized", "setComponentHandler", "createView"})},
    };
    for (const InterfaceSlots& row : table) {
        expectSlots(journal, row);
    }
}

} // namespace
} // namespace halyard::vst3::test
