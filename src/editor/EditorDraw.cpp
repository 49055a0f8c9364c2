// The editor's scene: the header, the navigation, the rows and the graphs, drawn with the
// widgets of the Painter.
#include "editor/Editor.h"

#include "editor/Theme.h"
#include "editor/ValueText.h"
#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueBits.h"
#include "params/Text.h"

#include <algorithm>

namespace halyard::editor {

namespace {

// Where a slider fills from: a bipolar display (-63..+63) fills from its zero, others from the
// left end.
float sliderOrigin(const params::ParameterValue& p) noexcept {
    // A display of another kind, or no display at all, gives null here and the slider fills from
    // the left end.
    if (const auto* display = dynamic_cast<const params::ParameterDisplayInteger*>(p.display())) {
        const std::int32_t low = display->valueOf(0.0F);
        const std::int32_t high = display->valueOf(1.0F);
        if (low < 0 && high > 0) {
            // The zero's place between the two ends: -63..+63 gives 63 / 126 = 0.5, and -24..+72
            // would give 24 / 96 = 0.25. The strict test above keeps the divisor positive.
            return static_cast<float>(-low) / static_cast<float>(high - low);
        }
    }
    // A range that only touches zero, such as 0..127, ends up here too.
    return 0.0F;
}

} // namespace

// The background goes first because each part paints over it. An open popup is not drawn here, so
// it has to be drawn after this to stay on top.
void Editor::drawAll() noexcept {
    canvas_.resetClip();
    canvas_.fill({0, 0, canvas_.width(), canvas_.height()}, kBackground);
    drawHeader();
    drawNav();
    drawMain();
}

// Can run alone, since it repaints the whole header strip before anything on it. Each parameter's
// value is stored in its own fixed slot of headerShown_ as it is drawn: 0 patch, 1 link, 2 send, 3
// receive, 4 port. A parameter the layout does not name is skipped and its slot left alone.
void Editor::drawHeader() noexcept {
    const Painter p = paint();
    canvas_.resetClip();
    canvas_.fill(toPixels({0, 0, kBaseWidth, kHeaderHeight}), kHeader);
    canvas_.fill(toPixels({0, kHeaderHeight - 1, kBaseWidth, 1}), kHeaderLine);
    // Scratch text shared by the patch and link controls; each text must be drawn before the next
    // one is formatted over it.
    std::array<char, 64> shown{};
    const auto label = [&p](const Rect& control, std::string_view text) {
        p.text(p.fonts().small, {control.x, kLabelY, control.width, kLabelHeight}, text, kHeading);
    };
    if (patch_ != kNoParameter) {
        headerShown_[0] = valueOf(patch_);
        host_.parameter(patch_).getDisplay(shown.size(), shown.data());
        label(kPatch, "PATCH");
        p.dropDown(kPatch, shown.data());
    }
    if (name_.available()) {
        label(kName, "NAME");
        name_.draw(p, kName);
    }
    if (library_) {
        p.button(kLibrary, "Library", libraryShown_);
    }
    if (link_ != kNoParameter) {
        headerShown_[1] = valueOf(link_);
        label(kLink, "MIDI LINK");
        const params::ParameterValueBits* bits = bitsOf(host_.parameter(link_));
        // Without an integer form (bits null) the heading stands alone, with no buttons.
        for (int item = 0; item < 2 && bits != nullptr; ++item) {
            // Button 0 stands for the parameter's minimum and button 1 for the value above it. The
            // label is formatted from that value rather than from the current one, so both names
            // show at once.
            const float v = normalizedOf(*bits, static_cast<std::int64_t>(bits->minimum()) + item);
            host_.parameter(link_).formatNormalized(shown.size(), shown.data(), v);
            // Compared as integers, so a host value slightly off the exact normalized step still
            // lights the right button.
            p.button(headerControl(Control::MidiLink, item), shown.data(),
                     bits->toInteger(headerShown_[1]) == bits->toInteger(v));
        }
    }
    // One heading serves both buttons and stays over the place of Send All even when only Receive
    // exists.
    if (sendAll_ != kNoParameter || receive_ != kNoParameter) {
        label(kSendAll, "INSTRUMENT");
    }
    if (sendAll_ != kNoParameter) {
        headerShown_[2] = valueOf(sendAll_);
        p.button(kSendAll, "Send All", false);
    }
    if (receive_ != kNoParameter) {
        headerShown_[3] = valueOf(receive_);
        p.button(kReceive, "Receive", false);
        // Written to headerText_ and not to the scratch buffer, because the text must outlive this
        // call to be compared later.
        host_.parameter(receive_).getDisplay(headerText_[0].size(), headerText_[0].data());
        p.text(p.fonts().regular, kProgress, headerText_[0].data(), kTextDim);
    }
    if (port_ != kNoParameter) {
        headerShown_[4] = valueOf(port_);
        label(kPort, "MIDI PORT");
        host_.parameter(port_).getDisplay(headerText_[1].size(), headerText_[1].data());
        p.text(p.fonts().regular, kPort, headerText_[1].data(), kText);
    }
    label(kSearch, "SEARCH");
    const Rect field = toPixels(kSearch);
    canvas_.fill(field, kField);
    canvas_.frame(field, searchFocused_ ? kAccent : kBoxLine);
    const Rect inner = {kSearch.x + 8, kSearch.y, kSearch.width - 16, kSearch.height};
    // The hint shows only while the field is empty and without focus; a click that focuses it
    // hands the drawing to the text field, even with nothing typed.
    if (search_.empty() && !searchFocused_) {
        p.text(p.fonts().regular, inner, "Find a parameter", kHeading);
    } else {
        search_.draw(p, inner, searchFocused_, 5);
    }
}

void Editor::drawNav() noexcept {
    const Painter p = paint();
    canvas_.resetClip();
    const Rect area = {0, kHeaderHeight, kNavWidth, kBaseHeight - kHeaderHeight};
    canvas_.fill(toPixels(area), kNav);
    canvas_.fill(toPixels({kNavWidth - 1, kHeaderHeight, 1, area.height}), kHeaderLine);
    p.text(p.fonts().small, {12, kCommonTop - 18, 170, 16}, "PATCH AND SYSTEM", kHeading);
    const auto item = [&](const Rect& r, BlockKind kind) {
        // A block is marked only while its rows fill the main area, so a search or the Library
        // view leaves no block marked, though kind_ keeps its value.
        const bool selected = !searching() && !libraryShown_ && kind == kind_;
        if (selected) {
            canvas_.fill(toPixels(r), kNavSelected);
        }
        p.text(p.fonts().regular, {r.x + 8, r.y, r.width - 12, r.height}, blockTitle(kind),
               selected ? kTextOn : kText);
    };
    for (std::size_t i = 0; i < kCommonBlocks.size(); ++i) {
        item(navItem(kCommonTop, static_cast<int>(i)), kCommonBlocks[i]);
    }
    p.text(p.fonts().small, {12, kZoneHeadingY, 170, 16}, "ZONE", kHeading);
    std::array<char, 4> number{};
    for (int z = 1; z <= kZoneCount; ++z) {
        // Digits by hand: 7 gives '7' and a terminator, 16 gives '1' and '0' + 6. This holds for 1
        // to 19 only.
        number = {static_cast<char>(z >= 10 ? '1' : '0' + z),
                  static_cast<char>(z >= 10 ? '0' + z - 10 : 0), 0, 0};
        // The current zone stays lit even when a block outside the zones is in view.
        p.button(zoneCell(z), number.data(), z == zone_);
    }
    for (std::size_t i = 0; i < kZoneBlocks.size(); ++i) {
        item(navItem(kZoneBlocksTop, static_cast<int>(i)), kZoneBlocks[i]);
    }
    p.text(p.fonts().small, {12, kScaleTop - 18, 170, 16}, "SIZE", kHeading);
    for (std::size_t i = 0; i < kScales.size(); ++i) {
        std::array<char, 8> text{};
        // 150 gives 150 / 100 = 1 and 15 % 10 = 5, then the fixed '0' and '%'. A new size must
        // therefore be a multiple of ten below 1000.
        text = {static_cast<char>('0' + kScales[i] / 100),
                static_cast<char>('0' + kScales[i] / 10 % 10),
                '0',
                '%',
                0,
                0,
                0,
                0};
        p.button(scaleButton(static_cast<int>(i)), text.data(), kScales[i] == scale_);
    }
}

void Editor::drawMain() noexcept {
    const Painter p = paint();
    canvas_.resetClip();
    if (libraryShown_) {
        // The Library view covers the rows, so no slot may still claim to show a parameter.
        rowParameter_.fill(kNoParameter);
        std::array<char, NameField::kMaxLength + 1> name{};
        // library_ is used without a check: libraryShown_ may be true only when the host has a
        // librarian.
        library_->draw(p, name_.current(name));
        return;
    }
    const Rect area = {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth,
                       kBaseHeight - kHeaderHeight};
    canvas_.fill(toPixels(area), kBackground);
    const Rect title = {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth, kTitleHeight};
    canvas_.fill(toPixels(title), kTitleBar);
    canvas_.fill(toPixels({kNavWidth, kHeaderHeight + kTitleHeight - 1, title.width, 1}),
                 kHeaderLine);
    std::array<char, 96> text{};
    if (searching()) {
        // The text is a view with its own length, hence the precision argument instead of a
        // terminator.
        params::formatText(text.size(), text.data(), "Search: %.*s",
                           static_cast<int>(search_.text().size()), search_.text().data());
    } else if (isZoned(kind_)) {
        params::formatText(text.size(), text.data(), "Zone %d  \xB7  %.*s", zone_,
                           static_cast<int>(blockTitle(kind_).size()), blockTitle(kind_).data());
    } else {
        params::formatText(text.size(), text.data(), "%.*s",
                           static_cast<int>(blockTitle(kind_).size()), blockTitle(kind_).data());
    }
    // With the tools present the title gets a narrower box, to end before the buttons.
    p.text(p.fonts().large,
           {kNameX, kHeaderHeight, workflow_ != nullptr ? kTitleTextWidth : 500, kTitleHeight},
           text.data(), kText);
    // Comes after the title bar and its text, as it repaints the right part of the bar.
    drawTools();
    for (int g = 0; g < static_cast<int>(graphs_.size()) && !searching(); ++g) {
        drawGraphAt(g);
    }
    // Clears every slot, including those past visibleRows() that the loop below does not reach;
    // drawRow fills in the visible ones again.
    rowParameter_.fill(kNoParameter);
    // drawRow indexes its arrays by slot unchecked, so visibleRows() must not exceed
    // kMaxVisibleRows.
    for (int slot = 0; slot < visibleRows(); ++slot) {
        drawRow(slot);
    }
    drawScrollbar();
    // Must follow the rows, since empty slots are filled with the background and would wipe the
    // message.
    if (list_.empty()) {
        p.text(p.fonts().regular, {kNameX, rowsTop() + 8, 500, kRowHeight},
               searching() ? "No parameter matches." : "This block has no parameters.", kTextDim);
    }
}

// Can be redrawn without the rest of the main area: it clears its own strip first, so a shorter
// note leaves nothing of a longer one behind.
void Editor::drawTools() noexcept {
    const Painter p = paint();
    canvas_.resetClip();
    const int left = workflow_ != nullptr ? kUndo.x - 4 : kValueX - 40;
    // One unit short of the title bar's height, to keep the line drawMain drew along its bottom.
    const Rect area = {left, kHeaderHeight, kBaseWidth - left, kTitleHeight - 1};
    canvas_.fill(toPixels(area), kTitleBar);
    std::array<char, 96> text{};
    if (workflow_ == nullptr) {
        params::formatText(text.size(), text.data(),
                           list_.size() == 1 ? "%zu parameter" : "%zu parameters", list_.size());
        p.text(p.fonts().small, {kValueX - 40, kHeaderHeight, kValueWidth + 40, kTitleHeight},
               text.data(), kTextDim, Align::Right);
        return;
    }
    // Stored with each redraw because the states of Undo, Redo and Compare and the note below all
    // come from the workflow.
    toolsShown_ = workflow_->revision();
    const auto enabled = [&p](const Rect& r, std::string_view label, bool on) {
        if (on) {
            p.button(r, label, false);
        } else {
            p.disabledButton(r, label);
        }
    };
    enabled(kUndo, "Undo", workflow_->canUndo());
    enabled(kRedo, "Redo", workflow_->canRedo());
    p.button(kCompare, "Compare", workflow_->comparing());
    p.button(kRandomize, "Randomize", false);
    params::formatText(text.size(), text.data(), "%d%%", amount_);
    p.button(kAmount, text.data(), false);
    p.button(kScope, wholePatch_ ? "Patch" : "Block", false);
    p.button(kInit, "Init", false);
    // What the last action did; else how many parameters are listed.
    const std::string_view note = workflow_->note();
    if (note.empty()) {
        params::formatText(text.size(), text.data(),
                           list_.size() == 1 ? "%zu parameter" : "%zu parameters", list_.size());
    } else {
        params::formatText(text.size(), text.data(), "%.*s", static_cast<int>(note.size()),
                           note.data());
    }
    // A note is drawn in the full text colour, the plain count dimmed.
    p.text(p.fonts().small, kToolNote, text.data(), note.empty() ? kTextDim : kText, Align::Right);
}

void Editor::drawScrollbar() noexcept {
    canvas_.resetClip();
    const Rect bar = {kBaseWidth - kScrollbarWidth - 2, rowsTop(), kScrollbarWidth + 2,
                      kBaseHeight - rowsTop()};
    // The whole strip is cleared first to erase the thumb's former position; an empty thumb leaves
    // it blank.
    canvas_.fill(toPixels(bar), kBackground);
    const Rect thumb = scrollThumb();
    if (!thumb.empty()) {
        canvas_.fill(toPixels(thumb), kTrack);
    }
}

// Draws one place on the screen, which shows list entry scroll_ + slot, and records what it drew
// in rowParameter_ and rowShown_. Any single row can be redrawn alone.
void Editor::drawRow(int slot) noexcept {
    const Painter p = paint();
    const auto s = static_cast<std::size_t>(slot);
    const Rect area = rowArea(slot);
    const int row = scroll_ + slot;
    // Keeps long names and values from spilling into neighbouring rows, which may not be redrawn
    // with this one. Each way out resets the clip.
    canvas_.setClip(toPixels(area));
    // Past the end of the list the slot is erased, so rows left from a longer list disappear.
    if (row >= static_cast<int>(list_.size())) {
        canvas_.fill(toPixels(area), kBackground);
        rowParameter_[s] = kNoParameter;
        canvas_.resetClip();
        return;
    }
    const std::size_t parameter = list_[static_cast<std::size_t>(row)];
    const params::ParameterValue& value = host_.parameter(parameter);
    const float normalized = valueOf(parameter);
    rowParameter_[s] = parameter;
    rowShown_[s] = normalized;
    // The stripe follows the list entry, not the slot, so it moves with the text: scrolled to 10,
    // slot 3 is row 13 and odd.
    const std::uint32_t background = parameter == focus_ ? kRowFocus
                                     : row % 2 == 0      ? kRowEven
                                                         : kRowOdd;
    canvas_.fill(toPixels(area), background);
    if (parameter == focus_) {
        canvas_.fill(toPixels({area.x, area.y, 3, area.height}), kAccent);
    }
    // While searching, the title no longer names the block, so the parameter's whole name is
    // shown.
    const std::string_view name = searching() ? value.name() : rowLabel(value.name());
    p.text(p.fonts().regular, {kNameX, area.y, kNameWidth, area.height}, name, kText);

    std::array<char, 64> shown{};
    // Formats the same number that rowShown_ stored, so the text, the slider and the later
    // comparison agree even if the host's value moves meanwhile.
    value.formatNormalized(shown.size(), shown.data(), normalized);
    const Rect control = {kControlX, area.y + 2, kControlWidth, kRowHeight - 4};
    const bool list = isNamedList(value);
    if (list) {
        p.dropDown(control, shown.data());
    } else {
        p.slider(control, normalized, sliderOrigin(value));
    }
    const Rect valueCell = {kValueX, area.y + 2, kValueWidth, kRowHeight - 4};
    // The field being typed in takes the value cell for named lists too, whose cell is otherwise
    // blank because the drop-down shows the text.
    if (parameter == editing_) {
        const Rect field = toPixels(valueCell);
        canvas_.fill(field, kField);
        canvas_.frame(field, kAccent);
        typed_.draw(p, {kValueX + 6, valueCell.y, kValueWidth - 12, valueCell.height}, true, 4);
    } else if (!list) {
        const int width = p.fonts().regular.measure(shown.data());
        p.text(p.fonts().regular, {kValueX, area.y, kValueWidth, area.height}, shown.data(), kText);
        if (!value.label().empty()) {
            // The measured width is in buffer pixels while the painter takes 100% coordinates: at
            // 150%, 45 pixels become 30, plus a space of 4, so the unit starts 34 after the value.
            const int gap = width * 100 / scale_ + 4;
            p.text(p.fonts().regular, {kValueX + gap, area.y, kValueWidth - gap, area.height},
                   value.label(), kTextDim);
        }
    }
    canvas_.resetClip();
}

void Editor::drawGraphAt(int graph) noexcept {
    // The index is not checked; it must be below graphs_.size().
    drawGraph(paint(), host_, graphs_[static_cast<std::size_t>(graph)], graphArea(graph));
}

void Editor::drawPopup() noexcept {
    const std::size_t parameter = popup_.parameter();
    if (const params::ParameterValueBits* bits = bitsOf(host_.parameter(parameter))) {
        // The value is read at each draw, so the current entry follows changes made while the list
        // is open. A parameter without an integer form draws nothing.
        popup_.draw(paint(), static_cast<int>(bits->toInteger(valueOf(parameter))));
    }
}

} // namespace halyard::editor
