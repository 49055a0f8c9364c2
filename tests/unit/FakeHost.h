#pragma once

#include "vst/VstAbi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halyard::test {

// One event as the host saw it during the call, copied: the plug-in owns its records and bytes
// only while the host callback runs.
struct SeenEvent {
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::vector<std::uint8_t> bytes; // SysEx dump, or the four MIDI data bytes
};

// A host that answers the version question and records everything the plug-in hands it.
// One instance at a time is current: the callback is a plain function pointer.
class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    static std::intptr_t callback(vst::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                  std::intptr_t value, void* ptr, float opt);

    std::intptr_t versionAnswer = vst::kVstVersion;
    // When false the host only counts events: recording allocates, which an allocation check on
    // the plug-in's thread must not see.
    bool record = true;
    std::size_t eventCount = 0;
    std::vector<SeenEvent> events;              // every event of every processEvents call
    std::vector<const vst::VstEvents*> records; // the records passed, in call order
    std::vector<std::int32_t> numEvents;        // numEvents of each call
    std::vector<std::pair<std::int32_t, std::intptr_t>> otherCalls; // opcode and value
    std::vector<std::pair<std::int32_t, float>> automated; // audioMasterAutomate: index, value

    // Events of the block, as hex text lines "delta: F0 41 ..." for readable failures.
    [[nodiscard]] std::vector<std::string> lines() const;
    void clear();
};

} // namespace halyard::test
