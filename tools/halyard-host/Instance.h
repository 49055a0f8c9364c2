#pragma once

#include "EventLog.h"
#include "Hosted.h"
#include "Module.h"
#include "Reports.h"

#include "vst/VstAbi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halyard::host {

// Silent audio in as many channels as the plug-in asks for, and never fewer than two.
class AudioBuffers {
public:
    AudioBuffers(std::int32_t inputs, std::int32_t outputs, std::int32_t frames);

    // Fills every channel with silence and answers the channel pointers.
    float** inputs();
    float** outputs();
    [[nodiscard]] std::int32_t frames() const noexcept {
        return static_cast<std::int32_t>(frames_);
    }

private:
    static std::size_t channels(std::int32_t declared);

    std::size_t frames_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
};

// One open instance of a VST 2 plug-in, closed when the object goes. After effClose the record
// is gone with the plug-in's object, so the pointer is dropped at once; the module is unloaded
// after that.
class Instance final : public HostedPlugin {
public:
    // Creates the effect through the module's entry point and opens it; null, with the reason
    // in `error`, when the module makes no effect. The plug-in's events go to `events`.
    static std::unique_ptr<Instance> open(std::unique_ptr<Module> module, EventLog& events,
                                          std::string& error);
    ~Instance() override { close(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    Instance(Instance&&) = delete;
    Instance& operator=(Instance&&) = delete;

    void start(float sampleRate, std::int32_t frames) override;
    void close() override;

    [[nodiscard]] Identity identity() const override;
    [[nodiscard]] std::int32_t numParams() const override;
    [[nodiscard]] std::string parameterName(std::int32_t index) const override;
    [[nodiscard]] std::vector<ParameterRow> parameters() const override;
    void setParameter(std::int32_t index, float value) override {
        effect_->setParameter(effect_, index, value);
    }
    [[nodiscard]] bool canProcess() const override { return effect_->processReplacing != nullptr; }
    void runBlock() override;

    [[nodiscard]] bool hasEditor() const override;
    bool editorSize(int& width, int& height) override;
    bool openEditor(void* parent) override;
    void idleEditor() override;
    void runLoop() override {}
    void closeEditor() override;

private:
    Instance(std::unique_ptr<Module> module, vst::AEffect* effect) noexcept
        : module_(std::move(module)), effect_(effect) {}

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) const {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    // The text an opcode writes into a buffer of the host's.
    [[nodiscard]] std::string text(std::int32_t opcode, std::int32_t index = 0) const;
    [[nodiscard]] float getParameter(std::int32_t index) const {
        return effect_->getParameter(effect_, index);
    }

    std::unique_ptr<Module> module_; // unloaded last
    vst::AEffect* effect_;
    bool opened_ = false;
    std::unique_ptr<AudioBuffers> audio_;
};

} // namespace halyard::host
