/*
 * Loads a VST 2 module, opens one effect in it and lets a test set parameters, read texts and run
 * audio blocks. Construction and destruction bracket the effect's life, while run() hands it
 * silence and gathers the MIDI it sends meanwhile. Those events come in through the static
 * callback, which finds its object by the record's user pointer and appends hex text to sent_. The
 * calls that go through the record need an effect, so ready() has to be checked first.
 */
#pragma once

// The VST 2 module loaded beside the VST 3 bundle, so that the module tests can hold the two
// formats to the same texts and the same bytes. Reached only through its entry point and its
// AEffect record.

#include "ModuleLoader.h"
#include "vst/VstAbi.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace halyard::test {

class Vst2Effect {
public:
    explicit Vst2Effect(const std::string& path) : module_(path) {
        // symbol() also answers null when the module did not load, so both failures end here with
        // effect_ null and ready() false.
        const auto entry = module_.symbol<vst::PluginEntryProc>("VSTPluginMain");
        if (entry == nullptr) {
            return;
        }
        effect_ = entry(&callback);
        if (effect_ == nullptr) {
            return;
        }
        // The callback finds this object through user, so it is set before effOpen. Calls made
        // from inside entry() come before that and get the version or 0.
        effect_->user = this;
        dispatch(vst::effOpen);
        dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0F);
        dispatch(vst::effMainsChanged, 0, 1);
    }
    ~Vst2Effect() {
        if (effect_ != nullptr) {
            // Processing goes off before the close, the reverse of the constructor. module_ is
            // unloaded after this body, so the effect's code is still loaded for both calls.
            dispatch(vst::effMainsChanged, 0, 0);
            dispatch(vst::effClose);
        }
    }
    // A copy would close the same effect twice, and user would still point at the first object.
    Vst2Effect(const Vst2Effect&) = delete;
    Vst2Effect& operator=(const Vst2Effect&) = delete;

    [[nodiscard]] bool ready() const noexcept { return effect_ != nullptr; }
    [[nodiscard]] std::int32_t count() const noexcept { return effect_->numParams; }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    [[nodiscard]] float value(std::int32_t index) const {
        return effect_->getParameter(effect_, index);
    }
    void set(std::int32_t index, float value) { effect_->setParameter(effect_, index, value); }
    // The text of any value, by REAPER's request (the display the parameter would show).
    std::string text(std::int32_t index, float value) {
        std::array<char, 64> buffer{};
        // The wanted opcode travels in index, the parameter's index in value and the value itself
        // in opt, so no setParameter call is made. The zeroed buffer reads as empty text if
        // nothing is written.
        dispatch(vst::effVendorSpecific, vst::effGetParamDisplay, index, buffer.data(), value);
        return buffer.data();
    }
    // One block; answers the MIDI bytes it sent, message by message, as hex.
    std::vector<std::string> run(std::int32_t frames = 512) {
        // Drops what was sent since the last block, for example while a parameter was set.
        sent_.clear();
        std::vector<float> silence(static_cast<std::size_t>(frames));
        std::vector<float> left(silence.size());
        std::vector<float> right(silence.size());
        std::array<float*, 2> in{silence.data(), silence.data()};
        std::array<float*, 2> out{left.data(), right.data()};
        effect_->processReplacing(effect_, in.data(), out.data(), frames);
        return sent_;
    }

private:
    static std::intptr_t HALYARD_VSTCALL callback(vst::AEffect* effect, std::int32_t opcode,
                                                  std::int32_t /*index*/, std::intptr_t /*value*/,
                                                  void* ptr, float /*opt*/) {
        if (opcode == vst::audioMasterVersion) {
            return vst::kVstVersion;
        }
        if (opcode != vst::audioMasterProcessEvents || effect == nullptr ||
            effect->user == nullptr) {
            return 0;
        }
        auto& self = *static_cast<Vst2Effect*>(effect->user);
        const auto* record = static_cast<const vst::VstEvents*>(ptr);
        vst::VstEvent* const* list = record->events;
        for (std::int32_t i = 0; i < record->numEvents; ++i) {
            std::vector<std::uint8_t> bytes;
            if (list[i]->type == vst::kVstSysExType) {
                const auto* sysex = reinterpret_cast<const vst::VstMidiSysexEvent*>(list[i]);
                const auto* first = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
                bytes.assign(first, first + sysex->dumpBytes);
            } else if (list[i]->type == vst::kVstMidiType) {
                const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(list[i]);
                // Three bytes are taken whatever the status byte says, so a two-byte message shows
                // a third byte too.
                for (std::size_t b = 0; b < 3; ++b) {
                    bytes.push_back(static_cast<std::uint8_t>(midi->midiData[b]));
                }
            }
            std::string line;
            for (const std::uint8_t byte : bytes) {
                // Room for a space, two digits and the ending zero: F0 and then 41 build "F0 41".
                std::array<char, 4> digits{};
                std::snprintf(digits.data(), digits.size(), "%s%02X", line.empty() ? "" : " ",
                              byte);
                line += digits.data();
            }
            // An event of another type adds an empty line, so sent_ keeps one entry for each
            // event.
            self.sent_.push_back(line);
        }
        return 1;
    }

    LoadedModule module_;
    vst::AEffect* effect_ = nullptr;
    std::vector<std::string> sent_;
};

} // namespace halyard::test
