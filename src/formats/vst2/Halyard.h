#pragma once

#include "engine/EditNotifier.h"
#include "engine/EditorSession.h"
#include "engine/Engine.h"
#include "formats/EditorFrame.h"
#include "formats/vst2/EventRecords.h"
#include "platform/TickClock.h"
#include "vst/EffectBaseX.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace halyard::formats::vst2 {

inline constexpr char kEffectName[] = "Halyard";
inline constexpr char kVendorName[] = "Marlpit Audio";
inline constexpr char kProductName[] = "Halyard 0.1";
inline constexpr std::int32_t kVendorVersion = 16;
inline constexpr std::int32_t kUniqueId = vst::fourCharId("HLYD");
inline constexpr char kDefaultProgramName[] = "Default";
// REAPER's extension: "hasCockosExtensions" is answered with this, and its value-text request
// with kCockosAnswer.
inline constexpr std::uint32_t kCockosExtensions = 0xbeef0000;
inline constexpr std::intptr_t kCockosAnswer = 0xbeef;

// The plug-in as a VST 2.4 host sees it: identity and texts, REAPER's extension, the events
// records in both directions and the editor opcodes, each translated to the engine, which
// decides everything a format shares.
//
// Threads, as the host calls: parameters are set and read on any host thread, even two at once;
// processReplacing and processEvents run on the audio thread; the dispatcher's other opcodes
// (the sample rate, resume, the editor) come on the interface thread.
class Halyard final : public vst::AudioEffectX, private engine::EditNotifier {
public:
    // `ports` makes the MIDI system the effect opens its own ports in (this machine's, unless a
    // test gives its own).
    Halyard(vst::HostCallback host, const platform::TickClock& clock,
            engine::DirectPorts::System portSystem = &ports::openSystemPorts);
    ~Halyard() override = default;

    Halyard(const Halyard&) = delete;
    Halyard& operator=(const Halyard&) = delete;
    Halyard(Halyard&&) = delete;
    Halyard& operator=(Halyard&&) = delete;

    // [audio thread]
    void processReplacing(float** inputs, float** outputs,
                          std::int32_t sampleFrames) noexcept override;
    // [audio thread]
    std::int32_t processEvents(vst::VstEvents* events) noexcept override;

    // [host thread]
    void setParameter(std::int32_t index, float value) noexcept override;
    float getParameter(std::int32_t index) noexcept override;
    void getParameterLabel(std::int32_t index, char* label) noexcept override;
    void getParameterDisplay(std::int32_t index, char* text) noexcept override;
    void getParameterName(std::int32_t index, char* text) noexcept override;
    // [host thread] Sets the parameter through setParameter when the text reads as one of its
    // values.
    bool string2parameter(std::int32_t index, char* text) noexcept override;
    // [host thread] REAPER's request for the text of any value of a parameter.
    std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr,
                                 float opt) noexcept override;

    // [interface thread]
    void setSampleRate(float sampleRate) noexcept override;
    // [interface thread] Opens the MIDI ports the settings name, the first time the host turns
    // the effect on.
    void resume() noexcept override;
    // [interface thread] Opens the ports `settings` name (in the background), once.
    void openPorts(const platform::MidiSettings& settings) noexcept { engine_.openPorts(settings); }
    void setProgramName(char* name) noexcept override;
    void getProgramName(char* name) noexcept override;
    bool getEffectName(char* name) noexcept override;
    bool getVendorString(char* text) noexcept override;
    bool getProductString(char* text) noexcept override;
    std::int32_t getVendorVersion() noexcept override;
    std::int32_t canDo(const char* text) noexcept override;

    // ---- Editor ----
    // [interface thread] Offers an editor to the host when `factory` makes one (sets or clears
    // the HasEditor flag); the window and the view live from effEditOpen to effEditClose.
    void setEditorFactory(EditorViewFactory factory) noexcept;
    // [interface thread]
    bool editGetRect(vst::ERect** rect) noexcept override;
    bool editOpen(void* parent) noexcept override;
    void editClose() noexcept override;
    void editIdle() noexcept override;

    // [any thread] Read-only views for tests, tools and benchmarks.
    [[nodiscard]] const engine::Engine& engine() const noexcept { return engine_; }
    [[nodiscard]] const device::RolandVSynthXT& device() const noexcept { return engine_.device(); }
    [[nodiscard]] const engine::Delivery& delivery() const noexcept { return engine_.delivery(); }
    [[nodiscard]] const engine::Receiver& receiver() const noexcept { return engine_.receiver(); }
    [[nodiscard]] const engine::DirectPorts& ports() const noexcept { return engine_.ports(); }

private:
    // [editor thread] The editor's edits, told to the host.
    void beginEdit(std::size_t index) noexcept override;
    void valueChanged(std::size_t index, float normalized) noexcept override;
    void endEdit(std::size_t index) noexcept override;

    // [audio thread] Hands a record to the host, when there is one.
    void sendToHost(vst::VstEvents* events) noexcept;

    engine::Engine engine_;
    std::array<char, vst::kProgramNameCapacity> programName_{};
    OutputEvents output_; // [audio thread]
    EchoList echo_;       // [audio thread]
    engine::EditorSession session_{engine_, *this};
    vst::ERect rect_{}; // [interface thread] the last size told to the host
    // Last, so that it closes a window the host left open before anything it shows is gone.
    EditorFrame editor_{session_, nullptr};
};

} // namespace halyard::formats::vst2
