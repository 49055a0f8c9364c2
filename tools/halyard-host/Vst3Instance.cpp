/*
 * Hosts one VST 3 plug-in: it enters the module, takes the first audio class from its factory, and
 * drives the component, processor and controller made from it. open must succeed before anything
 * else is called, and start must run before runBlock. Parameter changes wait in a queue until the
 * next block hands them to the processor, and what the block produces goes to the event log and to
 * printed notifications. The editor lives in one view shared by the sizing, opening and closing
 * calls. close undoes all of it in reverse, and the destructor calls it as well.
 */
#include "Vst3Instance.h"

#include "vst3/Utf16.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace halyard::host {

namespace v3 = vst3;

namespace {

// The interface I of `object` with one reference, or null.
template <class I> I* ask(v3::FUnknown* object) {
    // A successful queryInterface adds a reference, which the caller of ask owns and must release.
    void* found = nullptr;
    if (object == nullptr || object->queryInterface(&I::kIid, &found) != v3::kResultOk) {
        return nullptr;
    }
    return static_cast<I*>(found);
}

std::string utf8(const v3::char16* text, std::size_t units = v3::kString128Units) {
    // The zeroed buffer has room to spare: a UTF-16 unit takes at most 3 bytes in UTF-8, so 128
    // units need no more than 384 of the 512, terminator aside.
    std::array<char, 512> buffer{};
    v3::utf8FromUtf16(buffer, {text, units});
    return buffer.data();
}

std::string hexId(const v3::TUID& id) {
    std::string text;
    for (const std::uint8_t byte : id.bytes) {
        std::array<char, 4> digits{};
        // Two digits for each byte, with a leading zero where needed: 10 becomes "0A". Without the
        // padding, different ids could print alike.
        std::snprintf(digits.data(), digits.size(), "%02X", byte);
        text += digits.data();
    }
    return text;
}

// A steady clock keeps the run loop's timing unaffected when the system time is changed. Its
// starting point is arbitrary, so just the differences between two readings mean something.
std::uint64_t nowMilliseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The callback behind handler_, which reports the edits the plug-in makes on its own. For Restart,
// `value` carries the flags instead of a parameter value, and `id` is not printed.
void printEdit(v3::host::EditHandler::Call call, v3::ParamID id, double value) {
    using Call = v3::host::EditHandler::Call;
    const int index = static_cast<int>(id);
    switch (call) {
    case Call::Begin:
        printNotification("begin edit %d\n", index);
        break;
    case Call::Perform:
        printNotification("automate %d %.6g\n", index, value);
        break;
    case Call::End:
        printNotification("end edit %d\n", index);
        break;
    case Call::Restart:
        printNotification("restart component (flags %d)\n", static_cast<int>(value));
        break;
    }
}

} // namespace

// The event log is held by reference, so it must outlive the instance.
Vst3Instance::Vst3Instance(std::unique_ptr<Module> module, EventLog& events)
    : module_(std::move(module)), events_(events), handler_(&printEdit) {}

std::unique_ptr<Vst3Instance> Vst3Instance::open(std::unique_ptr<Module> module, EventLog& events,
                                                 std::string& error) {
    std::unique_ptr<Vst3Instance> instance{new Vst3Instance(std::move(module), events)};
    // When create fails halfway, destroying the instance runs close, which releases whatever was
    // already obtained. That is why create can return at any step without cleaning up.
    if (!instance->create(error)) {
        return nullptr;
    }
    return instance;
}

bool Vst3Instance::create(std::string& error) {
    const auto entry = reinterpret_cast<v3::ModuleEntryProc>(module_->symbol("ModuleEntry"));
    // The module's own entry function has to run before its factory is asked for; on Linux it
    // receives the handle from dlopen.
    if (entry == nullptr || !entry(module_->handle())) {
        error = "the VST 3 module has no ModuleEntry or it failed";
        return false;
    }
    const auto getFactory =
        reinterpret_cast<v3::GetPluginFactoryProc>(module_->symbol("GetPluginFactory"));
    factory_ = getFactory != nullptr ? getFactory() : nullptr;
    if (factory_ == nullptr) {
        error = "GetPluginFactory answered no factory";
        return false;
    }
    bool found = false;
    for (std::int32_t i = 0; i < factory_->countClasses() && !found; ++i) {
        // Each call overwrites class_, so the loop must stop at the first match: class_ then still
        // describes the chosen class, which createInstance and identity rely on.
        found = factory_->getClassInfo(i, &class_) == v3::kResultOk &&
                std::strcmp(class_.category, v3::kCategoryAudioModule) == 0;
    }
    if (!found) {
        error = "the factory offers no audio module class";
        return false;
    }
    void* object = nullptr;
    if (factory_->createInstance(&class_.cid, &v3::IComponent::kIid, &object) != v3::kResultOk ||
        object == nullptr) {
        error = "the factory made no component";
        return false;
    }
    component_ = static_cast<v3::IComponent*>(object);
    if (component_->initialize(&context_) != v3::kResultOk) {
        error = "the component did not initialize";
        return false;
    }
    // One object may be both component and controller. In that case this is a second reference to
    // the object already initialized, and it must not be initialized again.
    controller_ = ask<v3::IEditController>(component_);
    if (controller_ == nullptr) {
        // A component apart from its controller: make the controller class it names.
        v3::TUID controllerClass{};
        void* made = nullptr;
        // The order inside the condition matters: the first call fills in the class id that the
        // second one creates from.
        if (component_->getControllerClassId(&controllerClass) == v3::kResultOk &&
            factory_->createInstance(&controllerClass, &v3::IEditController::kIid, &made) ==
                v3::kResultOk) {
            controller_ = static_cast<v3::IEditController*>(made);
            // Tells close that this controller is an object of its own and needs its own
            // terminate.
            separateController_ = true;
            controller_->initialize(&context_);
        }
    }
    processor_ = ask<v3::IAudioProcessor>(component_);
    if (controller_ == nullptr || processor_ == nullptr) {
        error = "the class has no edit controller or no audio processor";
        return false;
    }
    controller_->setComponentHandler(&handler_);
    return true;
}

Vst3Instance::~Vst3Instance() {
    // Runs before the members are destroyed, so module_ is still loaded while the plug-in's code
    // is being called.
    close();
}

void Vst3Instance::start(float sampleRate, std::int32_t frames) {
    // runBlock processes exactly this many frames, so the buffers and the block size announced in
    // the setup have to agree with it.
    frames_ = frames;
    for (std::vector<float>& channel : audio_) {
        channel.assign(static_cast<std::size_t>(frames), 0.0F);
    }
    const v3::ProcessSetup setup{v3::ProcessMode::Realtime, v3::SymbolicSampleSize::Sample32,
                                 frames, sampleRate};
    // The format expects this sequence: setup and bus activation while the component is inactive,
    // then setActive, then setProcessing. close takes the last two back in the opposite order.
    processor_->setupProcessing(&setup);
    for (const v3::MediaType type : {v3::MediaType::Audio, v3::MediaType::Event}) {
        for (const v3::BusDirection direction :
             {v3::BusDirection::Input, v3::BusDirection::Output}) {
            if (component_->getBusCount(type, direction) > 0) {
                // Activates the first bus of each kind that exists, matching the single audio bus
                // in each direction that runBlock offers.
                component_->activateBus(type, direction, 0, 1);
            }
        }
    }
    component_->setActive(1);
    processor_->setProcessing(1);
    active_ = true;
}

// Can be called repeatedly: each step checks a pointer or flag and resets it afterwards, so the
// destructor finds nothing left to do after an explicit close. It also copes with an instance that
// create left half built.
void Vst3Instance::close() {
    if (view_ != nullptr) {
        closeEditor();
    }
    if (active_) {
        processor_->setProcessing(0);
        component_->setActive(0);
        active_ = false;
    }
    if (controller_ != nullptr) {
        // Detaches the handler first, so the plug-in keeps no pointer to an object that goes away
        // with this instance.
        controller_->setComponentHandler(nullptr);
        // A controller that shares its object with the component is terminated once, through
        // component_ below.
        if (separateController_) {
            controller_->terminate();
        }
        controller_->release();
        controller_ = nullptr;
    }
    if (processor_ != nullptr) {
        processor_->release();
        processor_ = nullptr;
    }
    if (component_ != nullptr) {
        component_->terminate();
        component_->release();
        component_ = nullptr;
    }
    if (factory_ != nullptr) {
        factory_->release();
        factory_ = nullptr;
        // Comes after the last release, since the plug-in's objects need their module initialized
        // until then. ModuleExit may be absent.
        if (const auto exit = reinterpret_cast<v3::ModuleExitProc>(module_->symbol("ModuleExit"))) {
            exit();
        }
    }
}

// On failure the id is kNoParameter, which callers pass on without checking.
v3::ParameterInfo Vst3Instance::info(std::int32_t index) const {
    v3::ParameterInfo info{};
    if (controller_->getParameterInfo(index, &info) != v3::kResultOk) {
        info.id = v3::kNoParameter;
    }
    return info;
}

Identity Vst3Instance::identity() const {
    Identity identity;
    v3::PFactoryInfo factory{};
    factory_->getFactoryInfo(&factory);
    identity.facts = {{"class name", class_.name}, {"category", class_.category}};
    // The second factory interface is optional. Its facts are matched to the chosen class by class
    // id and are simply left out when the interface is missing.
    if (auto* factory2 = ask<v3::IPluginFactory2>(factory_)) {
        v3::PClassInfo2 info{};
        for (std::int32_t i = 0; i < factory_->countClasses(); ++i) {
            if (factory2->getClassInfo2(i, &info) == v3::kResultOk && info.cid == class_.cid) {
                identity.facts.push_back({"subcategories", info.subCategories});
                identity.facts.push_back({"version", info.version});
                identity.facts.push_back({"SDK version", info.sdkVersion});
            }
        }
        factory2->release();
    }
    // Audio buses are summed by channel, event buses count as one each: a stereo bus plus a mono
    // bus gives 3, two event buses give 2.
    const auto count = [this](v3::MediaType type, v3::BusDirection direction) {
        std::int32_t channels = 0;
        for (std::int32_t bus = 0; bus < component_->getBusCount(type, direction); ++bus) {
            v3::BusInfo info{};
            if (component_->getBusInfo(type, direction, bus, &info) == v3::kResultOk) {
                channels += type == v3::MediaType::Audio ? info.channelCount : 1;
            }
        }
        return std::to_string(channels);
    };
    std::int32_t units = 0;
    if (auto* unitInfo = ask<v3::IUnitInfo>(controller_)) {
        units = unitInfo->getUnitCount();
        unitInfo->release();
    }
    identity.facts.insert(
        identity.facts.end(),
        {
            {"vendor", factory.vendor},
            {"url", factory.url},
            {"e-mail", factory.email},
            {"class id", hexId(class_.cid)},
            {"parameters", std::to_string(controller_->getParameterCount())},
            {"units", std::to_string(units)},
            {"inputs", count(v3::MediaType::Audio, v3::BusDirection::Input)},
            {"outputs", count(v3::MediaType::Audio, v3::BusDirection::Output)},
            {"event inputs", count(v3::MediaType::Event, v3::BusDirection::Input)},
            {"event outputs", count(v3::MediaType::Event, v3::BusDirection::Output)},
            {"flags", hasEditor() ? "editor" : "none"},
        });
    return identity;
}

std::int32_t Vst3Instance::numParams() const {
    // A negative count from the plug-in becomes 0, so loops over the parameters do not run.
    return std::max(controller_->getParameterCount(), 0);
}

std::string Vst3Instance::parameterName(std::int32_t index) const {
    return utf8(info(index).title);
}

std::vector<ParameterRow> Vst3Instance::parameters() const {
    std::vector<ParameterRow> rows;
    for (std::int32_t i = 0; i < numParams(); ++i) {
        const v3::ParameterInfo parameter = info(i);
        const double value = controller_->getParamNormalized(parameter.id);
        v3::String128 text{};
        // The text is made from the same value that goes into the row, so the two columns agree.
        // The value is narrowed to float just for the row.
        controller_->getParamStringByValue(parameter.id, value, text);
        rows.push_back({static_cast<std::int32_t>(parameter.id), utf8(parameter.title), utf8(text),
                        utf8(parameter.units), static_cast<float>(value)});
    }
    return rows;
}

void Vst3Instance::setParameter(std::int32_t index, float value) {
    const v3::ParamID id = info(index).id;
    // A change goes two ways: the controller gets it now, so that lists and the editor show it,
    // and the queue carries it to the processor with the next runBlock.
    controller_->setParamNormalized(id, value);
    pending_.add(id, 0, value);
}

void Vst3Instance::runBlock() {
    // audio_ holds four channels: 0 and 1 are the left and right input, 2 and 3 the output. start
    // must have sized them to frames_.
    std::array<float*, 2> inputs{audio_[0].data(), audio_[1].data()};
    std::array<float*, 2> outputs{audio_[2].data(), audio_[3].data()};
    for (std::vector<float>& channel : audio_) {
        // Outputs are cleared as well, so a plug-in that writes nothing leaves silence rather than
        // the previous block.
        std::fill(channel.begin(), channel.end(), 0.0F);
    }
    v3::AudioBusBuffers in{2, 0, {inputs.data()}};
    v3::AudioBusBuffers out{2, 0, {outputs.data()}};
    v3::ProcessData data{};
    data.processMode = v3::ProcessMode::Realtime;
    data.symbolicSampleSize = v3::SymbolicSampleSize::Sample32;
    data.numSamples = frames_;
    // The comparison yields 0 or 1: at most one bus is offered, however many the component has.
    data.numInputs = component_->getBusCount(v3::MediaType::Audio, v3::BusDirection::Input) > 0;
    data.numOutputs = component_->getBusCount(v3::MediaType::Audio, v3::BusDirection::Output) > 0;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &pending_;
    data.outputParameterChanges = &reported_;
    data.outputEvents = &output_;
    processor_->process(&data);
    // Cleared once delivered, or the same changes would be sent again with the next block.
    pending_.clear();
    // Copied after the call, as hosts copy them: the plug-in keeps the bytes until then.
    for (const v3::Event& event : output_.events()) {
        std::vector<std::uint8_t> bytes = v3::host::midiBytes(event);
        const bool sysex = event.type == v3::EventType::Data;
        // An event that has no MIDI form is still logged, with a note naming its type in place of
        // bytes.
        std::string note =
            bytes.empty() ? "event of type " + std::to_string(static_cast<int>(event.type)) : "";
        events_.add({event.sampleOffset, std::move(bytes), std::move(note)}, sysex);
    }
    output_.clear();
    for (const auto& queue : reported_.queues()) {
        for (const v3::host::ValueQueue::Point& point : queue->points()) {
            printNotification("automate %d %.6g\n", static_cast<int>(queue->getParameterId()),
                              point.value);
        }
    }
    reported_.clear();
}

bool Vst3Instance::makeView() {
    if (view_ == nullptr) {
        // Keeps the view for later calls, so the one that editorSize measured is the one
        // openEditor attaches. closeEditor resets it, and the next call makes a new one.
        view_ = controller_->createView(v3::kEditorViewName);
    }
    return view_ != nullptr;
}

// Asks a temporary view and releases it, leaving view_ untouched, so it also works while an editor
// is open.
bool Vst3Instance::hasEditor() const {
    v3::IPlugView* view = controller_->createView(v3::kEditorViewName);
    if (view == nullptr) {
        return false;
    }
    const bool supported = view->isPlatformTypeSupported(v3::kWindowTypeX11) == v3::kResultOk;
    view->release();
    return supported;
}

bool Vst3Instance::editorSize(int& width, int& height) {
    v3::ViewRect size{};
    if (!makeView() || view_->getSize(&size) != v3::kResultOk) {
        return false;
    }
    // At least 1 in each direction, because X11 refuses windows of zero size. A rectangle from
    // 10,10 to 410,310 gives 400x300.
    width = std::max(1, size.right - size.left);
    height = std::max(1, size.bottom - size.top);
    return true;
}

bool Vst3Instance::openEditor(void* parent) {
    if (!makeView()) {
        return false;
    }
    // The frame is set before attaching because an editor may already use it while it attaches. If
    // attaching fails, the view stays until closeEditor releases it without calling removed.
    view_->setFrame(&frame_);
    attached_ = view_->attached(parent, v3::kWindowTypeX11) == v3::kResultOk;
    return attached_;
}

void Vst3Instance::runLoop() {
    loop_.run(nowMilliseconds());
    // The sizes the editor asked its frame for since the last call.
    for (; resizesShown_ < frame_.resizes().size(); ++resizesShown_) {
        const v3::ViewRect& size = frame_.resizes()[resizesShown_];
        std::printf("editor resized %dx%d\n", size.right - size.left, size.bottom - size.top);
        std::fflush(stdout);
    }
}

void Vst3Instance::closeEditor() {
    if (view_ == nullptr) {
        return;
    }
    // removed belongs to a successful attach, and it must come before the frame is taken away and
    // the view released.
    if (attached_) {
        view_->removed();
        attached_ = false;
    }
    view_->setFrame(nullptr);
    view_->release();
    view_ = nullptr;
    // Checked after the release, when the editor has had its last chance to unregister its
    // handlers; what is still registered was left behind.
    if (loop_.registered() > 0) {
        std::printf("run loop: %zu handlers left after the editor closed\n", loop_.registered());
        std::fflush(stdout);
    }
}

} // namespace halyard::host
