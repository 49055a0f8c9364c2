// The editor's view state: what is listed, focused, typed and open, and the poll that redraws
// what moved.
#include "editor/Editor.h"

#include "editor/FontData.h"
#include "editor/Theme.h"
#include "editor/ValueText.h"
#include "params/ParameterValueBits.h"

#include <algorithm>
#include <cmath>

namespace halyard::editor {

namespace {

// A parameter the layout names, if the host has it: an effect may not have all of them.
std::size_t present(const EditorHost& host, std::size_t index) noexcept {
    return index < host.parameterCount() ? index : Editor::kNoParameter;
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here, so the
// five control indices must be declared before `blocks_`, which reads them.
Editor::Editor(EditorHost& host)
    : host_(host), layout_(host.layout()), font_(fontData()),
      patch_(present(host, host.layout().controls().patchSelect)),
      link_(present(host, host.layout().controls().midiLink)),
      sendAll_(present(host, host.layout().controls().sendAll)),
      receive_(present(host, host.layout().controls().receive)),
      port_(present(host, host.layout().controls().midiPort)),
      // The block index leaves out what the header shows.
      blocks_(host, std::array<std::size_t, 5>{patch_, link_, sendAll_, receive_, port_}),
      name_(host, host.layout().patchName()),
      library_(host.library() != nullptr ? std::make_unique<LibraryView>(*host.library())
                                         : nullptr),
      workflow_(host.workflow()) {
    // Room for the case that each parameter matches a search, so that `rebuildList`, which is
    // noexcept, does not have to allocate while collecting matches.
    matches_.reserve(host.parameterCount());
    graphs_.reserve(16);
    rowParameter_.fill(kNoParameter);
    // The order counts: canvas and fonts must exist and the list must be filled before `update`
    // draws. `setScale` sets `full_`, so that first update paints everything.
    setScale(100);
    rebuildList();
    update();
}

Editor::~Editor() {
    // A window closed in the middle of a drag still ends its gesture: the host would otherwise
    // wait for it, and the session would hold the step open for good.
    if (dragging_ != kNoParameter) {
        host_.endEdit(dragging_);
    }
}

std::size_t Editor::memoryBytes() const noexcept {
    return canvas_.bytes() + fonts_.bytes() + blocks_.bytes() +
           matches_.capacity() * sizeof(std::uint32_t) + graphs_.capacity() * sizeof(Graph) +
           search_.bytes() + typed_.bytes();
}

void Editor::setScale(int percent) {
    // Everything of the new size is made before anything is replaced: when memory runs out the
    // editor stays as it was.
    Canvas canvas;
    canvas.resize(scaled(kBaseWidth, percent), scaled(kBaseHeight, percent));
    Fonts fonts;
    font_.rasterize(scaled(kSmallFont, percent), fonts.small);
    font_.rasterize(scaled(kRegularFont, percent), fonts.regular);
    font_.rasterize(scaled(kLargeFont, percent), fonts.large);
    canvas_ = std::move(canvas);
    fonts_ = std::move(fonts);
    scale_ = percent;
    full_ = true;
}

void Editor::showBlock(BlockKind kind, int zone) noexcept {
    if (library_) {
        library_->release();
    }
    libraryShown_ = false;
    kind_ = kind;
    // Remembers the last zoned kind; showing an unzoned block leaves it alone.
    if (isZoned(kind)) {
        zoneKind_ = kind;
    }
    zone_ = std::clamp(zone, 1, kZoneCount);
    // Cleared before `rebuildList`, which would otherwise list matches instead of the block's
    // rows.
    search_.clear();
    searchFocused_ = false;
    scroll_ = 0;
    focus_ = kNoParameter;
    // Text still being typed is dropped, not applied, because its row is about to leave the view.
    finishTyping(false);
    closePopup();
    rebuildList();
    full_ = true;
}

void Editor::showLibrary() noexcept {
    if (!library_) {
        return;
    }
    search_.clear();
    searchFocused_ = false;
    focus_ = kNoParameter;
    finishTyping(false);
    closePopup();
    libraryShown_ = true;
    library_->show();
    rebuildList();
    full_ = true;
}

// Fills the list from the search matches or from the chosen block. It does not request a redraw
// beyond what `scrollTo` marks, so callers set `full_` themselves.
void Editor::rebuildList() noexcept {
    if (searching()) {
        matches_.clear();
        const SearchQuery query(search_.text());
        for (std::size_t i = 0; i < host_.parameterCount(); ++i) {
            if (query.matches(host_.parameter(i).name(), layout_.zoneOf(i))) {
                matches_.push_back(static_cast<std::uint32_t>(i));
            }
        }
        // Taken after the loop, once the matches are complete.
        list_ = matches_;
        // Graphs belong to a block, and matches can come from many blocks.
        graphs_.clear();
    } else {
        list_ = blocks_.rows(kind_, zone_);
        collectGraphs(host_, kind_, zone_, graphs_);
    }
    // The new list may be shorter than the old one, so the current position is clamped again.
    scrollTo(scroll_);
}

void Editor::searchChanged() noexcept {
    if (library_) {
        library_->release();
    }
    libraryShown_ = false; // the matches show in the main area
    scroll_ = 0;
    focus_ = kNoParameter;
    rebuildList();
    full_ = true;
}

void Editor::scrollTo(int first) noexcept {
    // The last position that still fills the view: 40 rows with 15 visible can scroll to 25. A
    // list shorter than the view stays at 0.
    const int most = std::max(static_cast<int>(list_.size()) - visibleRows(), 0);
    const int wanted = std::clamp(first, 0, most);
    if (wanted != scroll_) {
        scroll_ = wanted;
        mainDirty_ = true;
    }
}

// Sets one bit per visible slot, so no more than 64 rows can be visible. A parameter scrolled out
// of view marks nothing, and marking `kNoParameter` is harmless because `update` skips empty
// slots.
void Editor::markRow(std::size_t parameter) noexcept {
    for (int slot = 0; slot < visibleRows(); ++slot) {
        if (rowParameter_[static_cast<std::size_t>(slot)] == parameter) {
            rowDirty_ |= std::uint64_t{1} << static_cast<unsigned>(slot);
        }
    }
}

void Editor::focusRow(std::size_t parameter) noexcept {
    if (focus_ != parameter) {
        // Both rows need drawing again: the old one loses its focus mark and the new one gains it.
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
    popup_.open(parameter, *bits, anchor, static_cast<int>(bits->toInteger(valueOf(parameter))));
    popupDirty_ = true;
}

void Editor::closePopup() noexcept {
    if (popup_.isOpen()) {
        popup_.close();
        // What the list covered (header, list and rows) is drawn again.
        full_ = true;
    }
}

void Editor::startTyping(std::size_t parameter) noexcept {
    // Ends typing in another row first, since `typed_` and `editing_` hold one entry at a time.
    finishTyping(false);
    std::array<char, kTextCapacity> shown{};
    host_.parameter(parameter).formatNormalized(shown.size(), shown.data(), valueOf(parameter));
    typed_.assign(shown.data(), true);
    editing_ = parameter;
    searchFocused_ = false;
    focusRow(parameter);
    // `focusRow` marks nothing when the row already has the focus, yet the row must change to show
    // the typed text.
    markRow(parameter);
}

void Editor::finishTyping(bool apply) noexcept {
    if (editing_ == kNoParameter) {
        return;
    }
    const std::size_t parameter = editing_;
    // Cleared before the edit goes to the host, so a call that comes back here during the edit
    // returns at once and cannot apply the text twice.
    editing_ = kNoParameter;
    markRow(parameter);
    float normalized = 0.0F;
    // Text the host cannot parse leaves the value as it was; the row is still redrawn without the
    // typed text.
    if (apply && host_.parseValue(parameter, typed_.text(), normalized)) {
        edit(parameter, normalized);
    }
}

void Editor::finishName(bool apply) noexcept {
    if (name_.focused()) {
        // Each character is a gesture of its own for the host; the name is one step to undo.
        if (workflow_ != nullptr) {
            workflow_->beginStep();
        }
        name_.finish(apply);
        if (workflow_ != nullptr) {
            workflow_->endStep();
        }
        headerDirty_ = true;
    }
}

const device::LayoutBlock* Editor::toolScope() const noexcept {
    return wholePatch_ ? nullptr : layout_.block(kind_, zone_);
}

// One complete gesture per call, for changes that happen at once. A drag keeps its gesture open in
// `dragging_` instead, which the destructor closes if need be.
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
    // Compares integers, not floats, so a step that ends on the same integer sends no empty
    // gesture to the host. The current value is clamped because the comparison needs it within 0
    // to 1.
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
        // Without an integer range there is nothing to snap to, so the bare position is the value.
        return position;
    }
    // Snapped to the nearest integer, so the host sees exactly the values the display names.
    const double range = static_cast<double>(bits->maximum() - bits->minimum());
    // For a range of 44 to 84, position 0.26 gives 0.26 * 40 = 10.4, rounded to 10, so the value
    // becomes 54.
    const auto n = static_cast<std::int64_t>(std::lround(static_cast<double>(position) * range));
    return normalizedOf(*bits, static_cast<std::int64_t>(bits->minimum()) + n);
}

float Editor::valueOf(std::size_t parameter) const noexcept {
    return host_.value(parameter);
}

bool Editor::headerMoved() const noexcept {
    // `headerShown_` is read by the same position, so whatever fills it must keep this order.
    const std::array<std::size_t, 5> shown = {patch_, link_, sendAll_, receive_, port_};
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (shown[k] != kNoParameter && valueOf(shown[k]) != headerShown_[k]) {
            return true;
        }
    }
    if (name_.moved()) {
        return true;
    }
    // The display text of these two can change while their value stays the same, so the text is
    // compared as well.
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

void Editor::remember(Rect& changed, const Rect& logical) const noexcept {
    changed = unite(changed, toPixels(logical));
}

// Polls for changes and redraws the parts that moved, returning the pixel area to present; it is
// empty when nothing was drawn. Order matters: the library and workflow are polled first so their
// changes show in this pass, and the popup is drawn last because it lies on top.
Rect Editor::update() noexcept {
    Rect changed;
    // The librarian moves on whichever view shows: a patch loaded while the blocks show lands in
    // their rows.
    if (library_ && library_->poll() && libraryShown_) {
        mainDirty_ = true;
    }
    bool toolsMoved = false;
    if (workflow_ != nullptr) {
        workflow_->poll();
        toolsMoved = workflow_->revision() != toolsShown_ && !libraryShown_;
    }
    if (full_) {
        drawAll();
        full_ = headerDirty_ = navDirty_ = mainDirty_ = false;
        rowDirty_ = 0;
        // A full redraw paints over an open popup, so it has to be drawn again below.
        popupDirty_ = popup_.isOpen();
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
            // Drawing the main area covers the rows too, so their pending marks are dropped.
            rowDirty_ = 0;
        } else {
            for (int slot = 0; slot < visibleRows(); ++slot) {
                const auto s = static_cast<std::size_t>(slot);
                const bool marked = (rowDirty_ >> static_cast<unsigned>(slot) & 1U) != 0U;
                // A row is drawn when it was marked or when the host's value differs from the one
                // last shown, which is how changes made outside the editor appear.
                if (rowParameter_[s] != kNoParameter &&
                    (marked || valueOf(rowParameter_[s]) != rowShown_[s])) {
                    drawRow(slot);
                    remember(changed, rowArea(slot));
                }
            }
            rowDirty_ = 0;
            if (toolsMoved) {
                drawTools();
                remember(changed, {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth, kTitleHeight});
            }
            // The search and library conditions stand in the loop test because graphs are not
            // visible in either view.
            for (std::size_t g = 0; g < graphs_.size() && !searching() && !libraryShown_; ++g) {
                if (graphMoved(host_, graphs_[g])) {
                    drawGraphAt(static_cast<int>(g));
                    remember(changed, graphArea(static_cast<int>(g)));
                }
            }
        }
    }
    // An open popup is also redrawn when anything beneath it was, for instance a row whose value
    // moved, since that drawing went over it.
    if (popup_.isOpen() && (popupDirty_ || !intersect(changed, toPixels(popup_.area())).empty())) {
        drawPopup();
        remember(changed, popup_.area());
        popupDirty_ = false;
    }
    return changed;
}

} // namespace halyard::editor
