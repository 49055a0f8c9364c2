#pragma once

#include "Reports.h"

#include "vst/VstAbi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halyard::host {

// One open instance of a VST 2 plug-in, closed when the object goes. After effClose the record
// is gone with the plug-in's object, so the pointer is dropped at once. What the reports and
// the editor run need it offers in their own terms, so that another format's instance can take
// its place.
class Instance {
public:
    explicit Instance(vst::AEffect* effect) noexcept : effect_{effect} {}
    ~Instance() { close(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    Instance(Instance&&) = delete;
    Instance& operator=(Instance&&) = delete;

    const vst::AEffect* operator->() const noexcept { return effect_; }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) const {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    // The text an opcode writes into a buffer of the host's.
    [[nodiscard]] std::string text(std::int32_t opcode, std::int32_t index = 0) const;

    [[nodiscard]] std::int32_t numParams() const noexcept;
    [[nodiscard]] std::string parameterName(std::int32_t index) const;

    void open();
    void setParameter(std::int32_t index, float value) const {
        effect_->setParameter(effect_, index, value);
    }
    [[nodiscard]] float getParameter(std::int32_t index) const {
        return effect_->getParameter(effect_, index);
    }
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) const {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    }
    void close();

    // What the reports print.
    [[nodiscard]] Identity identity() const;
    [[nodiscard]] std::vector<ParameterRow> parameters() const;

    // The editor: whether there is one, its size (false when it names none), opening it in
    // the window `parent`, the idle call and closing it.
    [[nodiscard]] bool hasEditor() const noexcept;
    bool editorSize(int& width, int& height) const;
    bool openEditor(void* parent) const;
    void idleEditor() const;
    void closeEditor() const;

private:
    vst::AEffect* effect_;
    bool opened_ = false;
};

// Silent audio in as many channels as the plug-in asks for, and never fewer than two.
class AudioBuffers {
public:
    AudioBuffers(const Instance& effect, std::int32_t frames);

    void run(const Instance& effect);

private:
    static std::size_t channels(std::int32_t declared);

    std::size_t frames_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
};

} // namespace halyard::host
