/*
 * Records which block and zone each index of the parameter list belongs to, then answers lookups
 * from that record. While the device builds its list, `reserve` sizes the vectors, `add` takes
 * each builder step in list order, and `finish` checks the total and reads the envelope, LFO and
 * name tables. `slots_` leads from kind and zone to a block, and `placed_` leads from an index to
 * one; both hold positions in `blocks_`. Lookups return null, 0 or `kNone` for what the layout
 * lacks, while the building steps throw `std::logic_error` on tables that disagree.
 */
#include "device/Layout.h"

#include "device/Builders.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterDisplayInteger.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace halyard::device {

namespace {

struct KindInfo {
    BlockKind kind;
    std::string_view title;
    bool zoned;
    Area area;
};

// title | zoned | area
constexpr std::array<KindInfo, kBlockKindCount> kKinds = {{
    {BlockKind::Plugin, "Plug-in", false, Area::Plugin},
    {BlockKind::Setup, "Setup", false, Area::Setup},
    {BlockKind::SystemCommon, "System", false, Area::System},
    {BlockKind::SystemControllers, "System Controllers", false, Area::System},
    {BlockKind::PatchCommon, "Patch Common", false, Area::Patch},
    {BlockKind::Mfx, "MFX", false, Area::Patch},
    {BlockKind::Chorus, "Chorus", false, Area::Patch},
    {BlockKind::Reverb, "Reverb", false, Area::Patch},
    {BlockKind::Controllers, "Controllers", false, Area::Patch},
    {BlockKind::SoundModify, "Sound Modify", false, Area::Patch},
    {BlockKind::Oscillator, "Oscillator", true, Area::Patch},
    {BlockKind::Envelope, "Envelope", true, Area::Patch},
    {BlockKind::Lfo, "LFO", true, Area::Patch},
    {BlockKind::Cosm1, "COSM 1", true, Area::Patch},
    {BlockKind::Cosm2, "COSM 2", true, Area::Patch},
    {BlockKind::Arpeggio, "Arpeggio", true, Area::Patch},
}};

// Lets `info` index the table by enum value instead of searching it. It also catches a missing
// row: were the count raised to 17 without a new entry, the last element would be
// zero-initialised, its kind 0 would differ from 16, and the build would stop.
constexpr bool kindsInOrder() {
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (static_cast<std::size_t>(kKinds[i].kind) != i) {
            return false;
        }
    }
    return true;
}
static_assert(kindsInOrder(), "kKinds is indexed by BlockKind");

// The remainder keeps a value outside the enum within the table; every named kind maps to itself.
const KindInfo& info(BlockKind kind) noexcept {
    return kKinds[static_cast<std::size_t>(kind) % kKinds.size()];
}

// `performance` is half-open, 2 to 16, so it covers indices 2 to 15.
constexpr NamedControls kControls = {
    kMaximumParameterRate,
    kPatchSelect,
    kPadX,
    kPadY,
    kTimeTripX,
    kTimeTripY,
    kKnob1,
    kKnob2,
    {kFirstKnobE, kFirstKnobE + 1, kFirstKnobE + 2, kFirstKnobE + 3, kFirstKnobE + 4, kFirstKnobE + 5, kFirstKnobE + 6,
     kFirstKnobE + 7},
    {static_cast<std::uint32_t>(kFirstControlChange), static_cast<std::uint32_t>(kControlCount)},
    kMidiLink,
    kSendAll,
    kReceive,
    kMidiPort,
};
static_assert(kControls.knobE.back() + 1 == kControlCount);

// The empty range in `kNoControls` contains no index, so a membership test on it fails just as a
// comparison with `kNone` does.
constexpr std::size_t kNo = Layout::kNone;
constexpr NamedControls kNoControls = {kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, {kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo},
                                       {},  kNo, kNo, kNo, kNo};

// The member of `row` of group `group`, or kNone when the block is missing.
std::size_t member(std::size_t first, std::size_t group, std::size_t stride, std::size_t row) noexcept {
    // Groups lie one after another, `stride` parameters apart: with first 500, group 2, stride 10
    // and row 3 the member is 523. `kNone` is the largest `std::size_t`, so it has to be caught
    // before the sum, which would otherwise wrap to a plausible index.
    return first == Layout::kNone || row == Layout::kNone ? Layout::kNone : first + group * stride + row;
}

} // namespace

std::string_view blockTitle(BlockKind kind) noexcept {
    return info(kind).title;
}

bool isZoned(BlockKind kind) noexcept {
    return info(kind).zoned;
}

Area areaOf(BlockKind kind) noexcept {
    return info(kind).area;
}

std::size_t LayoutBlock::size() const noexcept {
    std::size_t total = 0;
    for (const IndexRange& range : ranges()) {
        total += range.size();
    }
    return total;
}

bool LayoutBlock::contains(std::size_t index) const noexcept {
    return std::ranges::any_of(ranges(), [index](const IndexRange& range) { return range.contains(index); });
}

// Each kind owns 17 slots: 0 for a block without zones, 1 to 16 for the zones. Oscillator is kind
// 10, so its zone 3 lands in slot 173. The clamp keeps the result inside `slots_`, but it would
// also turn zone 20 into 16, which is why `block` refuses such a zone first.
std::size_t Layout::slot(BlockKind kind, int zone) noexcept {
    const int z = isZoned(kind) ? std::clamp(zone, 1, kZoneCount) : 0;
    return static_cast<std::size_t>(kind) % kBlockKindCount * (kZoneCount + 1) + static_cast<std::size_t>(z);
}

const LayoutBlock* Layout::block(BlockKind kind, int zone) const noexcept {
    if (isZoned(kind) && (zone < 1 || zone > kZoneCount)) {
        return nullptr;
    }
    const std::int16_t at = slots_[slot(kind, zone)];
    return at == kNoBlock ? nullptr : &blocks_[static_cast<std::size_t>(at)];
}

// Ranges are stored by ascending start and do not overlap, so only the last one starting at or
// before `index` can hold it. The final `contains` test still matters for an index past the end of
// the list.
const LayoutBlock* Layout::blockOf(std::size_t index) const noexcept {
    // The last range that starts at or before `index`.
    const auto after = std::upper_bound(placed_.begin(), placed_.end(), index,
                                        [](std::size_t wanted, const Placed& p) { return wanted < p.range.first; });
    if (after == placed_.begin()) {
        return nullptr;
    }
    const Placed& found = *std::prev(after);
    return found.range.contains(index) ? &blocks_[found.block] : nullptr;
}

int Layout::zoneOf(std::size_t index) const noexcept {
    const LayoutBlock* found = blockOf(index);
    return found == nullptr ? 0 : found->zone();
}

// Choosing by the count works because `add` refuses empty steps: a count of 0 means nothing was
// recorded.
const NamedControls& Layout::controls() const noexcept {
    return parameterCount_ == 0 ? kNoControls : kControls;
}

// `front` is valid because `add` gives a block its first range before any lookup can see it.
// Adding a row to the result is right only while that row lies in the block's first range.
std::size_t Layout::firstOf(BlockKind kind, int zone) const noexcept {
    const LayoutBlock* found = block(kind, zone);
    return found == nullptr ? kNone : found->ranges().front().first;
}

// An envelope number past the table gives an empty group. A missing zone still yields the title
// and target, with `kNone` for all four members.
EnvelopeGroup Layout::envelope(int zone, std::size_t envelope) const noexcept {
    if (envelope >= envelopeTitles_.size()) {
        return {{}, {}, kNone, kNone, kNone, kNone};
    }
    const std::size_t first = firstOf(BlockKind::Envelope, zone);
    const Title& title = envelopeTitles_[envelope];
    const auto at = [&](std::size_t role) { return member(first, envelope, envelopeStride_, envelopeRows_[role]); };
    return {text(title), title.target, at(0), at(1), at(2), at(3)};
}

LfoGroup Layout::lfo(int zone, std::size_t lfo) const noexcept {
    if (lfo >= lfoTitles_.size()) {
        return {{}, {}, kNone, kNone, kNone, kNone, kNone};
    }
    const std::size_t first = firstOf(BlockKind::Lfo, zone);
    const Title& title = lfoTitles_[lfo];
    const auto at = [&](std::size_t role) { return member(first, lfo, lfoStride_, lfoRows_[role]); };
    // The depth sits in the oscillator block, which is not divided by LFO, so group and stride are
    // 0 and the row alone is the offset.
    const std::size_t depth = member(firstOf(BlockKind::Oscillator, zone), 0, 0, lfoDepthRows_[lfo]);
    return {text(title), title.target, at(0), at(1), at(2), at(3), depth};
}

// Every step adds at most one range, so `steps` bounds `placed_`. The blocks are bounded by the
// kinds as well: 10 without zones and 6 times 16 with them, 106 in all.
void Layout::reserve(std::size_t steps) {
    std::size_t blocks = 0;
    for (const KindInfo& kind : kKinds) {
        blocks += kind.zoned ? static_cast<std::size_t>(kZoneCount) : 1U;
    }
    blocks_.reserve(std::min(blocks, steps));
    placed_.reserve(steps);
}

void Layout::add(BlockKind kind, int zone, std::size_t first, std::size_t count) {
    // Steps must join without a gap, which keeps `blocks_` and `placed_` sorted with no sorting
    // step. A zoned kind needs a zone from 1 to 16 and any other kind needs 0; the end must fit
    // the 32 bits of `IndexRange`.
    if (first != parameterCount_ || count == 0 || first + count > std::numeric_limits<std::uint32_t>::max() ||
        (isZoned(kind) != (zone != 0)) || zone < 0 || zone > kZoneCount) {
        throw std::logic_error("layout: a block out of list order or of no zone");
    }
    parameterCount_ = first + count;
    std::int16_t& at = slots_[slot(kind, zone)];
    if (at == kNoBlock) {
        LayoutBlock block;
        block.kind_ = kind;
        block.zone_ = static_cast<std::uint8_t>(zone);
        at = static_cast<std::int16_t>(blocks_.size());
        blocks_.push_back(block);
    }
    // Taken only after the `push_back`, which may move the elements of `blocks_`.
    LayoutBlock& block = blocks_[static_cast<std::size_t>(at)];
    // A table that follows the previous one of the same block (the second system controller
    // table) continues its range.
    const auto end = static_cast<std::uint32_t>(first + count);
    // A range that ends at `first` is the last one recorded, since steps are gapless, so
    // `placed_.back()` is its twin and both must grow together. Plug-in controls at 0 to 15 and
    // again at 6002 to 6005 do not touch, so they become two ranges.
    if (block.rangeCount_ > 0 && block.ranges_[block.rangeCount_ - 1].end == first) {
        block.ranges_[block.rangeCount_ - 1].end = end;
        placed_.back().range.end = end;
        return;
    }
    if (block.rangeCount_ == LayoutBlock::kMaxRanges) {
        throw std::logic_error("layout: a block in more pieces than it can hold");
    }
    block.ranges_[block.rangeCount_++] = {static_cast<std::uint32_t>(first), end};
    placed_.push_back({{static_cast<std::uint32_t>(first), end}, static_cast<std::uint32_t>(at)});
}

void Layout::finish(const RolandVSynthXT& device) {
    // With gapless steps, an equal count proves that every index has a block.
    if (parameterCount_ != device.parameterCount()) {
        throw std::logic_error("layout: the blocks do not cover the list");
    }
    const TextRows name = patchNameRows();
    const std::size_t common = firstOf(BlockKind::PatchCommon, 0);
    if (common != kNone) {
        const auto first = static_cast<std::uint32_t>(common + name.first);
        patchName_ = {name.title, {first, static_cast<std::uint32_t>(first + name.length)}, name.lowest, name.highest};
    }

    const auto titles = [](const GroupRows& rows, std::vector<Title>& into) {
        into.reserve(rows.targets.size());
        for (std::size_t group = 0; group < rows.targets.size(); ++group) {
            Title title;
            // Only the length is kept. A view into the local `title` would dangle once it is
            // copied into the vector; `text` makes the view from the stored copy instead.
            title.length = groupTitle(title.text, rows.kind, group, rows.targets[group]).size();
            title.target = rows.targets[group];
            into.push_back(title);
        }
    };
    const GroupRows envelopes = envelopeRows();
    titles(envelopes, envelopeTitles_);
    envelopeRows_ = envelopes.roles;
    envelopeStride_ = envelopes.stride;

    const GroupRows lfos = lfoRows();
    titles(lfos, lfoTitles_);
    lfoRows_ = lfos.roles;
    lfoStride_ = lfos.stride;
    const std::span<const LfoDepth> depths = lfoDepths();
    // `lfo` checks its argument against the titles alone, then indexes the depth rows with it, so
    // both need the same length.
    if (depths.size() != lfos.targets.size()) {
        throw std::logic_error("layout: an LFO without its depth");
    }
    // Every zone's blocks hold the groups the tables promise.
    for (const LayoutBlock& block : blocks_) {
        // Envelope and LFO blocks must match their groups exactly, while the patch common block
        // may hold other parameters besides the name.
        const std::size_t size = block.size();
        const bool fits = block.kind() == BlockKind::Envelope      ? size == envelopes.targets.size() * envelopes.stride
                          : block.kind() == BlockKind::Lfo         ? size == lfos.targets.size() * lfos.stride
                          : block.kind() == BlockKind::PatchCommon ? size >= name.first + name.length
                                                                   : true;
        if (!fits) {
            throw std::logic_error("layout: a block does not hold its groups");
        }
    }
    lfoDepthRows_.reserve(depths.size());
    const LayoutBlock* oscillator = block(BlockKind::Oscillator, 1);
    for (const LfoDepth depth : depths) {
        const std::size_t row = oscillatorRowOf(depth);
        // Zone 1 is measured for all zones, as the row is later applied to each. `kNone` passes
        // through and marks an LFO without a depth.
        if (row != kNone && oscillator != nullptr && row >= oscillator->size()) {
            throw std::logic_error("layout: an LFO depth outside the oscillator block");
        }
        lfoDepthRows_.push_back(row);
    }

    // The waveform parameter's own display names the waves.
    if (const auto* waves =
            dynamic_cast<const params::ParameterDisplayInteger*>(device.display(lfoWaveformDisplay()))) {
        const params::ValueNames<std::int32_t>& names = waves->valueNames();
        lfoWaveNames_.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The names are looked up by position, so value 0 must come first with no value
            // skipped. A display of another type leaves the list empty.
            if (names.keyAt(i) != static_cast<std::int32_t>(i)) {
                throw std::logic_error("layout: the LFO waves are not named from 0 on");
            }
            lfoWaveNames_.emplace_back(names.nameAt(i));
        }
    }
}

} // namespace halyard::device
