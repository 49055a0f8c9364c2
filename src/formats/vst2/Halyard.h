#pragma once

#include "device/RolandVSynthXT.h"
#include "engine/Delivery.h"
#include "engine/DirectPorts.h"
#include "formats/vst2/EditorGlue.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "vst/EffectBaseX.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace halyard::formats::vst2 {

using engine::Delivery;
using engine::DirectPorts;
using engine::Receiver;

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

// The events record handed to the host: laid out as a VstEvents record with room for as many
// events as a block sends, so a block never allocates one.
struct BlockEvents {
    std::int32_t numEvents;
    std::intptr_t reserved;
    std::array<vst::VstEvent*, Delivery::kMaxMessagesPerBlock> events;
};
static_assert(offsetof(BlockEvents, events) == offsetof(vst::VstEvents, events),
              "the events record must read as a VstEvents record");

// The plug-in as the host sees it: identity and texts, the parameter change path that turns a
// host change into a DT1 message or a control change, and the audio block that sends what waits.
//
// Threads: setParameter may arrive on any host thread, even two at once; processReplacing and
// processEvents run on the audio thread. What the two sides share is the delivery's waiting
// state (see Delivery: the audio thread only ever tries its lock) and the stored values, which
// any host thread may read (atomic words).
class Halyard final : public vst::AudioEffectX {
public:
    // `ports` makes the MIDI system the effect opens its own ports in (this machine's, unless a
    // test gives its own).
    Halyard(vst::HostCallback host, const platform::TickClock& clock,
            DirectPorts::System portSystem = &ports::openSystemPorts);
    ~Halyard() override;

    Halyard(const Halyard&) = delete;
    Halyard& operator=(const Halyard&) = delete;
    Halyard(Halyard&&) = delete;
    Halyard& operator=(Halyard&&) = delete;

    // [audio thread]
    void processReplacing(float** inputs, float** outputs,
                          std::int32_t sampleFrames) noexcept override;
    // [parameter thread, any host thread]
    void setParameter(std::int32_t index, float value) noexcept override;
    void setSampleRate(float sampleRate) noexcept override;
    // Opens the MIDI ports the settings name, the first time the host turns the effect on.
    void resume() noexcept override;
    // [dispatcher thread] Opens the ports `settings` name (in the background), once.
    void openPorts(const platform::MidiSettings& settings) noexcept { ports_.open(settings); }
    float getParameter(std::int32_t index) noexcept override;
    void setProgramName(char* name) noexcept override;
    void getProgramName(char* name) noexcept override;
    void getParameterLabel(std::int32_t index, char* label) noexcept override;
    void getParameterDisplay(std::int32_t index, char* text) noexcept override;
    void getParameterName(std::int32_t index, char* text) noexcept override;
    // [audio thread]
    std::int32_t processEvents(vst::VstEvents* events) noexcept override;
    bool getEffectName(char* name) noexcept override;
    bool getVendorString(char* text) noexcept override;
    bool getProductString(char* text) noexcept override;
    std::int32_t getVendorVersion() noexcept override;
    std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr,
                                 float opt) noexcept override;
    std::int32_t canDo(const char* text) noexcept override;

    // ---- Typed values ----
    // [parameter thread] Sets the parameter through setParameter when the text reads as one of
    // its values.
    bool string2parameter(std::int32_t index, char* text) noexcept override;

    // ---- Editor ----
    // Offers an editor to the host when `factory` makes one (sets or clears the HasEditor
    // flag); the window and the view live from effEditOpen to effEditClose.
    void setEditorFactory(EditorViewFactory factory) noexcept;
    // [host interface thread]
    bool editGetRect(vst::ERect** rect) noexcept override;
    bool editOpen(void* parent) noexcept override;
    void editClose() noexcept override;
    void editIdle() noexcept override;

    [[nodiscard]] const device::RolandVSynthXT& device() const noexcept { return device_; }
    [[nodiscard]] const Delivery& delivery() const noexcept { return delivery_; }
    [[nodiscard]] const Receiver& receiver() const noexcept { return receiver_; }
    [[nodiscard]] const DirectPorts& ports() const noexcept { return ports_; }

private:
    bool isIndex(std::int32_t index) const noexcept;
    void sendWaitingMessages(std::int32_t sampleFrames) noexcept;
    void sendToPort(std::int32_t sampleFrames) noexcept;
    void reportReceivedValues() noexcept;
    void echo(vst::VstEvents* events, std::int32_t count) noexcept;

    const platform::TickClock& clock_;
    protocol::RolandFactory factory_;
    device::RolandVSynthXT device_;
    Receiver receiver_;
    Delivery delivery_;
    std::array<char, vst::kProgramNameCapacity> programName_{};
    // [audio thread] The host's events that go back out when some of its events were consumed.
    BlockEvents echoList_{};
    // [audio thread] The messages and event records of one block, built anew in each block that
    // sends; a system-exclusive event points at its message's bytes.
    std::array<protocol::OutgoingMessage, Delivery::kMaxMessagesPerBlock> blockMessages_{};
    BlockEvents eventList_{};
    std::array<vst::VstMidiSysexEvent, Delivery::kMaxMessagesPerBlock> sysexEvents_{};
    std::array<vst::VstMidiEvent, Delivery::kMaxMessagesPerBlock> midiEvents_{};
    // Last: its threads stop before anything above goes.
    DirectPorts ports_;

    // ---- Editor ----
    // Last, so that it closes a window the host left open before anything it shows is gone.
    EditorGlue editor_{*this, device_, nullptr};
};

} // namespace halyard::formats::vst2
