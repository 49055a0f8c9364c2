#include "editor/Blocks.h"

#include "params/ParameterValue.h"

#include <algorithm>
#include <charconv>

namespace halyard::editor {

namespace {

struct BlockInfo {
    BlockKind kind;
    std::string_view title;
    bool zoned;
    std::string_view prefix;       // the name's block prefix, zone suffix removed
    std::string_view secondPrefix; // a second table listed as the same block, or empty
};

constexpr std::array<BlockInfo, kBlockKindCount> kBlocks = {{
    {BlockKind::Plugin, "Plug-in", false, "Int", ""},
    {BlockKind::Setup, "Setup", false, "Setup", ""},
    {BlockKind::SystemCommon, "System", false, "SysCom", ""},
    {BlockKind::SystemControllers, "System Controllers", false, "SysCtl1", "SysCtl2"},
    {BlockKind::PatchCommon, "Patch Common", false, "PchCom", ""},
    {BlockKind::Mfx, "MFX", false, "PchMFX", ""},
    {BlockKind::Chorus, "Chorus", false, "PchCho", ""},
    {BlockKind::Reverb, "Reverb", false, "PchRev", ""},
    {BlockKind::Controllers, "Controllers", false, "PchCtl1", "PchCtl2"},
    {BlockKind::SoundModify, "Sound Modify", false, "PchSMod", ""},
    {BlockKind::Oscillator, "Oscillator", true, "PchOsc", ""},
    {BlockKind::Envelope, "Envelope", true, "PchEnv", ""},
    {BlockKind::Lfo, "LFO", true, "PchLFO", ""},
    {BlockKind::Cosm1, "COSM 1", true, "PchCOSM1", ""},
    {BlockKind::Cosm2, "COSM 2", true, "PchCOSM2", ""},
    {BlockKind::Arpeggio, "Arpeggio", true, "PchArp", ""},
}};

constexpr bool inOrder() {
    for (std::size_t i = 0; i < kBlocks.size(); ++i) {
        if (static_cast<std::size_t>(kBlocks[i].kind) != i) {
            return false;
        }
    }
    return true;
}
static_assert(inOrder(), "kBlocks is indexed by BlockKind");

char lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool containsIgnoringCase(std::string_view text, std::string_view word) noexcept {
    if (word.size() > text.size()) {
        return false;
    }
    for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
        std::size_t k = 0;
        while (k < word.size() && lower(text[start + k]) == lower(word[k])) {
            ++k;
        }
        if (k == word.size()) {
            return true;
        }
    }
    return false;
}

// The block and zone of a name; false when the name has no known prefix.
bool classify(std::string_view name, BlockKind& kind, int& zone) noexcept {
    const std::size_t colon = name.find(": ");
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string_view prefix = name.substr(0, colon);
    zone = 0;
    if (const std::size_t z = prefix.find(" Z["); z != std::string_view::npos) {
        const std::string_view digits = prefix.substr(z + 3);
        int number = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc{} || end == digits.data() + digits.size() || *end != ']' ||
            number < 1 || number > kZoneCount) {
            return false;
        }
        zone = number;
        prefix = prefix.substr(0, z);
    }
    for (const BlockInfo& block : kBlocks) {
        if (block.zoned == (zone != 0) &&
            (prefix == block.prefix ||
             (!block.secondPrefix.empty() && prefix == block.secondPrefix))) {
            kind = block.kind;
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view blockTitle(BlockKind kind) noexcept {
    return kBlocks[static_cast<std::size_t>(kind)].title;
}

bool isZoned(BlockKind kind) noexcept {
    return kBlocks[static_cast<std::size_t>(kind)].zoned;
}

std::string_view rowLabel(std::string_view name) noexcept {
    const std::size_t colon = name.find(": ");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

bool matchesAllWords(std::string_view name, std::string_view query) noexcept {
    bool any = false;
    std::size_t pos = 0;
    while (pos < query.size()) {
        const std::size_t start = query.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t end = query.find(' ', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        if (!containsIgnoringCase(name, query.substr(start, end - start))) {
            return false;
        }
        any = true;
        pos = end;
    }
    return any;
}

std::size_t Blocks::slot(BlockKind kind, int zone) noexcept {
    const int z = isZoned(kind) ? std::clamp(zone, 1, kZoneCount) : 0;
    return static_cast<std::size_t>(kind) * (kZoneCount + 1) + static_cast<std::size_t>(z);
}

Blocks::Blocks(const EditorHost& host, std::span<const std::size_t> headerParameters) {
    const std::size_t count = host.parameterCount();
    // Two passes (count, then place) keep one vector of exactly the right size.
    std::vector<std::uint16_t> slotOf(count, static_cast<std::uint16_t>(kSlots));
    std::array<std::uint32_t, kSlots + 1> sizes{};
    for (std::size_t i = 0; i < count; ++i) {
        if (std::find(headerParameters.begin(), headerParameters.end(), i) !=
            headerParameters.end()) {
            continue;
        }
        BlockKind kind{};
        int zone = 0;
        if (classify(host.parameter(i).name(), kind, zone)) {
            slotOf[i] = static_cast<std::uint16_t>(slot(kind, zone));
            ++sizes[slotOf[i]];
        }
    }
    std::uint32_t total = 0;
    for (std::size_t s = 0; s < kSlots; ++s) {
        starts_[s] = total;
        total += sizes[s];
    }
    starts_[kSlots] = total;
    indices_.resize(total);
    std::array<std::uint32_t, kSlots + 1> next = starts_;
    for (std::size_t i = 0; i < count; ++i) {
        if (slotOf[i] < kSlots) {
            indices_[next[slotOf[i]]++] = static_cast<std::uint32_t>(i);
        }
    }
}

std::span<const std::uint32_t> Blocks::rows(BlockKind kind, int zone) const noexcept {
    const std::size_t s = slot(kind, zone);
    return std::span<const std::uint32_t>(indices_).subspan(starts_[s],
                                                            starts_[s + 1] - starts_[s]);
}

} // namespace halyard::editor
