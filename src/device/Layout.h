#pragma once

#include "device/Indices.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace halyard::device {

class RolandVSynthXT;

// The blocks of the parameter list, in the order of their first parameter. The zone blocks
// (Oscillator to Arpeggio) are built once per zone.
enum class BlockKind : std::uint8_t {
    Plugin,
    Setup,
    SystemCommon,
    SystemControllers,
    PatchCommon,
    Mfx,
    Chorus,
    Reverb,
    Controllers,
    SoundModify,
    Oscillator,
    Envelope,
    Lfo,
    Cosm1,
    Cosm2,
    Arpeggio,
};
inline constexpr std::size_t kBlockKindCount = 16;

// What a block sets: the plug-in itself, the instrument's setup or system, or the patch that
// "Patch Select" points at (every patch block, zoned or not).
enum class Area : std::uint8_t { Plugin, Setup, System, Patch };

// The title a person reads ("Plug-in", "System Controllers", "COSM 1").
[[nodiscard]] std::string_view blockTitle(BlockKind kind) noexcept;
[[nodiscard]] bool isZoned(BlockKind kind) noexcept;
[[nodiscard]] Area areaOf(BlockKind kind) noexcept;

// The consecutive parameter indices first to end - 1.
struct IndexRange {
    std::uint32_t first = 0;
    std::uint32_t end = 0;

    [[nodiscard]] std::size_t size() const noexcept { return end - first; }
    [[nodiscard]] bool contains(std::size_t index) const noexcept { return index >= first && index < end; }
};

// One block, or one zone of a zone block. The plug-in's own controls lie at both ends of the
// list, so a block may cover more than one range; the ranges ascend.
class LayoutBlock {
public:
    static constexpr std::size_t kMaxRanges = 2;

    [[nodiscard]] BlockKind kind() const noexcept { return kind_; }
    // 1 to 16 for a zone block, 0 otherwise.
    [[nodiscard]] int zone() const noexcept { return zone_; }
    [[nodiscard]] std::string_view title() const noexcept { return blockTitle(kind_); }
    [[nodiscard]] Area area() const noexcept { return areaOf(kind_); }
    [[nodiscard]] std::span<const IndexRange> ranges() const noexcept { return {ranges_.data(), rangeCount_}; }
    [[nodiscard]] std::size_t size() const noexcept;
    [[nodiscard]] bool contains(std::size_t index) const noexcept;

private:
    friend class Layout;

    BlockKind kind_ = BlockKind::Plugin;
    std::uint8_t zone_ = 0;
    std::uint8_t rangeCount_ = 0;
    std::array<IndexRange, kMaxRanges> ranges_{};
};

// The plug-in's controls the editor's header and the host adapters reach by role.
struct NamedControls {
    std::size_t maximumParameterRate;
    std::size_t patchSelect;
    std::size_t padX, padY, timeTripX, timeTripY, knob1, knob2;
    std::array<std::size_t, kKnobECount> knobE; // "Knob E1" to "Knob E8"
    // Every performance control, "Pad X" to "Knob E8", each sent as a control change.
    IndexRange performance;
    std::size_t midiLink, sendAll, receive, midiPort;
};

// A text the instrument stores one character per parameter, such as the patch name.
struct TextGroup {
    std::string_view title;        // "Patch Name"
    IndexRange characters;         // in reading order; empty in a layout without the block
    std::uint32_t lowest, highest; // the character codes a parameter holds
};

// The members of one envelope of a zone, by role. An index is Layout::kNone where the layout
// has no such block.
struct EnvelopeGroup {
    std::string_view title;  // "Env1 (Osc1 Pitch)", as the members' names read
    std::string_view target; // "Osc1 Pitch": what the envelope shapes
    std::size_t attack, decay, sustain, release;
};

// The members of one LFO of a zone, by role. Its depth lives with the zone's oscillator
// settings ("Osc1 Pitch LFO Depth" for "LFO1 (Osc1)"); the COSM LFOs have none there (kNone).
struct LfoGroup {
    std::string_view title;  // "LFO1 (Osc1)"
    std::string_view target; // "Osc1"
    std::size_t waveform, rate, offset, delay, depth;
};

// The instrument's structure as data: which block and zone every parameter belongs to, the
// controls by role, and the groups (the patch name, each envelope and LFO) by member. The
// device records it from the same tables and builders it builds its list with, once, while it
// is built; nothing here is found by reading a parameter's name.
//
// Threads: [any thread] immutable once the device is built.
class Layout {
public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // A layout of no blocks and no groups: an effect that knows nothing of the instrument.
    Layout() noexcept = default;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    Layout(Layout&&) = delete;
    Layout& operator=(Layout&&) = delete;
    ~Layout() = default;

    // The length of the list the layout describes.
    [[nodiscard]] std::size_t parameterCount() const noexcept { return parameterCount_; }
    // Every block and zone, in the order of their first index.
    [[nodiscard]] std::span<const LayoutBlock> blocks() const noexcept { return blocks_; }
    // The block of `kind` in `zone` (1 to 16; ignored for the blocks without zones), or null.
    [[nodiscard]] const LayoutBlock* block(BlockKind kind, int zone) const noexcept;
    // The block that holds `index`, or null when none does.
    [[nodiscard]] const LayoutBlock* blockOf(std::size_t index) const noexcept;
    // The zone of `index` (1 to 16), or 0 for a parameter outside the zone blocks.
    [[nodiscard]] int zoneOf(std::size_t index) const noexcept;

    // The controls by role; every index is kNone in a layout of nothing.
    [[nodiscard]] const NamedControls& controls() const noexcept;
    [[nodiscard]] const TextGroup& patchName() const noexcept { return patchName_; }

    [[nodiscard]] std::size_t envelopeCount() const noexcept { return envelopeTitles_.size(); }
    // Envelope `envelope` (counted from 0) of zone `zone` (1 to 16).
    [[nodiscard]] EnvelopeGroup envelope(int zone, std::size_t envelope) const noexcept;
    [[nodiscard]] std::size_t lfoCount() const noexcept { return lfoTitles_.size(); }
    [[nodiscard]] LfoGroup lfo(int zone, std::size_t lfo) const noexcept;
    // The names of the LFO waveforms by value, as the waveform parameter's display shows them.
    [[nodiscard]] std::span<const std::string_view> lfoWaveNames() const noexcept { return lfoWaveNames_; }

private:
    friend class RolandVSynthXT;
    struct Title {
        std::array<char, 32> text{};
        std::size_t length = 0;
        std::string_view target;
    };

    // Built by the device: `reserve` once for the number of builder steps, `add` each step's
    // parameters as they are appended to the list, then `finish`. A step of a kind and zone seen
    // before continues its block.
    void reserve(std::size_t steps);
    void add(BlockKind kind, int zone, std::size_t first, std::size_t count);
    // Reads the groups from the tables; throws std::logic_error when the recorded blocks leave
    // an index out or cannot hold the groups the tables promise.
    void finish(const RolandVSynthXT& device);

    [[nodiscard]] std::size_t firstOf(BlockKind kind, int zone) const noexcept;
    [[nodiscard]] static std::size_t slot(BlockKind kind, int zone) noexcept;
    [[nodiscard]] static std::string_view text(const Title& title) noexcept {
        return {title.text.data(), title.length};
    }

    static constexpr std::size_t kSlots = kBlockKindCount * (kZoneCount + 1);
    static constexpr std::int16_t kNoBlock = -1;

    std::size_t parameterCount_ = 0;
    std::vector<LayoutBlock> blocks_;
    // Every range with its block, ascending: blockOf is a binary search.
    struct Placed {
        IndexRange range;
        std::uint32_t block;
    };
    std::vector<Placed> placed_;
    std::array<std::int16_t, kSlots> slots_ = filledSlots();

    TextGroup patchName_{{}, {}, 0, 0};
    std::vector<Title> envelopeTitles_;
    std::array<std::size_t, 4> envelopeRows_{}; // attack, decay, sustain, release
    std::size_t envelopeStride_ = 0;
    std::vector<Title> lfoTitles_;
    std::array<std::size_t, 4> lfoRows_{};  // waveform, rate, offset, delay
    std::vector<std::size_t> lfoDepthRows_; // in the zone's oscillator block, or kNone
    std::size_t lfoStride_ = 0;
    std::vector<std::string_view> lfoWaveNames_;

    static constexpr std::array<std::int16_t, kSlots> filledSlots() {
        std::array<std::int16_t, kSlots> slots{};
        slots.fill(kNoBlock);
        return slots;
    }
};

} // namespace halyard::device
