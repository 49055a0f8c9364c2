#include "editor/Editor.h"

#include "editor/FontData.h"
#include "editor/ValueText.h"
#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueBits.h"
#include "params/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halyard::editor {

namespace {

// Colours of the dark theme.
constexpr std::uint32_t kBackground = 0x1A1D22;
constexpr std::uint32_t kHeader = 0x262B33;
constexpr std::uint32_t kHeaderLine = 0x3A414C;
constexpr std::uint32_t kNav = 0x1F2329;
constexpr std::uint32_t kNavSelected = 0x2F4B70;
constexpr std::uint32_t kTitleBar = 0x22262D;
constexpr std::uint32_t kRowEven = 0x1D2025;
constexpr std::uint32_t kRowOdd = 0x212429;
constexpr std::uint32_t kRowFocus = 0x29384B;
constexpr std::uint32_t kText = 0xE8EBF0;
constexpr std::uint32_t kTextDim = 0x98A2AF;
constexpr std::uint32_t kHeading = 0x7F8A98;
constexpr std::uint32_t kAccent = 0x4C9AFF;
constexpr std::uint32_t kTrack = 0x39404B;
constexpr std::uint32_t kBox = 0x2C323B;
constexpr std::uint32_t kBoxLine = 0x454D59;
constexpr std::uint32_t kField = 0x12151A;
constexpr std::uint32_t kGraph = 0x171A1F;
constexpr std::uint32_t kGraphGrid = 0x2A2F37;
constexpr std::uint32_t kGraphLine = 0x62C3FF;

// The 100% layout.
constexpr int kHeaderHeight = 56;
constexpr int kNavWidth = 196;
constexpr int kTitleHeight = 32;
constexpr int kRowHeight = 24;
constexpr int kNavItemHeight = 22;
constexpr int kPopupItemHeight = 22;
constexpr int kPopupItems = 12;
constexpr int kScrollbarWidth = 10;
constexpr int kNameX = 212;
constexpr int kNameWidth = 328;
constexpr int kControlX = 552;
constexpr int kControlWidth = 240;
constexpr int kValueX = 804;
constexpr int kValueWidth = 136;
constexpr int kGraphGap = 8;
constexpr int kGraphLeft = kNameX;
constexpr int kGraphWidth = 740;
constexpr int kSmallFont = 10;
constexpr int kRegularFont = 12;
constexpr int kLargeFont = 15;

constexpr Rect kSearch = {748, 24, 196, 24};
constexpr Rect kPatch = {16, 24, 180, 24};
constexpr Rect kLink = {208, 24, 88, 24};
constexpr Rect kSendAll = {308, 24, 76, 24};
constexpr Rect kReceive = {390, 24, 76, 24};
constexpr Rect kProgress = {474, 24, 110, 24};
constexpr Rect kPort = {596, 24, 140, 24};
constexpr int kLabelY = 6;
constexpr int kLabelHeight = 16;

constexpr std::array<BlockKind, 10> kCommonBlocks = {
    BlockKind::Plugin,       BlockKind::Setup,
    BlockKind::SystemCommon, BlockKind::SystemControllers,
    BlockKind::PatchCommon,  BlockKind::Mfx,
    BlockKind::Chorus,       BlockKind::Reverb,
    BlockKind::Controllers,  BlockKind::SoundModify};
constexpr std::array<BlockKind, 6> kZoneBlocks = {BlockKind::Oscillator, BlockKind::Envelope,
                                                  BlockKind::Lfo,        BlockKind::Cosm1,
                                                  BlockKind::Cosm2,      BlockKind::Arpeggio};
constexpr int kCommonTop = 80;
constexpr int kZoneHeadingY = kCommonTop + 10 * kNavItemHeight + 8;
constexpr int kZoneGridTop = kZoneHeadingY + 18;
constexpr int kZoneCell = 44;
constexpr int kZoneBlocksTop = kZoneGridTop + 4 * 26 + 6;
constexpr std::array<int, 3> kScales = {100, 150, 200};
constexpr int kScaleTop = 604;

Rect navItem(int top, int index) noexcept {
    return {8, top + index * kNavItemHeight, kNavWidth - 16, kNavItemHeight - 2};
}

Rect zoneCell(int zone) noexcept {
    const int column = (zone - 1) % 4;
    const int row = (zone - 1) / 4;
    return {12 + column * kZoneCell, kZoneGridTop + row * 26, kZoneCell - 4, 22};
}

Rect scaleButton(int index) noexcept {
    return {12 + index * 58, kScaleTop, 54, 22};
}

// A fixed pseudo-random sequence, so random LFO shapes look the same at every redraw.
float noise(int n) noexcept {
    auto x = static_cast<std::uint32_t>(n) * 0x9E3779B1U;
    x ^= x >> 15U;
    x *= 0x85EBCA77U;
    x ^= x >> 13U;
    return static_cast<float>(x & 0xFFFFU) / 32767.5F - 1.0F;
}

constexpr float kTwoPi = 2.0F * std::numbers::pi_v<float>;

// One period of each LFO waveform at phase 0..1, in -1..1; `cycle` counts the periods drawn.
float sine(float phase, int /*cycle*/) noexcept {
    return std::sin(kTwoPi * phase);
}

float triangle(float phase, int /*cycle*/) noexcept {
    return phase < 0.25F ? phase * 4.0F : phase < 0.75F ? 2.0F - phase * 4.0F : phase * 4.0F - 4.0F;
}

float saw(float phase, int /*cycle*/) noexcept {
    return 1.0F - 2.0F * phase;
}

float square(float phase, int /*cycle*/) noexcept {
    return phase < 0.5F ? 1.0F : -1.0F;
}

// A new level each half period, glided.
float random(float phase, int cycle) noexcept {
    const int step = cycle * 2 + (phase < 0.5F ? 0 : 1);
    const float t = std::fmod(phase * 2.0F, 1.0F);
    return noise(step) + (noise(step + 1) - noise(step)) * t;
}

float trapezoid(float phase, int /*cycle*/) noexcept {
    return std::clamp(2.0F * (phase < 0.5F ? 4.0F * phase - 1.0F : 3.0F - 4.0F * phase), -1.0F,
                      1.0F);
}

float sampleAndHold(float phase, int cycle) noexcept {
    return noise(cycle * 2 + (phase < 0.5F ? 0 : 1));
}

float chaos(float phase, int cycle) noexcept {
    return std::sin(kTwoPi * phase) * 0.6F +
           noise(cycle * 8 + static_cast<int>(phase * 8.0F)) * 0.4F;
}

float flat(float /*phase*/, int /*cycle*/) noexcept {
    return 0.0F;
}

using WaveShape = float (*)(float phase, int cycle) noexcept;

// The shapes by the names the waveform parameter's display gives the waves.
struct NamedWave {
    std::string_view name;
    WaveShape shape;
};
constexpr NamedWave kWaves[] = {
    {"Sine", sine},     {"Triangle", triangle},   {"Saw", saw},           {"Square", square},
    {"Random", random}, {"Trapezoid", trapezoid}, {"S&H", sampleAndHold}, {"Chaos", chaos},
};

// The shape of wave `wave` of the layout's names; a wave of no known name draws flat.
WaveShape waveShape(const device::Layout& layout, std::int32_t wave) noexcept {
    const std::span<const std::string_view> names = layout.lfoWaveNames();
    if (wave < 0 || static_cast<std::size_t>(wave) >= names.size()) {
        return flat;
    }
    for (const NamedWave& known : kWaves) {
        if (known.name == names[static_cast<std::size_t>(wave)]) {
            return known.shape;
        }
    }
    return flat;
}

// The width of a time segment: times 0-127 spread evenly, the note values above count as long.
float timeFraction(std::int32_t time) noexcept {
    return static_cast<float>(std::clamp(time, 0, 127)) / 127.0F;
}

// A parameter the layout names, if the host has it: an effect may not have all of them.
std::size_t present(const EditorHost& host, std::size_t index) noexcept {
    return index < host.parameterCount() ? index : Editor::kNoParameter;
}

} // namespace

Editor::Editor(EditorHost& host)
    : host_(host), layout_(host.layout()), font_(fontData()),
      patch_(present(host, device::Layout::controls().patchSelect)),
      link_(present(host, device::Layout::controls().midiLink)),
      sendAll_(present(host, device::Layout::controls().sendAll)),
      receive_(present(host, device::Layout::controls().receive)),
      port_(present(host, device::Layout::controls().midiPort)),
      // The block index leaves out what the header shows.
      blocks_(host, std::array<std::size_t, 5>{patch_, link_, sendAll_, receive_, port_}) {
    matches_.reserve(host.parameterCount());
    search_.reserve(64);
    editText_.reserve(64);
    graphs_.reserve(16);
    rowParameter_.fill(kNoParameter);
    setScale(100);
    rebuildList();
    update();
}

Editor::~Editor() = default;

std::size_t Editor::memoryBytes() const noexcept {
    return canvas_.bytes() + small_.bytes() + regular_.bytes() + large_.bytes() + blocks_.bytes() +
           matches_.capacity() * sizeof(std::uint32_t) + graphs_.capacity() * sizeof(Graph) +
           search_.capacity() + editText_.capacity();
}

// ---- layout --------------------------------------------------------------------------------

int Editor::px(int logical) const noexcept {
    return logical * scale_ / 100;
}

Rect Editor::toPixels(const Rect& r) const noexcept {
    // Edges are scaled, not sizes, so neighbours stay flush at 150%.
    const int left = px(r.x);
    const int top = px(r.y);
    return {left, top, px(r.x + r.width) - left, px(r.y + r.height) - top};
}

int Editor::rowsTop() const noexcept {
    const int top = kHeaderHeight + kTitleHeight;
    if (!search_.empty()) {
        return top;
    }
    if (kind_ == BlockKind::Envelope && !graphs_.empty()) {
        return top + 4 + 2 * (76 + kGraphGap);
    }
    if (kind_ == BlockKind::Lfo && !graphs_.empty()) {
        return top + 4 + 96 + kGraphGap;
    }
    return top;
}

int Editor::visibleRows() const noexcept {
    return std::min((kBaseHeight - rowsTop()) / kRowHeight, kMaxVisibleRows);
}

Rect Editor::rowArea(int slot) const noexcept {
    return {kNavWidth, rowsTop() + slot * kRowHeight, kBaseWidth - kNavWidth - kScrollbarWidth - 2,
            kRowHeight};
}

Rect Editor::graphArea(int graph) const noexcept {
    const int top = kHeaderHeight + kTitleHeight + 4;
    if (kind_ == BlockKind::Envelope) {
        constexpr int kColumns = 7;
        const int w = (kGraphWidth - (kColumns - 1) * kGraphGap) / kColumns;
        return {kGraphLeft + (graph % kColumns) * (w + kGraphGap),
                top + (graph / kColumns) * (76 + kGraphGap), w, 76};
    }
    const int count = std::max(static_cast<int>(graphs_.size()), 1);
    const int w = (kGraphWidth - (count - 1) * kGraphGap) / count;
    return {kGraphLeft + graph * (w + kGraphGap), top, w, 96};
}

Rect Editor::headerControl(Control control, int item) const noexcept {
    switch (control) {
    case Control::PatchSelect:
        return patch_ == kNoParameter ? Rect{} : kPatch;
    case Control::MidiLink:
        return link_ == kNoParameter ? Rect{}
                                     : Rect{kLink.x + item * (kLink.width / 2), kLink.y,
                                            kLink.width / 2, kLink.height};
    case Control::SendAll:
        return sendAll_ == kNoParameter ? Rect{} : kSendAll;
    case Control::Receive:
        return receive_ == kNoParameter ? Rect{} : kReceive;
    case Control::Search:
        return kSearch;
    default:
        return {};
    }
}

Rect Editor::popupArea() const noexcept {
    if (popup_ == kNoParameter) {
        return {};
    }
    const params::ParameterValueBits* bits = bitsOf(host_.parameter(popup_));
    const int count = bits == nullptr ? 0 : static_cast<int>(bits->maximum() - bits->minimum() + 1);
    const int shown = std::min(count, kPopupItems);
    const int w = std::max(popupAnchor_.width, 200);
    const int h = shown * kPopupItemHeight + 4;
    int y = popupAnchor_.y + popupAnchor_.height + 2;
    if (y + h > kBaseHeight) {
        y = popupAnchor_.y - h - 2;
    }
    return {popupAnchor_.x, y, w, h};
}

Rect Editor::scrollThumb() const noexcept {
    const int total = static_cast<int>(list_.size());
    const int visible = visibleRows();
    const int top = rowsTop();
    const int height = kBaseHeight - top;
    if (total <= visible) {
        return {};
    }
    const int thumb = std::max(height * visible / total, 24);
    const int y = top + (height - thumb) * scroll_ / std::max(total - visible, 1);
    return {kBaseWidth - kScrollbarWidth - 1, y, kScrollbarWidth - 2, thumb};
}

Editor::Hit Editor::hitTest(int x, int y) const noexcept {
    return hitLogical(x * 100 / scale_, y * 100 / scale_);
}

Editor::Hit Editor::hitLogical(int x, int y) const noexcept {
    if (popup_ != kNoParameter) {
        const Rect area = popupArea();
        if (contains(area, x, y)) {
            const int index = (y - area.y - 2) / kPopupItemHeight;
            const params::ParameterValueBits* bits = bitsOf(host_.parameter(popup_));
            const int value = popupFirst_ + index;
            if (bits != nullptr && value <= static_cast<int>(bits->maximum())) {
                return {Control::PopupItem, value, popup_};
            }
            return {};
        }
    }
    if (y < kHeaderHeight) {
        for (const Control c :
             {Control::PatchSelect, Control::SendAll, Control::Receive, Control::Search}) {
            if (contains(headerControl(c, 0), x, y)) {
                const std::size_t parameter = c == Control::PatchSelect ? patch_
                                              : c == Control::SendAll   ? sendAll_
                                              : c == Control::Receive   ? receive_
                                                                        : kNoParameter;
                return {c, 0, parameter};
            }
        }
        for (int item = 0; item < 2; ++item) {
            if (contains(headerControl(Control::MidiLink, item), x, y)) {
                return {Control::MidiLink, item, link_};
            }
        }
        return {};
    }
    if (x < kNavWidth) {
        for (std::size_t i = 0; i < kCommonBlocks.size(); ++i) {
            if (contains(navItem(kCommonTop, static_cast<int>(i)), x, y)) {
                return {Control::Block, static_cast<int>(kCommonBlocks[i]), kNoParameter};
            }
        }
        for (int z = 1; z <= kZoneCount; ++z) {
            if (contains(zoneCell(z), x, y)) {
                return {Control::Zone, z, kNoParameter};
            }
        }
        for (std::size_t i = 0; i < kZoneBlocks.size(); ++i) {
            if (contains(navItem(kZoneBlocksTop, static_cast<int>(i)), x, y)) {
                return {Control::Block, static_cast<int>(kZoneBlocks[i]), kNoParameter};
            }
        }
        for (std::size_t i = 0; i < kScales.size(); ++i) {
            if (contains(scaleButton(static_cast<int>(i)), x, y)) {
                return {Control::Scale, kScales[i], kNoParameter};
            }
        }
        return {};
    }
    if (x >= kBaseWidth - kScrollbarWidth - 2 && y >= rowsTop()) {
        return {Control::Scrollbar, 0, kNoParameter};
    }
    for (int g = 0; g < static_cast<int>(graphs_.size()) && search_.empty(); ++g) {
        if (contains(graphArea(g), x, y)) {
            return {Control::Graph, g, kNoParameter};
        }
    }
    if (y >= rowsTop()) {
        const int slot = (y - rowsTop()) / kRowHeight;
        const int row = scroll_ + slot;
        if (slot < visibleRows() && row < static_cast<int>(list_.size())) {
            const std::size_t parameter = list_[static_cast<std::size_t>(row)];
            if (x >= kControlX && x < kControlX + kControlWidth) {
                return {Control::RowControl, row, parameter};
            }
            if (x >= kValueX - 4 && x < kValueX + kValueWidth + 4) {
                return {Control::RowValue, row, parameter};
            }
            return {Control::RowName, row, parameter};
        }
    }
    return {};
}

Rect Editor::controlRect(Control control, int item) const noexcept {
    switch (control) {
    case Control::Block:
        for (std::size_t i = 0; i < kCommonBlocks.size(); ++i) {
            if (static_cast<int>(kCommonBlocks[i]) == item) {
                return toPixels(navItem(kCommonTop, static_cast<int>(i)));
            }
        }
        for (std::size_t i = 0; i < kZoneBlocks.size(); ++i) {
            if (static_cast<int>(kZoneBlocks[i]) == item) {
                return toPixels(navItem(kZoneBlocksTop, static_cast<int>(i)));
            }
        }
        return {};
    case Control::Zone:
        return item >= 1 && item <= kZoneCount ? toPixels(zoneCell(item)) : Rect{};
    case Control::Scale:
        for (std::size_t i = 0; i < kScales.size(); ++i) {
            if (kScales[i] == item) {
                return toPixels(scaleButton(static_cast<int>(i)));
            }
        }
        return {};
    case Control::PopupItem: {
        const Rect area = popupArea();
        const int index = item - popupFirst_;
        if (area.empty() || index < 0 || index >= kPopupItems) {
            return {};
        }
        return toPixels(
            {area.x + 2, area.y + 2 + index * kPopupItemHeight, area.width - 4, kPopupItemHeight});
    }
    case Control::Scrollbar:
        return toPixels(scrollThumb());
    default:
        return toPixels(headerControl(control, item));
    }
}

Rect Editor::rowRect(std::size_t parameter, Control part) const noexcept {
    for (int slot = 0; slot < visibleRows(); ++slot) {
        const int row = scroll_ + slot;
        if (row >= static_cast<int>(list_.size())) {
            break;
        }
        if (list_[static_cast<std::size_t>(row)] == parameter) {
            const Rect area = rowArea(slot);
            switch (part) {
            case Control::RowControl:
                return toPixels({kControlX, area.y + 2, kControlWidth, kRowHeight - 4});
            case Control::RowValue:
                return toPixels({kValueX, area.y + 2, kValueWidth, kRowHeight - 4});
            case Control::RowName:
                return toPixels({kNameX, area.y + 2, kNameWidth, kRowHeight - 4});
            default:
                return toPixels(area);
            }
        }
    }
    return {};
}

Rect Editor::graphRect(int graph) const noexcept {
    if (graph < 0 || graph >= static_cast<int>(graphs_.size()) || !search_.empty()) {
        return {};
    }
    return toPixels(graphArea(graph));
}

// ---- state ---------------------------------------------------------------------------------

void Editor::setScale(int percent) {
    // Everything of the new size is made before anything is replaced: when memory runs out the
    // editor stays as it was.
    const auto scaled = [percent](int logical) { return logical * percent / 100; };
    Canvas canvas;
    canvas.resize(scaled(kBaseWidth), scaled(kBaseHeight));
    GlyphCache small;
    GlyphCache regular;
    GlyphCache large;
    font_.rasterize(scaled(kSmallFont), small);
    font_.rasterize(scaled(kRegularFont), regular);
    font_.rasterize(scaled(kLargeFont), large);
    canvas_ = std::move(canvas);
    small_ = std::move(small);
    regular_ = std::move(regular);
    large_ = std::move(large);
    scale_ = percent;
    full_ = true;
}

void Editor::showBlock(BlockKind kind, int zone) noexcept {
    kind_ = kind;
    if (isZoned(kind)) {
        zoneKind_ = kind;
    }
    zone_ = std::clamp(zone, 1, kZoneCount);
    search_.clear();
    searchFocused_ = false;
    scroll_ = 0;
    focus_ = kNoParameter;
    finishTyping(false);
    closePopup();
    rebuildList();
    full_ = true;
}

void Editor::rebuildList() noexcept {
    if (!search_.empty()) {
        matches_.clear();
        const SearchQuery query(search_);
        for (std::size_t i = 0; i < host_.parameterCount(); ++i) {
            if (query.matches(host_.parameter(i).name(), layout_.zoneOf(i))) {
                matches_.push_back(static_cast<std::uint32_t>(i));
            }
        }
        list_ = matches_;
    } else {
        list_ = blocks_.rows(kind_, zone_);
    }
    rebuildGraphs();
    scrollTo(scroll_);
}

void Editor::rebuildGraphs() noexcept {
    graphs_.clear();
    if (!search_.empty() || (kind_ != BlockKind::Envelope && kind_ != BlockKind::Lfo)) {
        return;
    }
    const auto shown = [this](std::size_t index) { return present(host_, index); };
    if (kind_ == BlockKind::Envelope) {
        for (std::size_t n = 0; n < layout_.envelopeCount(); ++n) {
            const device::EnvelopeGroup e = layout_.envelope(zone_, n);
            if (shown(e.attack) == kNoParameter || graphs_.size() == graphs_.capacity()) {
                continue;
            }
            // The graph names what the envelope drives: "Env1 (Osc1 Pitch)" does not fit seven
            // graphs abreast.
            graphs_.push_back(
                {GraphKind::Envelope,
                 e.target,
                 {e.attack, shown(e.decay), shown(e.sustain), shown(e.release), kNoParameter},
                 {}});
        }
        return;
    }
    for (std::size_t n = 0; n < layout_.lfoCount(); ++n) {
        const device::LfoGroup l = layout_.lfo(zone_, n);
        if (shown(l.waveform) == kNoParameter || graphs_.size() == graphs_.capacity()) {
            continue;
        }
        // An LFO without a depth of its own is drawn at full depth.
        graphs_.push_back(
            {GraphKind::Lfo,
             l.title,
             {l.waveform, shown(l.rate), shown(l.offset), shown(l.delay), shown(l.depth)},
             {}});
    }
}

void Editor::scrollTo(int first) noexcept {
    const int most = std::max(static_cast<int>(list_.size()) - visibleRows(), 0);
    const int wanted = std::clamp(first, 0, most);
    if (wanted != scroll_) {
        scroll_ = wanted;
        mainDirty_ = true;
    }
}

void Editor::markRow(std::size_t parameter) noexcept {
    for (int slot = 0; slot < visibleRows(); ++slot) {
        if (rowParameter_[static_cast<std::size_t>(slot)] == parameter) {
            rowDirty_ |= std::uint64_t{1} << static_cast<unsigned>(slot);
        }
    }
}

void Editor::focusRow(std::size_t parameter) noexcept {
    if (focus_ != parameter) {
        markRow(focus_);
        focus_ = parameter;
        markRow(focus_);
    }
}

void Editor::openPopup(std::size_t parameter, const Rect& anchor) noexcept {
    const params::ParameterValueBits* bits = bitsOf(host_.parameter(parameter));
    if (bits == nullptr) {
        return;
    }
    popup_ = parameter;
    popupAnchor_ = anchor;
    const auto current = static_cast<int>(bits->toInteger(valueOf(parameter)));
    const int lowest = static_cast<int>(bits->minimum());
    const int highest = static_cast<int>(bits->maximum());
    popupFirst_ =
        std::clamp(current - kPopupItems / 2, lowest, std::max(highest - kPopupItems + 1, lowest));
    popupDirty_ = true;
}

void Editor::closePopup() noexcept {
    if (popup_ != kNoParameter) {
        popup_ = kNoParameter;
        // What the list covered (header, list and rows) is drawn again.
        full_ = true;
    }
}

void Editor::startTyping(std::size_t parameter) noexcept {
    finishTyping(false);
    std::array<char, 64> shown{};
    host_.parameter(parameter).formatNormalized(shown.size(), shown.data(), valueOf(parameter));
    editText_.assign(shown.data());
    editing_ = parameter;
    editFresh_ = true;
    searchFocused_ = false;
    focusRow(parameter);
    markRow(parameter);
}

void Editor::finishTyping(bool apply) noexcept {
    if (editing_ == kNoParameter) {
        return;
    }
    const std::size_t parameter = editing_;
    editing_ = kNoParameter;
    markRow(parameter);
    float normalized = 0.0F;
    if (apply && host_.parseValue(parameter, editText_, normalized)) {
        edit(parameter, normalized);
    }
}

void Editor::edit(std::size_t parameter, float normalized) noexcept {
    host_.beginEdit(parameter);
    host_.performEdit(parameter, normalized);
    host_.endEdit(parameter);
}

void Editor::step(std::size_t parameter, int steps) noexcept {
    const params::ParameterValueBits* bits = bitsOf(host_.parameter(parameter));
    if (bits == nullptr) {
        return;
    }
    const float current = valueOf(parameter);
    const float next = stepped(*bits, current, steps);
    if (bits->toInteger(next) != bits->toInteger(std::clamp(current, 0.0F, 1.0F))) {
        edit(parameter, next);
    }
}

void Editor::resetToDefault(std::size_t parameter) noexcept {
    if (const params::ParameterValueBits* bits = bitsOf(host_.parameter(parameter))) {
        edit(parameter, normalizedOf(*bits, bits->defaultValue()));
    }
}

float Editor::sliderValue(std::size_t parameter, int logicalX) const noexcept {
    const params::ParameterValueBits* bits = bitsOf(host_.parameter(parameter));
    const float position = std::clamp(
        static_cast<float>(logicalX - kControlX) / static_cast<float>(kControlWidth), 0.0F, 1.0F);
    if (bits == nullptr) {
        return position;
    }
    // Snapped to the nearest integer, so the host sees exactly the values the display names.
    const double range = static_cast<double>(bits->maximum() - bits->minimum());
    const auto n = static_cast<std::int64_t>(std::lround(static_cast<double>(position) * range));
    return normalizedOf(*bits, static_cast<std::int64_t>(bits->minimum()) + n);
}

void Editor::setSearch(std::string_view text) noexcept {
    if (text.size() >= search_.capacity()) {
        return;
    }
    search_.assign(text);
    scroll_ = 0;
    focus_ = kNoParameter;
    rebuildList();
    full_ = true;
}

float Editor::valueOf(std::size_t parameter) const noexcept {
    return host_.value(parameter);
}

// ---- input ---------------------------------------------------------------------------------

void Editor::mouseDown(int x, int y, unsigned modifiers, bool doubleClick) noexcept {
    const int lx = x * 100 / scale_;
    const int ly = y * 100 / scale_;
    const Hit hit = hitLogical(lx, ly);
    if (popup_ != kNoParameter) {
        const std::size_t parameter = popup_;
        closePopup();
        if (hit.control == Control::PopupItem) {
            if (const params::ParameterValueBits* bits = bitsOf(host_.parameter(parameter))) {
                edit(parameter, normalizedOf(*bits, hit.item));
            }
            return;
        }
        if (!doubleClick) {
            return; // a click beside the list only closes it
        }
    }
    if (hit.control != Control::Search && searchFocused_) {
        searchFocused_ = false;
        headerDirty_ = true;
    }
    if (editing_ != kNoParameter && hit.parameter != editing_) {
        finishTyping(true);
    }
    switch (hit.control) {
    case Control::PatchSelect:
        if ((modifiers & kModControl) != 0U) {
            resetToDefault(patch_);
        } else {
            openPopup(patch_, kPatch);
        }
        break;
    case Control::MidiLink:
        if (const params::ParameterValueBits* bits = bitsOf(host_.parameter(link_))) {
            edit(link_, normalizedOf(*bits, static_cast<std::int64_t>(bits->minimum()) + hit.item));
        }
        break;
    case Control::SendAll:
    case Control::Receive:
        // The effect starts the action when the value rises through the middle; the button
        // moves it up and back down in one gesture, so that every press starts it again. The
        // effect reports the progress through the display.
        host_.beginEdit(hit.parameter);
        host_.performEdit(hit.parameter, 1.0F);
        host_.performEdit(hit.parameter, 0.0F);
        host_.endEdit(hit.parameter);
        break;
    case Control::Search:
        searchFocused_ = true;
        finishTyping(false);
        headerDirty_ = true;
        break;
    case Control::Block:
        showBlock(static_cast<BlockKind>(hit.item), zone_);
        break;
    case Control::Zone:
        showBlock(isZoned(kind_) ? kind_ : zoneKind_, hit.item);
        break;
    case Control::Scale:
        if (hit.item != scale_) {
            try {
                setScale(hit.item);
            } catch (...) {
                // Not enough memory for that size: the editor keeps the size it has.
            }
        }
        break;
    case Control::Scrollbar: {
        const Rect thumb = scrollThumb();
        if (contains(thumb, lx, ly)) {
            draggingScroll_ = true;
            scrollGrab_ = ly - thumb.y;
        } else if (!thumb.empty()) {
            scrollTo(scroll_ + (ly < thumb.y ? -visibleRows() : visibleRows()));
        }
        break;
    }
    case Control::RowName:
    case Control::RowControl:
    case Control::RowValue: {
        const std::size_t parameter = hit.parameter;
        focusRow(parameter);
        if ((modifiers & kModControl) != 0U) {
            resetToDefault(parameter);
        } else if (doubleClick) {
            startTyping(parameter);
        } else if (hit.control == Control::RowControl) {
            if (isNamedList(host_.parameter(parameter))) {
                const Rect area = rowArea(hit.item - scroll_);
                openPopup(parameter, {kControlX, area.y + 2, kControlWidth, kRowHeight - 4});
            } else {
                dragging_ = parameter;
                dragSent_ = sliderValue(parameter, lx);
                host_.beginEdit(parameter);
                host_.performEdit(parameter, dragSent_);
            }
        }
        break;
    }
    default:
        break;
    }
}

void Editor::mouseMove(int x, int y, unsigned /*modifiers*/) noexcept {
    const int lx = x * 100 / scale_;
    const int ly = y * 100 / scale_;
    if (dragging_ != kNoParameter) {
        const float value = sliderValue(dragging_, lx);
        if (value != dragSent_) {
            dragSent_ = value;
            host_.performEdit(dragging_, value);
        }
    } else if (draggingScroll_) {
        const int total = static_cast<int>(list_.size());
        const int visible = visibleRows();
        const Rect thumb = scrollThumb();
        const int travel = kBaseHeight - rowsTop() - thumb.height;
        if (travel > 0) {
            scrollTo((ly - scrollGrab_ - rowsTop()) * (total - visible) / travel);
        }
    }
}

void Editor::mouseUp(int x, int y, unsigned modifiers) noexcept {
    if (dragging_ != kNoParameter) {
        mouseMove(x, y, modifiers);
        host_.endEdit(dragging_);
        dragging_ = kNoParameter;
    }
    draggingScroll_ = false;
}

void Editor::wheel(int x, int y, int steps, unsigned /*modifiers*/) noexcept {
    const Hit hit = hitTest(x, y);
    if (popup_ != kNoParameter && hit.control == Control::PopupItem) {
        const params::ParameterValueBits* bits = bitsOf(host_.parameter(popup_));
        const int most = static_cast<int>(bits->maximum()) - kPopupItems + 1;
        popupFirst_ = std::clamp(popupFirst_ - steps * 3, static_cast<int>(bits->minimum()),
                                 std::max(most, static_cast<int>(bits->minimum())));
        popupDirty_ = true;
        return;
    }
    switch (hit.control) {
    case Control::RowControl:
    case Control::RowValue:
    case Control::PatchSelect:
        step(hit.parameter, steps);
        break;
    case Control::RowName:
    case Control::Scrollbar:
    case Control::Graph:
        scrollTo(scroll_ - steps * 3);
        break;
    default:
        break;
    }
}

void Editor::key(Key k, unsigned modifiers) noexcept {
    if (searchFocused_) {
        switch (k) {
        case Key::Backspace:
            if (!search_.empty()) {
                std::array<char, 64> copy{};
                const std::size_t length = search_.size() - 1;
                std::copy_n(search_.begin(), length, copy.begin());
                setSearch(std::string_view(copy.data(), length));
            }
            break;
        case Key::Escape:
            searchFocused_ = false;
            setSearch({});
            break;
        case Key::Enter:
        case Key::Tab:
            searchFocused_ = false;
            headerDirty_ = true;
            break;
        default:
            break;
        }
        return;
    }
    if (editing_ != kNoParameter) {
        switch (k) {
        case Key::Enter:
            finishTyping(true);
            break;
        case Key::Escape:
            finishTyping(false);
            break;
        case Key::Backspace:
            if (editFresh_) {
                editText_.clear();
            } else if (!editText_.empty()) {
                editText_.pop_back();
            }
            editFresh_ = false;
            markRow(editing_);
            break;
        default:
            break;
        }
        return;
    }
    if (popup_ != kNoParameter) {
        if (k == Key::Escape) {
            closePopup();
        }
        return;
    }
    const int page = std::max(visibleRows() - 1, 1);
    switch (k) {
    case Key::Up:
    case Key::Right:
        if (focus_ != kNoParameter) {
            step(focus_, (modifiers & kModShift) != 0U ? 10 : 1);
        }
        break;
    case Key::Down:
    case Key::Left:
        if (focus_ != kNoParameter) {
            step(focus_, (modifiers & kModShift) != 0U ? -10 : -1);
        }
        break;
    case Key::Enter:
        if (focus_ != kNoParameter) {
            startTyping(focus_);
        }
        break;
    case Key::Escape:
        focusRow(kNoParameter);
        break;
    case Key::Tab: {
        const auto at = std::find(list_.begin(), list_.end(), focus_);
        std::ptrdiff_t row = at == list_.end() ? -1 : at - list_.begin();
        row += (modifiers & kModShift) != 0U ? -1 : 1;
        if (row >= 0 && row < static_cast<std::ptrdiff_t>(list_.size())) {
            focusRow(list_[static_cast<std::size_t>(row)]);
            if (row < scroll_) {
                scrollTo(static_cast<int>(row));
            } else if (row >= scroll_ + visibleRows()) {
                scrollTo(static_cast<int>(row) - visibleRows() + 1);
            }
        }
        break;
    }
    case Key::PageUp:
        scrollTo(scroll_ - page);
        break;
    case Key::PageDown:
        scrollTo(scroll_ + page);
        break;
    case Key::Home:
        scrollTo(0);
        break;
    case Key::End:
        scrollTo(static_cast<int>(list_.size()));
        break;
    default:
        break;
    }
}

void Editor::text(std::string_view utf8) noexcept {
    // UTF-8 to the 8-bit texts the parameters use: Latin-1 characters are kept, others dropped.
    std::array<char, 16> typed{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size() && count < typed.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = lead;
        std::size_t length = 1;
        if (lead >= 0xC0 && lead < 0xE0 && i + 1 < utf8.size()) {
            code = ((lead & 0x1FU) << 6U) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3FU);
            length = 2;
        } else if (lead >= 0x80) {
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 1;
            code = 0;
        }
        if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF)) {
            typed[count++] = static_cast<char>(code);
        }
        i += length;
    }
    const std::string_view add(typed.data(), count);
    if (add.empty()) {
        return;
    }
    if (searchFocused_) {
        std::array<char, 64> joined{};
        if (search_.size() + add.size() < joined.size()) {
            std::copy(search_.begin(), search_.end(), joined.begin());
            std::copy(add.begin(), add.end(),
                      joined.begin() + static_cast<std::ptrdiff_t>(search_.size()));
            setSearch(std::string_view(joined.data(), search_.size() + add.size()));
        }
        return;
    }
    if (editing_ == kNoParameter && focus_ != kNoParameter && popup_ == kNoParameter) {
        startTyping(focus_); // typing on a focused row starts an entry
    }
    if (editing_ != kNoParameter) {
        if (editFresh_) {
            editText_.clear();
            editFresh_ = false;
        }
        if (editText_.size() + add.size() < editText_.capacity()) {
            editText_.append(add);
        }
        markRow(editing_);
    }
}

// ---- drawing -------------------------------------------------------------------------------

void Editor::remember(Rect& changed, const Rect& logical) const noexcept {
    changed = unite(changed, toPixels(logical));
}

bool Editor::headerMoved() const noexcept {
    const std::array<std::size_t, 5> shown = {patch_, link_, sendAll_, receive_, port_};
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (shown[k] != kNoParameter && valueOf(shown[k]) != headerShown_[k]) {
            return true;
        }
    }
    const std::array<std::size_t, 2> texts = {receive_, port_};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (texts[k] != kNoParameter) {
            std::array<char, 64> now{};
            host_.parameter(texts[k]).getDisplay(now.size(), now.data());
            if (std::string_view(now.data()) != std::string_view(headerText_[k].data())) {
                return true;
            }
        }
    }
    return false;
}

Rect Editor::update() noexcept {
    Rect changed;
    if (full_) {
        drawAll();
        full_ = headerDirty_ = navDirty_ = mainDirty_ = false;
        rowDirty_ = 0;
        popupDirty_ = popup_ != kNoParameter;
        changed = {0, 0, canvas_.width(), canvas_.height()};
    } else {
        if (headerDirty_ || headerMoved()) {
            drawHeader();
            remember(changed, {0, 0, kBaseWidth, kHeaderHeight});
            headerDirty_ = false;
        }
        if (navDirty_) {
            drawNav();
            remember(changed, {0, kHeaderHeight, kNavWidth, kBaseHeight - kHeaderHeight});
            navDirty_ = false;
        }
        if (mainDirty_) {
            drawMain();
            remember(changed, {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth,
                               kBaseHeight - kHeaderHeight});
            mainDirty_ = false;
            rowDirty_ = 0;
        } else {
            for (int slot = 0; slot < visibleRows(); ++slot) {
                const auto s = static_cast<std::size_t>(slot);
                const bool marked = (rowDirty_ >> static_cast<unsigned>(slot) & 1U) != 0U;
                if (rowParameter_[s] != kNoParameter &&
                    (marked || valueOf(rowParameter_[s]) != rowShown_[s])) {
                    drawRow(slot);
                    remember(changed, rowArea(slot));
                }
            }
            rowDirty_ = 0;
            for (std::size_t g = 0; g < graphs_.size() && search_.empty(); ++g) {
                const Graph& graph = graphs_[g];
                bool moved = false;
                for (std::size_t k = 0; k < graph.parameters.size(); ++k) {
                    moved = moved || (graph.parameters[k] != kNoParameter &&
                                      valueOf(graph.parameters[k]) != graph.shown[k]);
                }
                if (moved) {
                    drawGraph(static_cast<int>(g));
                    remember(changed, graphArea(static_cast<int>(g)));
                }
            }
        }
    }
    if (popup_ != kNoParameter &&
        (popupDirty_ || !intersect(changed, toPixels(popupArea())).empty())) {
        drawPopup();
        remember(changed, popupArea());
        popupDirty_ = false;
    }
    return changed;
}

void Editor::drawAll() noexcept {
    canvas_.resetClip();
    canvas_.fill({0, 0, canvas_.width(), canvas_.height()}, kBackground);
    drawHeader();
    drawNav();
    drawMain();
}

void Editor::drawText(const GlyphCache& font, const Rect& logical, std::string_view text,
                      std::uint32_t color, Align align) noexcept {
    const Rect r = toPixels(logical);
    const int width = std::min(font.measure(text), r.width);
    int x = r.x;
    if (align == Align::Center) {
        x = r.x + (r.width - width) / 2;
    } else if (align == Align::Right) {
        x = r.x + r.width - width;
    }
    const int baseline = r.y + (r.height + font.ascent() - font.descent()) / 2;
    font.draw(canvas_, x, baseline, text, color, r.width);
}

void Editor::drawButton(const Rect& logical, std::string_view label, bool on) noexcept {
    const Rect r = toPixels(logical);
    canvas_.fill(r, on ? kAccent : kBox);
    canvas_.frame(r, on ? kAccent : kBoxLine);
    drawText(regular_, logical, label, on ? 0xFFFFFF : kText, Align::Center);
}

void Editor::drawDropDown(const Rect& logical, std::string_view text) noexcept {
    const Rect r = toPixels(logical);
    canvas_.fill(r, kBox);
    canvas_.frame(r, kBoxLine);
    drawText(regular_, {logical.x + 8, logical.y, logical.width - 28, logical.height}, text, kText);
    // A small downward triangle at the right end.
    const float cx = static_cast<float>(px(logical.x + logical.width - 12));
    const float cy = static_cast<float>(px(logical.y + logical.height / 2));
    const float s = static_cast<float>(scale_) / 100.0F;
    for (int row = 0; row < static_cast<int>(5.0F * s); ++row) {
        const float half = 4.5F * s - static_cast<float>(row);
        const int y = static_cast<int>(cy - 2.0F * s) + row;
        canvas_.fill({static_cast<int>(cx - half), y, static_cast<int>(2.0F * half), 1}, kTextDim);
    }
}

void Editor::drawSlider(const Rect& logical, std::size_t parameter, float value) noexcept {
    const Rect r = toPixels(logical);
    const int trackHeight = std::max(px(6), 4);
    const Rect track = {r.x, r.y + (r.height - trackHeight) / 2, r.width, trackHeight};
    canvas_.fill(track, kTrack);
    const float position = std::clamp(value, 0.0F, 1.0F);
    // Bipolar displays (-63..+63) fill from their zero.
    float origin = 0.0F;
    if (const auto* display = dynamic_cast<const params::ParameterDisplayInteger*>(
            host_.parameter(parameter).display())) {
        const std::int32_t low = display->valueOf(0.0F);
        const std::int32_t high = display->valueOf(1.0F);
        if (low < 0 && high > 0) {
            origin = static_cast<float>(-low) / static_cast<float>(high - low);
        }
    }
    const int from =
        track.x + static_cast<int>(std::lround(origin * static_cast<float>(track.width)));
    const int to =
        track.x + static_cast<int>(std::lround(position * static_cast<float>(track.width)));
    canvas_.fill({std::min(from, to), track.y, std::abs(to - from), track.height}, kAccent);
    const int knob = std::max(px(4), 3);
    const int knobHeight = std::max(px(14), 8);
    canvas_.fill({std::clamp(to - knob / 2, r.x, r.x + r.width - knob),
                  r.y + (r.height - knobHeight) / 2, knob, knobHeight},
                 kText);
}

void Editor::drawHeader() noexcept {
    canvas_.resetClip();
    canvas_.fill(toPixels({0, 0, kBaseWidth, kHeaderHeight}), kHeader);
    canvas_.fill(toPixels({0, kHeaderHeight - 1, kBaseWidth, 1}), kHeaderLine);
    std::array<char, 64> shown{};
    const auto label = [this](const Rect& control, std::string_view text) {
        drawText(small_, {control.x, kLabelY, control.width, kLabelHeight}, text, kHeading);
    };
    if (patch_ != kNoParameter) {
        headerShown_[0] = valueOf(patch_);
        host_.parameter(patch_).getDisplay(shown.size(), shown.data());
        label(kPatch, "PATCH");
        drawDropDown(kPatch, shown.data());
    }
    if (link_ != kNoParameter) {
        headerShown_[1] = valueOf(link_);
        label(kLink, "MIDI LINK");
        const params::ParameterValueBits* bits = bitsOf(host_.parameter(link_));
        for (int item = 0; item < 2 && bits != nullptr; ++item) {
            const float v = normalizedOf(*bits, static_cast<std::int64_t>(bits->minimum()) + item);
            host_.parameter(link_).formatNormalized(shown.size(), shown.data(), v);
            drawButton(headerControl(Control::MidiLink, item), shown.data(),
                       bits->toInteger(headerShown_[1]) == bits->toInteger(v));
        }
    }
    if (sendAll_ != kNoParameter || receive_ != kNoParameter) {
        label(kSendAll, "INSTRUMENT");
    }
    if (sendAll_ != kNoParameter) {
        headerShown_[2] = valueOf(sendAll_);
        drawButton(kSendAll, "Send All", false);
    }
    if (receive_ != kNoParameter) {
        headerShown_[3] = valueOf(receive_);
        drawButton(kReceive, "Receive", false);
        host_.parameter(receive_).getDisplay(headerText_[0].size(), headerText_[0].data());
        drawText(regular_, kProgress, headerText_[0].data(), kTextDim);
    }
    if (port_ != kNoParameter) {
        headerShown_[4] = valueOf(port_);
        label(kPort, "MIDI PORT");
        host_.parameter(port_).getDisplay(headerText_[1].size(), headerText_[1].data());
        drawText(regular_, kPort, headerText_[1].data(), kText);
    }
    label(kSearch, "SEARCH");
    const Rect field = toPixels(kSearch);
    canvas_.fill(field, kField);
    canvas_.frame(field, searchFocused_ ? kAccent : kBoxLine);
    const Rect inner = {kSearch.x + 8, kSearch.y, kSearch.width - 16, kSearch.height};
    if (search_.empty() && !searchFocused_) {
        drawText(regular_, inner, "Find a parameter", kHeading);
    } else {
        drawText(regular_, inner, search_, kText);
        if (searchFocused_) {
            const Rect r = toPixels(inner);
            const int caret = r.x + std::min(regular_.measure(search_), r.width - 1) + 1;
            canvas_.fill({caret, r.y + px(5), std::max(px(1), 1), r.height - px(10)}, kText);
        }
    }
}

void Editor::drawNav() noexcept {
    canvas_.resetClip();
    const Rect area = {0, kHeaderHeight, kNavWidth, kBaseHeight - kHeaderHeight};
    canvas_.fill(toPixels(area), kNav);
    canvas_.fill(toPixels({kNavWidth - 1, kHeaderHeight, 1, area.height}), kHeaderLine);
    const bool searching = !search_.empty();
    drawText(small_, {12, kCommonTop - 18, 170, 16}, "PATCH AND SYSTEM", kHeading);
    const auto item = [&](const Rect& r, BlockKind kind) {
        const bool selected = !searching && kind == kind_;
        if (selected) {
            canvas_.fill(toPixels(r), kNavSelected);
        }
        drawText(regular_, {r.x + 8, r.y, r.width - 12, r.height}, blockTitle(kind),
                 selected ? 0xFFFFFF : kText);
    };
    for (std::size_t i = 0; i < kCommonBlocks.size(); ++i) {
        item(navItem(kCommonTop, static_cast<int>(i)), kCommonBlocks[i]);
    }
    drawText(small_, {12, kZoneHeadingY, 170, 16}, "ZONE", kHeading);
    std::array<char, 4> number{};
    for (int z = 1; z <= kZoneCount; ++z) {
        number = {static_cast<char>(z >= 10 ? '1' : '0' + z),
                  static_cast<char>(z >= 10 ? '0' + z - 10 : 0), 0, 0};
        drawButton(zoneCell(z), number.data(), z == zone_);
    }
    for (std::size_t i = 0; i < kZoneBlocks.size(); ++i) {
        item(navItem(kZoneBlocksTop, static_cast<int>(i)), kZoneBlocks[i]);
    }
    drawText(small_, {12, kScaleTop - 18, 170, 16}, "SIZE", kHeading);
    for (std::size_t i = 0; i < kScales.size(); ++i) {
        std::array<char, 8> text{};
        text = {static_cast<char>('0' + kScales[i] / 100),
                static_cast<char>('0' + kScales[i] / 10 % 10),
                '0',
                '%',
                0,
                0,
                0,
                0};
        drawButton(scaleButton(static_cast<int>(i)), text.data(), kScales[i] == scale_);
    }
}

void Editor::drawMain() noexcept {
    canvas_.resetClip();
    const Rect area = {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth,
                       kBaseHeight - kHeaderHeight};
    canvas_.fill(toPixels(area), kBackground);
    const Rect title = {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth, kTitleHeight};
    canvas_.fill(toPixels(title), kTitleBar);
    canvas_.fill(toPixels({kNavWidth, kHeaderHeight + kTitleHeight - 1, title.width, 1}),
                 kHeaderLine);
    std::array<char, 96> text{};
    if (!search_.empty()) {
        params::formatText(text.size(), text.data(), "Search: %s", search_.c_str());
    } else if (isZoned(kind_)) {
        params::formatText(text.size(), text.data(), "Zone %d  \xB7  %.*s", zone_,
                           static_cast<int>(blockTitle(kind_).size()), blockTitle(kind_).data());
    } else {
        params::formatText(text.size(), text.data(), "%.*s",
                           static_cast<int>(blockTitle(kind_).size()), blockTitle(kind_).data());
    }
    drawText(large_, {kNameX, kHeaderHeight, 500, kTitleHeight}, text.data(), kText);
    params::formatText(text.size(), text.data(),
                       list_.size() == 1 ? "%zu parameter" : "%zu parameters", list_.size());
    drawText(small_, {kValueX - 40, kHeaderHeight, kValueWidth + 40, kTitleHeight}, text.data(),
             kTextDim, Align::Right);
    for (int g = 0; g < static_cast<int>(graphs_.size()) && search_.empty(); ++g) {
        drawGraph(g);
    }
    rowParameter_.fill(kNoParameter);
    for (int slot = 0; slot < visibleRows(); ++slot) {
        drawRow(slot);
    }
    drawScrollbar();
    if (list_.empty()) {
        drawText(regular_, {kNameX, rowsTop() + 8, 500, kRowHeight},
                 search_.empty() ? "This block has no parameters." : "No parameter matches.",
                 kTextDim);
    }
}

void Editor::drawScrollbar() noexcept {
    canvas_.resetClip();
    const Rect bar = {kBaseWidth - kScrollbarWidth - 2, rowsTop(), kScrollbarWidth + 2,
                      kBaseHeight - rowsTop()};
    canvas_.fill(toPixels(bar), kBackground);
    const Rect thumb = scrollThumb();
    if (!thumb.empty()) {
        canvas_.fill(toPixels(thumb), kTrack);
    }
}

void Editor::drawRow(int slot) noexcept {
    const auto s = static_cast<std::size_t>(slot);
    const Rect area = rowArea(slot);
    const int row = scroll_ + slot;
    canvas_.setClip(toPixels(area));
    if (row >= static_cast<int>(list_.size())) {
        canvas_.fill(toPixels(area), kBackground);
        rowParameter_[s] = kNoParameter;
        canvas_.resetClip();
        return;
    }
    const std::size_t parameter = list_[static_cast<std::size_t>(row)];
    const params::ParameterValue& p = host_.parameter(parameter);
    const float value = valueOf(parameter);
    rowParameter_[s] = parameter;
    rowShown_[s] = value;
    const std::uint32_t background = parameter == focus_ ? kRowFocus
                                     : row % 2 == 0      ? kRowEven
                                                         : kRowOdd;
    canvas_.fill(toPixels(area), background);
    if (parameter == focus_) {
        canvas_.fill(toPixels({area.x, area.y, 3, area.height}), kAccent);
    }
    const std::string_view name = search_.empty() ? rowLabel(p.name()) : p.name();
    drawText(regular_, {kNameX, area.y, kNameWidth, area.height}, name, kText);

    std::array<char, 64> shown{};
    p.formatNormalized(shown.size(), shown.data(), value);
    const Rect control = {kControlX, area.y + 2, kControlWidth, kRowHeight - 4};
    const bool list = isNamedList(p);
    if (list) {
        drawDropDown(control, shown.data());
    } else {
        drawSlider(control, parameter, value);
    }
    const Rect valueCell = {kValueX, area.y + 2, kValueWidth, kRowHeight - 4};
    if (parameter == editing_) {
        const Rect field = toPixels(valueCell);
        canvas_.fill(field, kField);
        canvas_.frame(field, kAccent);
        const Rect inner = {kValueX + 6, valueCell.y, kValueWidth - 12, valueCell.height};
        if (editFresh_) {
            // The whole text is selected: the first key replaces it.
            const Rect r = toPixels(inner);
            canvas_.fill({r.x - 1, r.y + px(3), std::min(regular_.measure(editText_), r.width) + 2,
                          r.height - px(6)},
                         kNavSelected);
        }
        drawText(regular_, inner, editText_, kText);
        const Rect r = toPixels(inner);
        const int caret = r.x + std::min(regular_.measure(editText_), r.width - 1) + 1;
        canvas_.fill({caret, r.y + px(4), std::max(px(1), 1), r.height - px(8)}, kText);
    } else if (!list) {
        const int width = regular_.measure(shown.data());
        drawText(regular_, {kValueX, area.y, kValueWidth, area.height}, shown.data(), kText);
        if (!p.label().empty()) {
            const int gap = width * 100 / scale_ + 4;
            drawText(regular_, {kValueX + gap, area.y, kValueWidth - gap, area.height}, p.label(),
                     kTextDim);
        }
    }
    canvas_.resetClip();
}

void Editor::drawGraph(int index) noexcept {
    Graph& g = graphs_[static_cast<std::size_t>(index)];
    for (std::size_t k = 0; k < g.parameters.size(); ++k) {
        g.shown[k] = g.parameters[k] == kNoParameter ? 0.0F : valueOf(g.parameters[k]);
    }
    const Rect area = graphArea(index);
    const Rect r = toPixels(area);
    canvas_.setClip(r);
    canvas_.fill(r, kGraph);
    canvas_.frame(r, kGraphGrid);
    drawText(small_, {area.x + 6, area.y + 2, area.width - 12, 14}, g.title, kTextDim);
    const Rect plot = toPixels({area.x + 6, area.y + 18, area.width - 12, area.height - 24});
    canvas_.fill({plot.x, plot.y + plot.height / 2, plot.width, 1}, kGraphGrid);
    canvas_.setClip(intersect(r, {plot.x - 2, plot.y - 2, plot.width + 4, plot.height + 4}));
    if (g.kind == GraphKind::Envelope) {
        drawEnvelope(g, plot);
    } else {
        drawLfo(g, plot);
    }
    canvas_.resetClip();
}

void Editor::drawEnvelope(const Graph& g, const Rect& plot) noexcept {
    const auto number = [this, &g](std::size_t k) {
        return g.parameters[k] == kNoParameter
                   ? 0
                   : displayedInteger(host_.parameter(g.parameters[k]), g.shown[k]);
    };
    const float attack = timeFraction(number(0));
    const float decay = timeFraction(number(1));
    const float sustain = std::clamp(static_cast<float>(number(2)) / 127.0F, 0.0F, 1.0F);
    const float release = timeFraction(number(3));
    // Attack, decay and release each take up to a quarter of the width; the sustain holds
    // between them.
    const auto w = static_cast<float>(plot.width - 1);
    const auto h = static_cast<float>(plot.height - 1);
    const auto left = static_cast<float>(plot.x);
    const auto bottom = static_cast<float>(plot.y) + h;
    const std::array<float, 5> xs = {left, left + attack * w * 0.25F,
                                     left + (attack + decay) * w * 0.25F,
                                     left + w * (1.0F - release * 0.25F) - 1.0F, left + w};
    const std::array<float, 5> ys = {bottom, bottom - h, bottom - sustain * h, bottom - sustain * h,
                                     bottom};
    for (int x = plot.x; x < plot.x + plot.width; ++x) {
        const auto fx = static_cast<float>(x) + 0.5F;
        std::size_t k = 0;
        while (k + 2 < xs.size() && fx > xs[k + 1]) {
            ++k;
        }
        const float span = std::max(xs[k + 1] - xs[k], 0.001F);
        const float t = std::clamp((fx - xs[k]) / span, 0.0F, 1.0F);
        canvas_.column(x, ys[k] + (ys[k + 1] - ys[k]) * t, plot.y + plot.height, kGraphLine, 48);
    }
    const float thickness = 1.5F * static_cast<float>(scale_) / 100.0F;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        canvas_.line(xs[k], ys[k], xs[k + 1], ys[k + 1], thickness, kGraphLine);
    }
}

void Editor::drawLfo(const Graph& g, const Rect& plot) noexcept {
    const auto number = [this, &g](std::size_t k) {
        return g.parameters[k] == kNoParameter
                   ? 0
                   : displayedInteger(host_.parameter(g.parameters[k]), g.shown[k]);
    };
    const WaveShape shape = waveShape(layout_, number(0));
    const std::int32_t rate = number(1);
    const float offset = static_cast<float>(number(2)) / 100.0F; // -100..+100 percent
    const float delay = timeFraction(number(3)) * 0.4F;
    const float depth = g.parameters[4] == kNoParameter
                            ? 1.0F
                            : std::clamp(static_cast<float>(number(4)) / 63.0F, -1.0F, 1.0F);
    // Faster rates show more cycles; note values (synchronized rates) show two.
    const float cycles = rate > 127 ? 2.0F : 1.0F + static_cast<float>(rate) * 5.0F / 127.0F;
    const auto w = static_cast<float>(plot.width - 1);
    const float middle = static_cast<float>(plot.y) + static_cast<float>(plot.height - 1) * 0.5F;
    const float amplitude = static_cast<float>(plot.height - 1) * 0.5F;
    const float thickness = 1.5F * static_cast<float>(scale_) / 100.0F;
    const int samples = std::max(plot.width / 2, 8);
    float lastX = static_cast<float>(plot.x);
    float lastY = middle;
    for (int i = 0; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        float level = 0.0F;
        if (t >= delay) {
            const float cyclePosition = (t - delay) / (1.0F - delay) * cycles;
            const auto cycle = static_cast<int>(cyclePosition);
            const float phase = cyclePosition - static_cast<float>(cycle);
            level = std::clamp(shape(phase, cycle) * depth * 0.5F + offset * 0.5F, -1.0F, 1.0F);
        }
        const float x = static_cast<float>(plot.x) + t * w;
        const float y = middle - level * amplitude;
        if (i > 0) {
            canvas_.line(lastX, lastY, x, y, thickness, kGraphLine);
        }
        lastX = x;
        lastY = y;
    }
}

void Editor::drawPopup() noexcept {
    const Rect area = popupArea();
    const params::ParameterValueBits* bits = bitsOf(host_.parameter(popup_));
    if (area.empty() || bits == nullptr) {
        return;
    }
    canvas_.resetClip();
    const Rect r = toPixels(area);
    canvas_.fill(r, kBox);
    canvas_.frame(r, kAccent);
    const auto current = static_cast<int>(bits->toInteger(valueOf(popup_)));
    std::array<char, 64> shown{};
    for (int i = 0; i < kPopupItems; ++i) {
        const int value = popupFirst_ + i;
        if (value > static_cast<int>(bits->maximum())) {
            break;
        }
        const Rect item = {area.x + 2, area.y + 2 + i * kPopupItemHeight, area.width - 4,
                           kPopupItemHeight};
        if (value == current) {
            canvas_.fill(toPixels(item), kNavSelected);
        }
        host_.parameter(popup_).formatNormalized(shown.size(), shown.data(),
                                                 normalizedOf(*bits, value));
        drawText(regular_, {item.x + 8, item.y, item.width - 16, item.height}, shown.data(), kText);
    }
    // Where the shown entries lie in a longer list.
    const int count = static_cast<int>(bits->maximum() - bits->minimum()) + 1;
    if (count > kPopupItems) {
        const int track = area.height - 4;
        const int thumb = std::max(track * kPopupItems / count, 12);
        const int first = popupFirst_ - static_cast<int>(bits->minimum());
        const int y = area.y + 2 + (track - thumb) * first / (count - kPopupItems);
        canvas_.fill(toPixels({area.x + area.width - 6, y, 4, thumb}), kBoxLine);
    }
}

} // namespace halyard::editor
