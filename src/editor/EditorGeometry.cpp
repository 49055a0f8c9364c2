// Where the editor's controls are, and what is under a point.
#include "editor/Editor.h"

#include <algorithm>

namespace halyard::editor {

// Rows start right below the header and title, and lower when the block shows graphs. A search
// takes the graphs away, so its results use that space too.
int Editor::rowsTop() const noexcept {
    const int top = kHeaderHeight + kTitleHeight;
    if (searching()) {
        return top;
    }
    // Room for two lines of graphs is kept however many there are. The 4 is the offset graphArea
    // starts from, so both places have to change together.
    if (kind_ == BlockKind::Envelope && !graphs_.empty()) {
        return top + 4 + 2 * (kEnvelopeGraphHeight + kGraphGap);
    }
    if (kind_ == BlockKind::Lfo && !graphs_.empty()) {
        return top + 4 + kLfoGraphHeight + kGraphGap;
    }
    return top;
}

// The division drops a row that would fit only in part, so a row that is cut at the bottom edge is
// neither counted nor hit.
int Editor::visibleRows() const noexcept {
    return std::min((kBaseHeight - rowsTop()) / kRowHeight, kMaxVisibleRows);
}

// A slot counts from the first row on screen, not from the start of the list: list row r sits in
// slot r - scroll_. The slot is not checked against visibleRows().
Rect Editor::rowArea(int slot) const noexcept {
    return {kNavWidth, rowsTop() + slot * kRowHeight, kBaseWidth - kNavWidth - kScrollbarWidth - 2,
            kRowHeight};
}

// Envelope graphs fill a grid of fixed columns: with 2 columns, graph 3 lands in column 1 of the
// second line. Graphs of other blocks share one line, each narrower as their number grows.
Rect Editor::graphArea(int graph) const noexcept {
    const int top = kHeaderHeight + kTitleHeight + 4;
    if (kind_ == BlockKind::Envelope) {
        constexpr int kColumns = kEnvelopeGraphColumns;
        const int w = (kGraphWidth - (kColumns - 1) * kGraphGap) / kColumns;
        return {kGraphLeft + (graph % kColumns) * (w + kGraphGap),
                top + (graph / kColumns) * (kEnvelopeGraphHeight + kGraphGap), w,
                kEnvelopeGraphHeight};
    }
    // At least 1, so that the width below never divides by zero when there are no graphs.
    const int count = std::max(static_cast<int>(graphs_.size()), 1);
    const int w = (kGraphWidth - (count - 1) * kGraphGap) / count;
    return {kGraphLeft + graph * (w + kGraphGap), top, w, kLfoGraphHeight};
}

// An empty rectangle says that the control is not there at the moment, which is how hitLogical
// passes over it. Only MidiLink uses the item: 0 is its left half, 1 its right.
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
    case Control::PatchName:
        return name_.available() ? kName : Rect{};
    case Control::Library:
        return library_ ? kLibrary : Rect{};
    default:
        break;
    }
    // The title bar tools share this condition: they need a workflow, and they give up their place
    // while the library is shown.
    if (workflow_ == nullptr || libraryShown_) {
        return {};
    }
    switch (control) {
    case Control::Undo:
        return kUndo;
    case Control::Redo:
        return kRedo;
    case Control::Compare:
        return kCompare;
    case Control::Randomize:
        return kRandomize;
    case Control::Amount:
        return kAmount;
    case Control::Scope:
        return kScope;
    case Control::Init:
        return kInit;
    default:
        return {};
    }
}

// The thumb takes the share of the track that the visible rows take of the list. With a track of
// 400, 20 of 100 rows visible and scroll_ at 40, it is 80 high and starts 320 * 40 / 80 = 160
// below the top. A list that fits has no thumb.
Rect Editor::scrollThumb() const noexcept {
    const int total = static_cast<int>(list_.size());
    const int visible = visibleRows();
    const int top = rowsTop();
    const int height = kBaseHeight - top;
    if (total <= visible) {
        return {};
    }
    // A long list would shrink the thumb to a sliver, so it stays at least 24 high.
    const int thumb = std::max(height * visible / total, 24);
    const int y = top + (height - thumb) * scroll_ / std::max(total - visible, 1);
    return {kBaseWidth - kScrollbarWidth - 1, y, kScrollbarWidth - 2, thumb};
}

// Brings buffer pixels back to the unscaled layout: at 150 percent, pixel 300 is 200 in the
// layout.
Editor::Hit Editor::hitTest(int x, int y) const noexcept {
    return hitLogical(x * 100 / scale_, y * 100 / scale_);
}

// The order of the tests settles what lies on top: popup, header, navigation, title bar, library,
// then scrollbar, graphs and rows. The meaning of the item follows the control, such as a list
// row, a block kind or a percentage.
Editor::Hit Editor::hitLogical(int x, int y) const noexcept {
    if (popup_.isOpen() && contains(popup_.area(), x, y)) {
        int value = 0;
        if (popup_.valueAt(y, value)) {
            return {Control::PopupItem, value, popup_.parameter()};
        }
        // A point in the popup but on no entry hits nothing, rather than the control the popup
        // covers.
        return {};
    }
    if (y < kHeaderHeight) {
        for (const Control c : {Control::PatchSelect, Control::PatchName, Control::Library,
                                Control::SendAll, Control::Receive, Control::Search}) {
            if (contains(headerControl(c, 0), x, y)) {
                // The parameter travels with the hit, so mouseDown and wheel can act on it without
                // looking it up again.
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
    // A miss here goes on: the library may claim the point, and without it the remaining tests
    // begin lower and find nothing.
    if (y < kHeaderHeight + kTitleHeight) {
        for (const Control c : {Control::Undo, Control::Redo, Control::Compare, Control::Randomize,
                                Control::Amount, Control::Scope, Control::Init}) {
            if (contains(headerControl(c, 0), x, y)) {
                return {c, 0, kNoParameter};
            }
        }
    }
    // The library takes the whole remaining area, so graphs, rows and scrollbar cannot be hit
    // while it is shown. libraryShown_ must imply that library_ is set.
    if (libraryShown_) {
        const LibraryView::Hit part = library_->hit(x, y);
        return {Control::LibraryPart, part.item, kNoParameter, part.control};
    }
    // The whole strip answers, even when everything fits and there is no thumb, so the caller has
    // to look at scrollThumb() itself.
    if (x >= kBaseWidth - kScrollbarWidth - 2 && y >= rowsTop()) {
        return {Control::Scrollbar, 0, kNoParameter};
    }
    for (int g = 0; g < static_cast<int>(graphs_.size()) && !searching(); ++g) {
        if (contains(graphArea(g), x, y)) {
            return {Control::Graph, g, kNoParameter};
        }
    }
    if (y >= rowsTop()) {
        // With rows 20 high, a point 50 below rowsTop() is in slot 2; with scroll_ at 10 that is
        // list row 12.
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
            // What is neither control nor value counts as the name, the gaps between the columns
            // included.
            return {Control::RowName, row, parameter};
        }
    }
    return {};
}

// The way back from hitTest: takes a control and the item a hit would carry, and answers its place
// in buffer pixels.
Rect Editor::controlRect(Control control, int item) const noexcept {
    switch (control) {
    case Control::Block:
        // The item is the block's enum value, not its position, so the tables are searched for it.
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
    case Control::PopupItem:
        return toPixels(popup_.itemArea(item));
    case Control::Scrollbar:
        return toPixels(scrollThumb());
    default:
        return toPixels(headerControl(control, item));
    }
}

// Finds a parameter only among the rows on screen; one that is scrolled away or not in the list
// gives an empty rectangle.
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

// libraryShown_ is tested first because library_ can be null.
Rect Editor::libraryRect(LibraryView::Control part, int item) const noexcept {
    return libraryShown_ ? toPixels(library_->area(part, item)) : Rect{};
}

// Answers under the same conditions as a graph hit: no search, no library shown and an index in
// range.
Rect Editor::graphRect(int graph) const noexcept {
    if (graph < 0 || graph >= static_cast<int>(graphs_.size()) || searching() || libraryShown_) {
        return {};
    }
    return toPixels(graphArea(graph));
}

} // namespace halyard::editor
