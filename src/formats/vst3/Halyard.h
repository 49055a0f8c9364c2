#pragma once

#include "engine/EditNotifier.h"
#include "engine/EditorSession.h"
#include "engine/Engine.h"
#include "formats/EditorFrame.h"
#include "formats/vst3/EventOutbox.h"
#include "formats/vst3/GestureQueue.h"
#include "formats/vst3/InputChanges.h"
#include "formats/vst3/Units.h"
#include "platform/TickClock.h"
#include "vst3/Interfaces.h"
#include "vst3/RefCount.h"
#include "vst3/StateSlots.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

class View;

// The plug-in as a VST 3 host sees it: one object that is the component (buses, processing,
// state), the audio processor and the edit controller (parameters, units, the editor), each
// translated to the engine, which decides everything a format shares. A host may call any of
// them on its interface thread and the audio thread at once; what each touches is tagged below.
//
// Parameter values travel two roads from a host. The audio thread's road, the parameter changes
// of process(), stores each value through the engine, which sends it. The interface thread's
// road, setParamNormalized, only tells the controller what the host shows: hosts deliver every
// change on the first road too (they must, for a component apart from its controller), and a
// value stored on both would wait for the instrument twice, each time in another order against
// the block's other changes. In one object the controller shows the engine's stored values, so
// the second road has nothing left to do.
//
// Values the instrument reports go back to the host as output parameter changes of the block
// that applied them (the audio thread's road back). Edits in the editor come on the editor
// thread and go to the host's component handler on the interface thread through a
// GestureQueue: on Linux a timer of the host's run loop drains it, on Windows the editor's
// thread is the interface thread and drains it at once.
//
// Lifetime: created by the factory with one reference; the last release deletes it. Views hold
// a reference, so the object outlives its editor.
class Halyard final : public abi::ComponentStateSlots,
                      public abi::IAudioProcessor,
                      public abi::IProcessContextRequirements,
                      public abi::ControllerStateSlots,
                      public abi::IUnitInfo,
                      private engine::EditNotifier {
public:
    // Input events echoed per block at most; a host's block with more drops the rest.
    static constexpr std::size_t kMaxEchoes = 512;

    // `portSystem` makes the MIDI system the plug-in opens its own ports in. Allocates; throws
    // std::bad_alloc.
    Halyard(const platform::TickClock& clock,
            engine::DirectPorts::System portSystem = &ports::openSystemPorts);

    Halyard(const Halyard&) = delete;
    Halyard& operator=(const Halyard&) = delete;
    Halyard(Halyard&&) = delete;
    Halyard& operator=(Halyard&&) = delete;

    // ---- FUnknown [any thread]
    abi::tresult HALYARD_VST3CALL queryInterface(const abi::TUID* iid,
                                                 void** out) noexcept override;
    std::uint32_t HALYARD_VST3CALL addRef() noexcept override;
    std::uint32_t HALYARD_VST3CALL release() noexcept override;

    // ---- IPluginBase [interface thread], shared by the component and the controller
    abi::tresult HALYARD_VST3CALL initialize(abi::FUnknown* context) noexcept override;
    abi::tresult HALYARD_VST3CALL terminate() noexcept override;

    // ---- IComponent [interface thread]; bus setup may also come on the audio thread
    abi::tresult HALYARD_VST3CALL getControllerClassId(abi::TUID* cid) noexcept override;
    abi::tresult HALYARD_VST3CALL setIoMode(abi::IoMode mode) noexcept override;
    std::int32_t HALYARD_VST3CALL getBusCount(abi::MediaType type,
                                              abi::BusDirection direction) noexcept override;
    abi::tresult HALYARD_VST3CALL getBusInfo(abi::MediaType type, abi::BusDirection direction,
                                             std::int32_t index,
                                             abi::BusInfo* info) noexcept override;
    abi::tresult HALYARD_VST3CALL getRoutingInfo(const abi::RoutingInfo* in,
                                                 abi::RoutingInfo* out) noexcept override;
    abi::tresult HALYARD_VST3CALL activateBus(abi::MediaType type, abi::BusDirection direction,
                                              std::int32_t index,
                                              abi::TBool state) noexcept override;
    abi::tresult HALYARD_VST3CALL setActive(abi::TBool state) noexcept override;
    abi::tresult restoreState(abi::IBStream* state) noexcept override;
    abi::tresult storeState(abi::IBStream* state) noexcept override;

    // ---- IAudioProcessor
    abi::tresult HALYARD_VST3CALL setBusArrangements(const abi::SpeakerArrangement* inputs,
                                                     std::int32_t numInputs,
                                                     const abi::SpeakerArrangement* outputs,
                                                     std::int32_t numOutputs) noexcept override;
    abi::tresult HALYARD_VST3CALL getBusArrangement(abi::BusDirection direction, std::int32_t index,
                                                    abi::SpeakerArrangement* out) noexcept override;
    abi::tresult HALYARD_VST3CALL
    canProcessSampleSize(abi::SymbolicSampleSize size) noexcept override;
    std::uint32_t HALYARD_VST3CALL getLatencySamples() noexcept override;
    abi::tresult HALYARD_VST3CALL setupProcessing(const abi::ProcessSetup* setup) noexcept override;
    abi::tresult HALYARD_VST3CALL setProcessing(abi::TBool state) noexcept override;
    // [audio thread]
    abi::tresult HALYARD_VST3CALL process(abi::ProcessData* data) noexcept override;
    std::uint32_t HALYARD_VST3CALL getTailSamples() noexcept override;

    // ---- IProcessContextRequirements: the plug-in reads no transport.
    std::uint32_t HALYARD_VST3CALL getProcessContextRequirements() noexcept override;

    // ---- IEditController [interface thread]; the conversions may also come on the audio thread
    abi::tresult HALYARD_VST3CALL setComponentState(abi::IBStream* state) noexcept override;
    abi::tresult restoreControllerState(abi::IBStream* state) noexcept override;
    abi::tresult storeControllerState(abi::IBStream* state) noexcept override;
    std::int32_t HALYARD_VST3CALL getParameterCount() noexcept override;
    abi::tresult HALYARD_VST3CALL getParameterInfo(std::int32_t index,
                                                   abi::ParameterInfo* info) noexcept override;
    abi::tresult HALYARD_VST3CALL getParamStringByValue(abi::ParamID id, abi::ParamValue normalized,
                                                        abi::String128 text) noexcept override;
    abi::tresult HALYARD_VST3CALL getParamValueByString(
        abi::ParamID id, const abi::char16* text, abi::ParamValue* normalized) noexcept override;
    abi::ParamValue HALYARD_VST3CALL
    normalizedParamToPlain(abi::ParamID id, abi::ParamValue normalized) noexcept override;
    abi::ParamValue HALYARD_VST3CALL
    plainParamToNormalized(abi::ParamID id, abi::ParamValue plain) noexcept override;
    abi::ParamValue HALYARD_VST3CALL getParamNormalized(abi::ParamID id) noexcept override;
    abi::tresult HALYARD_VST3CALL setParamNormalized(abi::ParamID id,
                                                     abi::ParamValue value) noexcept override;
    abi::tresult HALYARD_VST3CALL
    setComponentHandler(abi::IComponentHandler* handler) noexcept override;
    abi::IPlugView* HALYARD_VST3CALL createView(abi::FIDString name) noexcept override;

    // ---- IUnitInfo [interface thread]
    std::int32_t HALYARD_VST3CALL getUnitCount() noexcept override;
    abi::tresult HALYARD_VST3CALL getUnitInfo(std::int32_t index,
                                              abi::UnitInfo* info) noexcept override;
    std::int32_t HALYARD_VST3CALL getProgramListCount() noexcept override;
    abi::tresult HALYARD_VST3CALL getProgramListInfo(std::int32_t index,
                                                     abi::ProgramListInfo* info) noexcept override;
    abi::tresult HALYARD_VST3CALL getProgramName(abi::ProgramListID list, std::int32_t program,
                                                 abi::String128 name) noexcept override;
    abi::tresult HALYARD_VST3CALL getProgramInfo(abi::ProgramListID list, std::int32_t program,
                                                 abi::FIDString attribute,
                                                 abi::String128 value) noexcept override;
    abi::tresult HALYARD_VST3CALL hasProgramPitchNames(abi::ProgramListID list,
                                                       std::int32_t program) noexcept override;
    abi::tresult HALYARD_VST3CALL getProgramPitchName(abi::ProgramListID list, std::int32_t program,
                                                      std::int16_t pitch,
                                                      abi::String128 name) noexcept override;
    abi::UnitID HALYARD_VST3CALL getSelectedUnit() noexcept override;
    abi::tresult HALYARD_VST3CALL selectUnit(abi::UnitID id) noexcept override;
    abi::tresult HALYARD_VST3CALL getUnitByBus(abi::MediaType type, abi::BusDirection direction,
                                               std::int32_t busIndex, std::int32_t channel,
                                               abi::UnitID* unit) noexcept override;
    abi::tresult HALYARD_VST3CALL setUnitProgramData(std::int32_t listOrUnit, std::int32_t program,
                                                     abi::IBStream* data) noexcept override;

    // ---- The editor, for View [interface thread]
    [[nodiscard]] abi::FUnknown* hostContext() const noexcept { return context_; }
    bool editorSize(int& width, int& height) noexcept { return editor_.size(width, height); }
    // Opens the editor window for `view` in `parent`; a window another view holds closes first.
    bool openEditor(const View* view, void* parent) noexcept;
    // Closes the window when `view` holds it, then tells the host what the editor did last.
    void closeEditor(const View* view) noexcept;
    // Hands the editor's queued gestures to the host's component handler.
    void deliverGestures() noexcept;

private:
    ~Halyard() override;

    // [editor thread] The editor's edits, queued for the interface thread.
    void beginEdit(std::size_t index) noexcept override;
    void valueChanged(std::size_t index, float normalized) noexcept override;
    void endEdit(std::size_t index) noexcept override;

    // [audio thread] The steps of process().
    void takeEvents(abi::IEventList& events) noexcept;
    void sendEvents(abi::IEventList* out, const engine::HostMessages& messages) noexcept;
    void reportValues(abi::IParameterChanges* out) noexcept;

    [[nodiscard]] bool isParameter(abi::ParamID id) const noexcept { return engine_.isIndex(id); }

    abi::RefCount refs_;
    engine::Engine engine_;
    UnitTable units_;

    // [interface thread]
    abi::FUnknown* context_ = nullptr;
    abi::IComponentHandler* handler_ = nullptr;
    const View* editorOwner_ = nullptr;
    bool initialized_ = false;
    bool active_ = false;

    // [audio thread]
    InputChanges inputChanges_;
    EventOutbox outbox_;
    std::array<abi::Event, kMaxEchoes> echoes_{};
    std::size_t echoCount_ = 0;

    GestureQueue gestures_; // [editor thread] in, [interface thread] out
    engine::EditorSession session_{engine_, *this};
    // Last, so that it closes a window left open before anything it shows is gone.
    EditorFrame editor_;
};

} // namespace halyard::formats::vst3
