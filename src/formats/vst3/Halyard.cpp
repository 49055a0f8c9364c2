#include "formats/vst3/Halyard.h"

#include "editor/Editor.h"
#include "formats/vst3/StateRecord.h"
#include "formats/vst3/View.h"
#include "vst3/InterfaceTable.h"
#include "vst3/Utf16.h"

#include <algorithm>
#include <new>
#include <vector>

namespace halyard::formats::vst3 {

namespace {

// One bus as the host sees it. Audio passes through; the event buses carry the instrument's
// MIDI, on every channel.
struct BusRow {
    abi::MediaType type;
    abi::BusDirection direction;
    std::int32_t channels;
    const char* name;
};

// type | direction | channels | name
constexpr BusRow kBuses[] = {
    {abi::MediaType::Audio, abi::BusDirection::Input, 2, "Audio In"},
    {abi::MediaType::Audio, abi::BusDirection::Output, 2, "Audio Out"},
    {abi::MediaType::Event, abi::BusDirection::Input, 16, "MIDI In"},
    {abi::MediaType::Event, abi::BusDirection::Output, 16, "MIDI Out"},
};

// The `index`th bus of a type and direction, or null.
const BusRow* findBus(abi::MediaType type, abi::BusDirection direction,
                      std::int32_t index) noexcept {
    std::int32_t seen = 0;
    for (const BusRow& row : kBuses) {
        if (row.type == type && row.direction == direction && seen++ == index) {
            return &row;
        }
    }
    return nullptr;
}

// The editor window's contents. Building it can fail (memory): then there is no editor.
std::unique_ptr<editor::EditorView> makeEditor(editor::EditorHost& host) {
    try {
        return std::make_unique<editor::Editor>(host);
    } catch (...) {
        return nullptr;
    }
}

// Parameter changes merged per block: one queue per parameter, and some room for a host that
// sends queues of identifiers the plug-in does not have.
constexpr std::size_t kSpareQueues = 128;

} // namespace

Halyard::Halyard(const platform::TickClock& clock, engine::DirectPorts::System portSystem)
    : engine_(clock, portSystem), units_(engine_.device().layout()),
      inputChanges_(engine_.parameterCount() + kSpareQueues), editor_(session_, &makeEditor) {}

Halyard::~Halyard() {
    editor_.close();
    if (handler_ != nullptr) {
        handler_->release();
    }
    if (context_ != nullptr) {
        context_->release();
    }
}

abi::tresult HALYARD_VST3CALL Halyard::queryInterface(const abi::TUID* iid, void** out) noexcept {
    const abi::InterfaceEntry entries[] = {
        abi::entryVia<abi::FUnknown, abi::IComponent>(this),
        abi::entryVia<abi::IPluginBase, abi::IComponent>(this),
        abi::entryFor<abi::IComponent>(this),
        abi::entryFor<abi::IAudioProcessor>(this),
        abi::entryFor<abi::IProcessContextRequirements>(this),
        abi::entryFor<abi::IEditController>(this),
        abi::entryFor<abi::IUnitInfo>(this),
    };
    return abi::answerInterface(entries, iid, out);
}

std::uint32_t HALYARD_VST3CALL Halyard::addRef() noexcept {
    return refs_.add();
}

std::uint32_t HALYARD_VST3CALL Halyard::release() noexcept {
    const std::uint32_t count = refs_.drop();
    if (count == 0) {
        delete this;
    }
    return count;
}

// ---- Lifecycle

abi::tresult HALYARD_VST3CALL Halyard::initialize(abi::FUnknown* context) noexcept {
    // Hosts initialize through both interfaces of the one object; the second call changes
    // nothing.
    if (initialized_) {
        return abi::kResultFalse;
    }
    if (context != nullptr) {
        context->addRef();
    }
    context_ = context;
    initialized_ = true;
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::terminate() noexcept {
    if (!initialized_) {
        return abi::kResultFalse;
    }
    editor_.close();
    editorOwner_ = nullptr;
    if (handler_ != nullptr) {
        handler_->release();
        handler_ = nullptr;
    }
    if (context_ != nullptr) {
        context_->release();
        context_ = nullptr;
    }
    initialized_ = false;
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::getControllerClassId(abi::TUID* /*cid*/) noexcept {
    // The object is its own controller: hosts then ask it for IEditController.
    return abi::kNotImplemented;
}

abi::tresult HALYARD_VST3CALL Halyard::setIoMode(abi::IoMode /*mode*/) noexcept {
    return abi::kNotImplemented;
}

abi::tresult HALYARD_VST3CALL Halyard::setActive(abi::TBool state) noexcept {
    const bool on = state != 0;
    if (on == active_) {
        return abi::kResultFalse;
    }
    active_ = on;
    if (on) {
        engine_.resume(); // the first time, the ports the settings name open
    }
    return abi::kResultOk;
}

// ---- Buses

std::int32_t HALYARD_VST3CALL Halyard::getBusCount(abi::MediaType type,
                                                   abi::BusDirection direction) noexcept {
    return static_cast<std::int32_t>(
        std::count_if(std::begin(kBuses), std::end(kBuses), [&](const BusRow& row) {
            return row.type == type && row.direction == direction;
        }));
}

abi::tresult HALYARD_VST3CALL Halyard::getBusInfo(abi::MediaType type, abi::BusDirection direction,
                                                  std::int32_t index, abi::BusInfo* info) noexcept {
    const BusRow* row = findBus(type, direction, index);
    if (row == nullptr || info == nullptr) {
        return abi::kInvalidArgument;
    }
    *info = {};
    info->mediaType = row->type;
    info->direction = row->direction;
    info->channelCount = row->channels;
    abi::utf16FromUtf8(info->name, row->name);
    info->busType = abi::BusType::Main;
    info->flags = abi::kDefaultActive;
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::getRoutingInfo(const abi::RoutingInfo* /*in*/,
                                                      abi::RoutingInfo* /*out*/) noexcept {
    return abi::kNotImplemented;
}

abi::tresult HALYARD_VST3CALL Halyard::activateBus(abi::MediaType type, abi::BusDirection direction,
                                                   std::int32_t index,
                                                   abi::TBool /*state*/) noexcept {
    // Every bus is processed whether the host uses it or not: the audio passes through, and the
    // block gives null lists for event buses it left off.
    return findBus(type, direction, index) != nullptr ? abi::kResultOk : abi::kInvalidArgument;
}

abi::tresult HALYARD_VST3CALL Halyard::setBusArrangements(const abi::SpeakerArrangement* inputs,
                                                          std::int32_t numInputs,
                                                          const abi::SpeakerArrangement* outputs,
                                                          std::int32_t numOutputs) noexcept {
    // Only the buses as they are: a host that asks for others then reads these back.
    const bool stereoInOut = numInputs == 1 && numOutputs == 1 && inputs != nullptr &&
                             outputs != nullptr && inputs[0] == abi::kArrangementStereo &&
                             outputs[0] == abi::kArrangementStereo;
    return stereoInOut ? abi::kResultOk : abi::kResultFalse;
}

abi::tresult HALYARD_VST3CALL Halyard::getBusArrangement(abi::BusDirection direction,
                                                         std::int32_t index,
                                                         abi::SpeakerArrangement* out) noexcept {
    if (out == nullptr || findBus(abi::MediaType::Audio, direction, index) == nullptr) {
        return abi::kInvalidArgument;
    }
    *out = abi::kArrangementStereo;
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::canProcessSampleSize(abi::SymbolicSampleSize size) noexcept {
    return size == abi::SymbolicSampleSize::Sample32 ? abi::kResultOk : abi::kResultFalse;
}

std::uint32_t HALYARD_VST3CALL Halyard::getLatencySamples() noexcept {
    return 0;
}

std::uint32_t HALYARD_VST3CALL Halyard::getTailSamples() noexcept {
    return abi::kTailNone;
}

std::uint32_t HALYARD_VST3CALL Halyard::getProcessContextRequirements() noexcept {
    return 0;
}

abi::tresult HALYARD_VST3CALL Halyard::setupProcessing(const abi::ProcessSetup* setup) noexcept {
    if (setup == nullptr) {
        return abi::kInvalidArgument;
    }
    if (setup->symbolicSampleSize != abi::SymbolicSampleSize::Sample32) {
        return abi::kResultFalse;
    }
    if (setup->sampleRate > 0.0) {
        engine_.setSampleRate(static_cast<float>(setup->sampleRate));
    }
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::setProcessing(abi::TBool /*state*/) noexcept {
    // Nothing starts or stops: every block is processed whenever the host calls.
    return abi::kResultOk;
}

// ---- State

abi::tresult Halyard::storeState(abi::IBStream* state) noexcept {
    if (state == nullptr) {
        return abi::kInvalidArgument;
    }
    try {
        const device::RolandVSynthXT& device = engine_.device();
        std::vector<std::uint32_t> values(engine_.parameterCount());
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = device.bits(i).intValue();
        }
        return state::write(*state, values) ? abi::kResultOk : abi::kResultFalse;
    } catch (...) {
        return abi::kOutOfMemory;
    }
}

abi::tresult Halyard::restoreState(abi::IBStream* state) noexcept {
    if (state == nullptr) {
        return abi::kInvalidArgument;
    }
    try {
        std::vector<std::uint32_t> values(engine_.parameterCount());
        const state::Read read = state::read(*state, values);
        if (!read.valid) {
            return abi::kResultFalse;
        }
        // Each value takes the road of a host change, in list order (the patch selection before
        // the patch it selects), as a host restores a project parameter by parameter.
        const device::RolandVSynthXT& device = engine_.device();
        for (std::size_t i = 0; i < read.values; ++i) {
            const params::ParameterValueBits& bits = device.bits(i);
            engine_.setHostValue(i, bits.normalizedOf(bits.clampToRange(values[i])));
        }
        return abi::kResultOk;
    } catch (...) {
        return abi::kOutOfMemory;
    }
}

abi::tresult HALYARD_VST3CALL Halyard::setComponentState(abi::IBStream* state) noexcept {
    // The component's state of this very object, which its own setState already applied.
    return state != nullptr ? abi::kResultOk : abi::kInvalidArgument;
}

// The controller keeps nothing of its own: its state is empty.
abi::tresult Halyard::restoreControllerState(abi::IBStream* state) noexcept {
    return state != nullptr ? abi::kResultOk : abi::kInvalidArgument;
}

abi::tresult Halyard::storeControllerState(abi::IBStream* state) noexcept {
    return state != nullptr ? abi::kResultOk : abi::kInvalidArgument;
}

// ---- The editor

abi::IPlugView* HALYARD_VST3CALL Halyard::createView(abi::FIDString name) noexcept {
    if ((name != nullptr && std::string_view(name) != abi::kEditorViewName) ||
        !editor_.available()) {
        return nullptr;
    }
    return new (std::nothrow) View(*this);
}

bool Halyard::openEditor(const View* view, void* parent) noexcept {
    editorOwner_ = view;
    if (editor_.open(parent)) {
        return true;
    }
    editorOwner_ = nullptr;
    return false;
}

void Halyard::closeEditor(const View* view) noexcept {
    if (view == editorOwner_) {
        editor_.close();
        editorOwner_ = nullptr;
    }
    deliverGestures();
}

void Halyard::deliverGestures() noexcept {
    gestures_.drain([this](const Gesture& gesture) {
        if (handler_ == nullptr) {
            return;
        }
        switch (gesture.kind) {
        case Gesture::Kind::Begin:
            handler_->beginEdit(gesture.index);
            break;
        case Gesture::Kind::Perform:
            handler_->performEdit(gesture.index, static_cast<abi::ParamValue>(gesture.value));
            break;
        case Gesture::Kind::End:
            handler_->endEdit(gesture.index);
            break;
        }
    });
    if (gestures_.lostSinceLastAsked() && handler_ != nullptr) {
        handler_->restartComponent(abi::kParamValuesChanged); // the host reads every value again
    }
}

// On Windows the editor's window lives on the thread that attached it, whose messages the host
// pumps: the editor thread is the interface thread, and a gesture goes to the host at once.
namespace {
constexpr bool kEditorOnInterfaceThread = abi::kTargetPlatform == abi::Platform::Windows;
}

void Halyard::beginEdit(std::size_t index) noexcept {
    gestures_.begin(static_cast<std::uint32_t>(index));
    if constexpr (kEditorOnInterfaceThread) {
        deliverGestures();
    }
}

void Halyard::valueChanged(std::size_t index, float normalized) noexcept {
    gestures_.perform(static_cast<std::uint32_t>(index), normalized);
    if constexpr (kEditorOnInterfaceThread) {
        deliverGestures();
    }
}

void Halyard::endEdit(std::size_t index) noexcept {
    gestures_.end(static_cast<std::uint32_t>(index));
    if constexpr (kEditorOnInterfaceThread) {
        deliverGestures();
    }
}

} // namespace halyard::formats::vst3
