#pragma once

// The VST 3 bundle's module loaded as a host loads it, and one instance of its class reached
// only through the factory and the interfaces it answers, for the module tests on Linux and
// under Wine.

#include "ModuleLoader.h"
#include "vst3/HostSide.h"
#include "vst3/Interfaces.h"
#include "vst3/Utf16.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace halyard::test {

namespace v3 = ::halyard::vst3;

// UTF-16 text of the interface as UTF-8, up to its zero.
inline std::string utf8(const v3::char16* text, std::size_t units = v3::kString128Units) {
    std::array<char, 512> buffer{};
    v3::utf8FromUtf16(buffer, {text, units});
    return buffer.data();
}

inline std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        std::array<char, 4> digits{};
        std::snprintf(digits.data(), digits.size(), "%s%02X", text.empty() ? "" : " ", byte);
        text += digits.data();
    }
    return text;
}

// The module with its entry and exit called around its life, as hosts do.
class Vst3Module {
public:
    explicit Vst3Module(const std::string& path) : module_(path) {
        if (!module_.loaded()) {
            return;
        }
#if defined(_WIN32)
        if (auto entry = module_.symbol<v3::InitDllProc>("InitDll")) {
            entered_ = entry();
        }
#else
        if (auto entry = module_.symbol<v3::ModuleEntryProc>("ModuleEntry")) {
            entered_ = entry(nullptr);
        }
#endif
        if (auto get = module_.symbol<v3::GetPluginFactoryProc>("GetPluginFactory")) {
            factory_ = get();
        }
    }
    ~Vst3Module() {
        if (factory_ != nullptr) {
            factory_->release();
        }
#if defined(_WIN32)
        if (auto exit = module_.symbol<v3::ExitDllProc>("ExitDll")) {
            exit();
        }
#else
        if (auto exit = module_.symbol<v3::ModuleExitProc>("ModuleExit")) {
            exit();
        }
#endif
    }
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    [[nodiscard]] bool entered() const noexcept {
        return entered_;
    }
    [[nodiscard]] v3::IPluginFactory* factory() const noexcept {
        return factory_;
    }
    [[nodiscard]] const LoadedModule& module() const noexcept {
        return module_;
    }

    // The interface I of `object` with one reference, or null.
    template <class I> static I* ask(v3::FUnknown* object) {
        void* found = nullptr;
        if (object == nullptr || object->queryInterface(&I::kIid, &found) != v3::kResultOk) {
            return nullptr;
        }
        return static_cast<I*>(found);
    }

private:
    LoadedModule module_;
    bool entered_ = false;
    v3::IPluginFactory* factory_ = nullptr;
};

// One instance of the module's first class, set up as Ardour sets one up: created for
// IComponent, initialized with the host's context, asked for its controller and processor, given
// a component handler, processing prepared at `rate` and `blockSize`, activated.
class Vst3Plugin {
public:
    static constexpr double kRate = 44100.0;
    static constexpr std::int32_t kBlock = 512;

    Vst3Plugin(v3::IPluginFactory& factory, v3::host::EditHandler::Listener listener = {},
               double rate = kRate, std::int32_t blockSize = kBlock)
        : handler_(std::move(listener)) {
        v3::PClassInfo info{};
        if (factory.getClassInfo(0, &info) != v3::kResultOk) {
            return;
        }
        void* object = nullptr;
        if (factory.createInstance(&info.cid, &v3::IComponent::kIid, &object) != v3::kResultOk) {
            return;
        }
        component = static_cast<v3::IComponent*>(object);
        component->initialize(&context_);
        controller = Vst3Module::ask<v3::IEditController>(component);
        processor = Vst3Module::ask<v3::IAudioProcessor>(component);
        if (controller == nullptr || processor == nullptr) {
            return;
        }
        controller->setComponentHandler(&handler_);
        const v3::ProcessSetup setup{v3::ProcessMode::Realtime, v3::SymbolicSampleSize::Sample32,
                                     blockSize, rate};
        processor->setupProcessing(&setup);
        component->setActive(1);
        processor->setProcessing(1);
    }
    ~Vst3Plugin() {
        if (processor != nullptr) {
            processor->setProcessing(0);
            component->setActive(0);
            controller->setComponentHandler(nullptr);
            controller->terminate();
            processor->release();
            controller->release();
        }
        if (component != nullptr) {
            component->terminate();
            component->release();
        }
    }
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    [[nodiscard]] bool ready() const noexcept { return processor != nullptr; }

    // The index of the parameter with this title, or -1.
    [[nodiscard]] std::int32_t indexOf(const std::string& title) const {
        const std::int32_t count = controller->getParameterCount();
        for (std::int32_t i = 0; i < count; ++i) {
            v3::ParameterInfo info{};
            if (controller->getParameterInfo(i, &info) == v3::kResultOk &&
                utf8(info.title) == title) {
                return static_cast<std::int32_t>(info.id);
            }
        }
        return -1;
    }

    [[nodiscard]] std::string text(v3::ParamID id, double value) const {
        v3::String128 text{};
        if (controller->getParamStringByValue(id, value, text) != v3::kResultOk) {
            return "(refused)";
        }
        return utf8(text);
    }

    // What one block gave the host, copied after the call as hosts copy it.
    struct Output {
        std::vector<std::string> events;       // "offset: hex bytes"
        std::vector<std::string> reported;     // "id=value" of the output changes
        std::vector<std::vector<float>> audio; // the two output channels
        v3::tresult result = v3::kResultFalse;
    };

    // Runs one block of `frames` with the host's input lists; audio in is a fixed ramp.
    Output run(std::int32_t frames, v3::host::ChangeList* changes = nullptr,
               v3::host::EventQueue* events = nullptr) {
        std::vector<float> left(static_cast<std::size_t>(frames));
        std::vector<float> right(left.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = static_cast<float>(i) * 0.001F;
            right[i] = -left[i];
        }
        Output output;
        output.audio.assign(2, std::vector<float>(left.size(), 9.0F));
        std::array<float*, 2> in{left.data(), right.data()};
        std::array<float*, 2> out{output.audio[0].data(), output.audio[1].data()};
        v3::AudioBusBuffers inputs{2, 0, {in.data()}};
        v3::AudioBusBuffers outputs{2, 0, {out.data()}};
        outEvents.clear();
        outChanges.clear();
        v3::ProcessData data =
            block(frames, &inputs, &outputs, changes, &outChanges, events, &outEvents);
        output.result = processor->process(&data);
        // The input's bytes are the host's: hosts reuse them before they read the output.
        if (events != nullptr) {
            events->clear();
        }
        for (std::vector<std::uint8_t>& bytes : sysExIn_) {
            std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xEE});
        }
        sysExIn_.clear();
        output.events = describe(outEvents);
        for (const auto& queue : outChanges.queues()) {
            for (const auto& point : queue->points()) {
                output.reported.push_back(std::to_string(queue->getParameterId()) + "=" +
                                          std::to_string(point.value));
            }
        }
        return output;
    }

    // The record of a block of `frames` frames, one stereo bus each way (`in` and `out` may be
    // the same), with the host's lists as given.
    static v3::ProcessData block(std::int32_t frames, v3::AudioBusBuffers* in,
                                 v3::AudioBusBuffers* out, v3::IParameterChanges* changes,
                                 v3::IParameterChanges* outChanges, v3::IEventList* events,
                                 v3::IEventList* outEvents) {
        v3::ProcessData data{};
        data.processMode = v3::ProcessMode::Realtime;
        data.symbolicSampleSize = v3::SymbolicSampleSize::Sample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = in;
        data.outputs = out;
        data.inputParameterChanges = changes;
        data.outputParameterChanges = outChanges;
        data.inputEvents = events;
        data.outputEvents = outEvents;
        return data;
    }

    // Adds a system-exclusive message to an input list, its bytes held until the next block.
    void addSysEx(v3::host::EventQueue& events, std::int32_t offset,
                  std::vector<std::uint8_t> bytes) {
        sysExIn_.push_back(std::move(bytes));
        v3::Event event{};
        event.sampleOffset = offset;
        event.type = v3::EventType::Data;
        event.data = {static_cast<std::uint32_t>(sysExIn_.back().size()), v3::kDataTypeSysEx,
                      sysExIn_.back().data()};
        events.add(event);
    }

    static std::vector<std::string> describe(const v3::host::EventQueue& queue) {
        std::vector<std::string> lines;
        for (const v3::Event& event : queue.events()) {
            lines.push_back(std::to_string(event.sampleOffset) + ": " +
                            hexBytes(v3::host::midiBytes(event)));
        }
        return lines;
    }

    v3::IComponent* component = nullptr;
    v3::IEditController* controller = nullptr;
    v3::IAudioProcessor* processor = nullptr;
    v3::host::EventQueue outEvents;
    v3::host::ChangeList outChanges;

private:
    std::vector<std::vector<std::uint8_t>> sysExIn_;
    v3::host::HostContext context_;
    v3::host::EditHandler handler_;
};

} // namespace halyard::test
