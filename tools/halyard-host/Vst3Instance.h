#pragma once

#include "EventLog.h"
#include "Hosted.h"
#include "Module.h"

#include "vst3/HostSide.h"
#include "vst3/Interfaces.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halyard::host {

// One instance of a VST 3 plug-in's first audio module class, set up the way Ardour sets one up:
// created for IComponent, initialized with the host's context, its controller found on the same
// object (or made from the controller class it names), a component handler that prints the
// edits, and blocks with one stereo bus each way. A change goes the two roads a host uses: to
// the controller at once and into the next block's parameter changes. The events of each block
// are copied into the EventLog after the call, as hosts copy them; values the plug-in reports
// in a block print as "automate" lines, as the edits do.
//
// The editor opens in an X11 window through IPlugView, with a frame that offers the host's run
// loop; the loop's timers run from runLoop().
class Vst3Instance final : public HostedPlugin {
public:
    // Null, with the reason in `error`, when the module offers no class to run.
    static std::unique_ptr<Vst3Instance> open(std::unique_ptr<Module> module, EventLog& events,
                                              std::string& error);
    ~Vst3Instance() override;
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;
    Vst3Instance(Vst3Instance&&) = delete;
    Vst3Instance& operator=(Vst3Instance&&) = delete;

    void start(float sampleRate, std::int32_t frames) override;
    void close() override;

    [[nodiscard]] Identity identity() const override;
    [[nodiscard]] std::int32_t numParams() const override;
    [[nodiscard]] std::string parameterName(std::int32_t index) const override;
    [[nodiscard]] std::vector<ParameterRow> parameters() const override;
    void setParameter(std::int32_t index, float value) override;
    [[nodiscard]] bool canProcess() const override { return processor_ != nullptr; }
    void runBlock() override;

    [[nodiscard]] bool hasEditor() const override;
    bool editorSize(int& width, int& height) override;
    bool openEditor(void* parent) override;
    void idleEditor() override {}
    void runLoop() override;
    void closeEditor() override;

private:
    Vst3Instance(std::unique_ptr<Module> module, EventLog& events);
    bool create(std::string& error);
    [[nodiscard]] vst3::ParameterInfo info(std::int32_t index) const;
    bool makeView();

    std::unique_ptr<Module> module_; // unloaded last
    EventLog& events_;
    vst3::IPluginFactory* factory_ = nullptr;
    vst3::PClassInfo class_{};
    vst3::IComponent* component_ = nullptr;
    vst3::IEditController* controller_ = nullptr;
    bool separateController_ = false;
    vst3::IAudioProcessor* processor_ = nullptr;
    bool active_ = false;

    vst3::host::HostContext context_;
    vst3::host::EditHandler handler_;
    vst3::host::ChangeList pending_;
    vst3::host::ChangeList reported_;
    vst3::host::EventQueue output_;
    std::int32_t frames_ = 0;
    std::array<std::vector<float>, 4> audio_; // left and right in, left and right out

    vst3::host::RunLoop loop_;
    vst3::host::Frame frame_{&loop_};
    vst3::IPlugView* view_ = nullptr;
    bool attached_ = false;
    std::size_t resizesShown_ = 0;
};

} // namespace halyard::host
