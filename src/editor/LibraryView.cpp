/*
 * Shows the library of user patches and patch files, and turns clicks, keys and typed text into
 * calls on the `LibraryHost`. `filter` builds `shown_`, the slots that match the search, and
 * drawing, hit testing and the arrow keys all work on rows of that list. A click goes through
 * `hit` to `mouseDown`; `poll` compares the host's revision with the one seen last and brings
 * lists and selection up to date. Writing a patch takes two steps: `confirming_` is set first, and
 * the host is called when the user confirms.
 */
#include "editor/LibraryView.h"

#include "editor/Canvas.h"
#include "editor/Geometry.h"
#include "editor/Painter.h"
#include "editor/Search.h"
#include "editor/Theme.h"
#include "params/Text.h"

#include <algorithm>
#include <array>

namespace halyard::editor {

namespace {

// The two columns: the user patches on the left, the files on the right.
constexpr int kPatchesX = kNameX;
constexpr int kPatchesWidth = 358;
constexpr int kFilesX = 590;
constexpr int kFilesWidth = kBaseWidth - 16 - kFilesX;
constexpr int kHeadingY = kHeaderHeight + kTitleHeight + 8;
constexpr int kToolY = kHeadingY + 18;
constexpr int kListTop = kToolY + 32;
constexpr int kListRow = 22;
constexpr int kListRows = 20;
// Twenty rows of 22 make 440, so the list holds whole rows and `rowAt` gives 0 to 19 for a point
// inside it.
constexpr int kListHeight = kListRow * kListRows;
// Comes to 598, so the buttons end at 624 and the write bar at 630, inside the scene's height of
// 640. A change to the rows moves both.
constexpr int kButtonY = kListTop + kListHeight + 12;
constexpr int kButtonHeight = 26;
constexpr int kControlHeight = 24;

constexpr Rect kSearchField = {kPatchesX, kToolY, 236, kControlHeight};
constexpr Rect kRefresh = {kPatchesX + 244, kToolY, kPatchesWidth - 244, kControlHeight};
constexpr Rect kPatchList = {kPatchesX, kListTop, kPatchesWidth, kListHeight};
constexpr Rect kFileList = {kFilesX, kListTop, kFilesWidth, kListHeight};
constexpr Rect kLoad = {kPatchesX, kButtonY, 80, kButtonHeight};
constexpr Rect kWrite = {kPatchesX + 88, kButtonY, 96, kButtonHeight};
constexpr Rect kSave = {kFilesX, kButtonY, 80, kButtonHeight};
constexpr Rect kOpen = {kFilesX + 88, kButtonY, 80, kButtonHeight};
// The write bar covers the buttons while it asks.
constexpr Rect kBar = {kPatchesX, kButtonY - 6, kBaseWidth - 16 - kPatchesX, kButtonHeight + 12};
// Both buttons are placed from the bar's right edge, at 768 and 856, over space that is empty
// while the bar is hidden.
constexpr Rect kConfirm = {kBar.x + kBar.width - 176, kButtonY, 80, kButtonHeight};
constexpr Rect kDismiss = {kBar.x + kBar.width - 88, kButtonY, 80, kButtonHeight};

constexpr std::size_t kSearchCapacity = 32;

// The row of list `list` at `row` counted from the first shown.
constexpr Rect rowIn(const Rect& list, int row) noexcept {
    // The 8 pixels left free at the right hold the scroll bar, which is 4 wide and 2 away from
    // either side.
    return {list.x, list.y + row * kListRow, list.width - 8, kListRow};
}

int rowAt(const Rect& list, int y) noexcept {
    // Does not check its range: the caller makes sure the point is inside the list.
    return (y - list.y) / kListRow;
}

// "user:037 NAME", the text the search looks in.
std::string_view slotText(const LibraryHost& host, std::size_t slot, std::array<char, 40>& out) {
    // The answer points into `out`, so it holds until the buffer is used again. Slots count from 0
    // and the text from 1: slot 36 reads "user:037".
    const std::string_view name = host.patchName(slot);
    params::formatText(out.size(), out.data(), "user:%03u %.*s", static_cast<unsigned>(slot + 1),
                       static_cast<int>(name.size()), name.data());
    return out.data();
}

void scrollBar(const Painter& paint, const Rect& list, int first, int total) noexcept {
    if (total <= kListRows) {
        return;
    }
    // The thumb's share of the list is the share of rows in view, but at least 16 pixels so it
    // stays visible: 512 patches give 440 * 20 / 512 = 17.
    const int height = std::max(list.height * kListRows / total, 16);
    // `first` goes up to `total - kListRows`, where the thumb touches the bottom: with 512
    // patches, 492 puts it 423 below the top, and 423 + 17 = 440.
    const int y = list.y + (list.height - height) * first / std::max(total - kListRows, 1);
    paint.canvas().fill(paint.pixels({list.x + list.width - 6, y, 4, height}), kTrack);
}

} // namespace

// The host is kept by reference and has to outlive the view. `shown_` gets room for all slots
// here, so `filter` can refill it later without reallocating it.
LibraryView::LibraryView(LibraryHost& host) : host_(host), search_(kSearchCapacity) {
    shown_.reserve(LibraryHost::kUserPatches);
    filter();
}

void LibraryView::show() noexcept {
    host_.show();
    filter();
    selectFile(file_);
    // A revision that differs from the current one makes the next `poll` answer true, so the view
    // is redrawn after it opens even if the host changed nothing.
    seen_ = host_.revision() - 1;
}

// The host polls first, so that a fetch that has just ended is already counted in the revision
// compared here. True means the view has to be redrawn.
bool LibraryView::poll() noexcept {
    host_.poll();
    if (host_.revision() == seen_) {
        return false;
    }
    seen_ = host_.revision();
    filter(); // names may have come
    // The file list may have become shorter or longer; selecting the same index again brings
    // selection and scroll position back into range.
    selectFile(file_);
    return true;
}

// Slots are added in ascending order, and an empty search keeps them all. `patch_` is left alone,
// so the selected patch can be missing from the list and is still the one that Load and Write act
// on.
void LibraryView::filter() noexcept {
    shown_.clear();
    const SearchQuery query(search_.text());
    std::array<char, 40> text{};
    for (std::size_t slot = 0; slot < LibraryHost::kUserPatches; ++slot) {
        if (search_.empty() || query.matches(slotText(host_, slot, text), 0)) {
            shown_.push_back(static_cast<std::uint16_t>(slot));
        }
    }
    // The list may have become shorter than the old scroll position allows.
    scrollPatches(patchScroll_);
}

// Scrolls just far enough to bring the patch into view: from the top, row 25 gives 25 - 20 + 1 =
// 6, which shows rows 6 to 25. A patch the search hides is selected without scrolling.
void LibraryView::selectPatch(int slot) noexcept {
    patch_ = std::clamp(slot, 0, static_cast<int>(LibraryHost::kUserPatches) - 1);
    filesFocused_ = false;
    const auto at = std::find(shown_.begin(), shown_.end(), patch_);
    if (at != shown_.end()) {
        const int row = static_cast<int>(at - shown_.begin());
        if (row < patchScroll_) {
            scrollPatches(row);
        } else if (row >= patchScroll_ + kListRows) {
            scrollPatches(row - kListRows + 1);
        }
    }
}

void LibraryView::selectFile(int file) noexcept {
    const int count = static_cast<int>(host_.fileCount());
    // -1 stands for no selection and occurs when there are no files. Once files appear, the clamp
    // turns it into 0, the first one.
    file_ = count == 0 ? -1 : std::clamp(file, 0, count - 1);
    if (file_ >= 0 && file_ < fileScroll_) {
        scrollFiles(file_);
    } else if (file_ >= fileScroll_ + kListRows) {
        scrollFiles(file_ - kListRows + 1);
    }
    // Needed when the selection did not scroll the list but the list became shorter.
    scrollFiles(fileScroll_);
}

void LibraryView::scrollPatches(int first) noexcept {
    // The inner maximum keeps the upper bound from going negative for lists shorter than the view;
    // `std::clamp` requires the bounds in order.
    patchScroll_ = std::clamp(first, 0, std::max(static_cast<int>(shown_.size()) - kListRows, 0));
}

void LibraryView::scrollFiles(int first) noexcept {
    fileScroll_ =
        std::clamp(first, 0, std::max(static_cast<int>(host_.fileCount()) - kListRows, 0));
}

LibraryView::Hit LibraryView::hit(int x, int y) const noexcept {
    // While the write question is open, just its two buttons can be hit. `mouseDown` does not
    // check this itself, so its hits have to come from here.
    if (confirming_) {
        for (const Control c : {Control::Confirm, Control::Dismiss}) {
            if (contains(area(c), x, y)) {
                return {c, 0};
            }
        }
        return {};
    }
    for (const Control c : {Control::Search, Control::Refresh, Control::Load, Control::Write,
                            Control::Save, Control::Open}) {
        if (contains(area(c), x, y)) {
            return {c, 0};
        }
    }
    if (contains(kPatchList, x, y)) {
        const int row = patchScroll_ + rowAt(kPatchList, y);
        // A short list leaves empty space below its last row, and a click there hits nothing.
        if (row < static_cast<int>(shown_.size())) {
            // The item is the patch's slot, not its row, so it stays right when the list is
            // filtered or scrolled. For files it is the index in the host's list.
            return {Control::Patch, shown_[static_cast<std::size_t>(row)]};
        }
    }
    if (contains(kFileList, x, y)) {
        const int row = fileScroll_ + rowAt(kFileList, y);
        if (row < static_cast<int>(host_.fileCount())) {
            return {Control::File, row};
        }
    }
    return {};
}

// The counterpart of `hit`: where a control or item is now. The answer is an empty rectangle for a
// patch or file out of view and for the bar's buttons while the bar is hidden.
Rect LibraryView::area(Control control, int item) const noexcept {
    switch (control) {
    case Control::Search:
        return kSearchField;
    case Control::Refresh:
        return kRefresh;
    case Control::Load:
        return kLoad;
    case Control::Write:
        return kWrite;
    case Control::Save:
        return kSave;
    case Control::Open:
        return kOpen;
    case Control::Confirm:
        return confirming_ ? kConfirm : Rect{};
    case Control::Dismiss:
        return confirming_ ? kDismiss : Rect{};
    case Control::Patch: {
        const auto at = std::find(shown_.begin(), shown_.end(), item);
        const int row = static_cast<int>(at - shown_.begin()) - patchScroll_;
        return at == shown_.end() || row < 0 || row >= kListRows ? Rect{} : rowIn(kPatchList, row);
    }
    case Control::File: {
        const int row = item - fileScroll_;
        return item < 0 || item >= static_cast<int>(host_.fileCount()) || row < 0 ||
                       row >= kListRows
                   ? Rect{}
                   : rowIn(kFileList, row);
    }
    case Control::None:
        break;
    }
    return {};
}

bool LibraryView::mouseDown(const Hit& hit) noexcept {
    // A click on anything else takes the focus from the search, so typed text no longer goes
    // there.
    searchFocused_ = hit.control == Control::Search;
    switch (hit.control) {
    case Control::Refresh:
        // One button with two uses; `drawPatches` picks its label by the same `busy` test.
        if (host_.busy()) {
            host_.cancel();
        } else {
            host_.refreshNames();
        }
        break;
    case Control::Patch:
        selectPatch(hit.item);
        break;
    case Control::File:
        selectFile(hit.item);
        filesFocused_ = true;
        break;
    case Control::Load:
        host_.load(static_cast<std::size_t>(patch_));
        break;
    case Control::Write:
        // Opens the question and writes nothing yet; the write follows from Confirm or the Enter
        // key.
        confirming_ = true;
        break;
    case Control::Confirm:
        confirming_ = false;
        host_.write(static_cast<std::size_t>(patch_));
        break;
    case Control::Dismiss:
        confirming_ = false;
        break;
    case Control::Save:
        host_.save();
        break;
    case Control::Open:
        // Without files `file_` is -1, which would become a huge index in the cast.
        if (file_ >= 0) {
            host_.open(static_cast<std::size_t>(file_));
        }
        break;
    case Control::Search:
    case Control::None:
        break;
    }
    return true;
}

bool LibraryView::wheel(int x, int y, int steps) noexcept {
    if (contains(kPatchList, x, y)) {
        // Three rows a step, positive steps towards the top. The scroll functions clamp the
        // result, and the selection stays where it is.
        scrollPatches(patchScroll_ - steps * 3);
        return true;
    }
    if (contains(kFileList, x, y)) {
        scrollFiles(fileScroll_ - steps * 3);
        return true;
    }
    return false;
}

// Keys go first to the open question, then to the focused search, then to the lists. False tells
// the caller that the view had no use for the key.
bool LibraryView::key(Key key) noexcept {
    if (confirming_) {
        if (key == Key::Enter) {
            confirming_ = false;
            host_.write(static_cast<std::size_t>(patch_));
        } else if (key == Key::Escape) {
            confirming_ = false;
        }
        // Other keys are swallowed too, so the selection cannot move to another patch while the
        // question names this one.
        return true;
    }
    if (searchFocused_) {
        switch (key) {
        case Key::Backspace:
            if (search_.backspace()) {
                filter();
            }
            return true;
        case Key::Escape:
            search_.clear();
            filter();
            searchFocused_ = false;
            return true;
        case Key::Enter:
        case Key::Tab:
            searchFocused_ = false;
            return true;
        // Keys the search does not use go on to the lists, so the arrows move the selection while
        // the search keeps the focus.
        default:
            break;
        }
    }
    // The arrow keys move the selection in the list clicked last.
    int step = 0;
    switch (key) {
    case Key::Up:
        step = -1;
        break;
    case Key::Down:
        step = 1;
        break;
    case Key::PageUp:
        step = -kListRows;
        break;
    case Key::PageDown:
        step = kListRows;
        break;
    case Key::Home:
        // Further than the patch list is long, so the clamp below always ends on its first row;
        // End does the same for the last.
        step = -static_cast<int>(LibraryHost::kUserPatches);
        break;
    case Key::End:
        step = static_cast<int>(LibraryHost::kUserPatches);
        break;
    default:
        return false;
    }
    if (filesFocused_) {
        selectFile(file_ + step);
        return true;
    }
    // The clamp below needs at least one row, since it uses the size less one as its upper bound.
    if (shown_.empty()) {
        return true;
    }
    const auto at = std::find(shown_.begin(), shown_.end(), patch_);
    // If the search hides the selected patch there is no row to step from, and any of these keys
    // selects the first match. Otherwise the step may overshoot: row 3 and PageUp give -17, which
    // is clamped to 0.
    const int row = at == shown_.end() ? 0 : static_cast<int>(at - shown_.begin()) + step;
    selectPatch(
        shown_[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(shown_.size()) - 1))]);
    return true;
}

bool LibraryView::text(std::string_view utf8) noexcept {
    // Also keeps text out while the write question is open, because the click on Write has taken
    // the focus from the search.
    if (!searchFocused_) {
        return false;
    }
    std::array<char, 16> typed{};
    const std::string_view add(typed.data(), typedLatin1(utf8, typed));
    if (!add.empty() && search_.insert(add)) {
        // Back to the top, so that the first matches of the narrowed list are in view.
        patchScroll_ = 0;
        filter();
    }
    return true;
}

// Drops an unanswered write question, so it is not still waiting when the view is used again.
// Search text and selections are kept.
void LibraryView::release() noexcept {
    searchFocused_ = false;
    confirming_ = false;
}

void LibraryView::draw(const Painter& paint, std::string_view edited) const noexcept {
    Canvas& canvas = paint.canvas();
    canvas.resetClip();
    const Rect area = {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth,
                       kBaseHeight - kHeaderHeight};
    canvas.fill(paint.pixels(area), kBackground);
    const Rect title = {kNavWidth, kHeaderHeight, kBaseWidth - kNavWidth, kTitleHeight};
    canvas.fill(paint.pixels(title), kTitleBar);
    canvas.fill(paint.pixels({kNavWidth, kHeaderHeight + kTitleHeight - 1, title.width, 1}),
                kHeaderLine);
    paint.text(paint.fonts().large, {kNameX, kHeaderHeight, 120, kTitleHeight}, "Library", kText);
    paint.text(paint.fonts().regular,
               {kNameX + 120, kHeaderHeight, kBaseWidth - 16 - kNameX - 120, kTitleHeight},
               host_.status(), kTextDim, Align::Right);
    drawPatches(paint);
    drawFiles(paint);
    // Drawn last because the bar lies over the buttons of both columns.
    if (confirming_) {
        drawBar(paint, edited);
    }
}

void LibraryView::drawPatches(const Painter& paint) const noexcept {
    Canvas& canvas = paint.canvas();
    paint.text(paint.fonts().small, {kPatchesX, kHeadingY, kPatchesWidth, 16},
               "USER PATCHES ON THE INSTRUMENT", kHeading);
    const Rect field = paint.pixels(kSearchField);
    canvas.fill(field, kField);
    canvas.frame(field, searchFocused_ ? kAccent : kBoxLine);
    const Rect inner = {kSearchField.x + 8, kSearchField.y, kSearchField.width - 16,
                        kSearchField.height};
    // The hint gives way as soon as the field has the focus, so that it is not taken for typed
    // text.
    if (search_.empty() && !searchFocused_) {
        paint.text(paint.fonts().regular, inner, "Find a patch", kHeading);
    } else {
        search_.draw(paint, inner, searchFocused_, 5);
    }
    paint.button(kRefresh, host_.busy() ? "Cancel" : "Refresh names", false);
    canvas.fill(paint.pixels(kPatchList), kRowEven);
    std::array<char, 8> number{};
    for (int row = 0; row < kListRows; ++row) {
        const int at = patchScroll_ + row;
        if (at >= static_cast<int>(shown_.size())) {
            break;
        }
        const std::size_t slot = shown_[static_cast<std::size_t>(at)];
        const Rect r = rowIn(kPatchList, row);
        const bool selected = static_cast<int>(slot) == patch_;
        // The stripes follow the position in the list, not on the screen, so they move with the
        // rows when the list scrolls.
        canvas.fill(paint.pixels(r), selected ? kNavSelected : at % 2 == 0 ? kRowEven : kRowOdd);
        params::formatText(number.size(), number.data(), "%03u", static_cast<unsigned>(slot + 1));
        paint.text(paint.fonts().regular, {r.x + 8, r.y, 36, r.height}, number.data(),
                   selected ? kTextOn : kTextDim);
        // A dash marks a name that is not known, which keeps it apart from a patch whose name is
        // known and empty.
        const bool known = host_.nameKnown(slot);
        paint.text(paint.fonts().regular, {r.x + 48, r.y, r.width - 56, r.height},
                   known ? host_.patchName(slot) : "-", known ? kText : kHeading);
    }
    if (shown_.empty()) {
        paint.text(paint.fonts().regular, rowIn(kPatchList, 0), "  No patch matches.", kTextDim);
    }
    scrollBar(paint, kPatchList, patchScroll_, static_cast<int>(shown_.size()));
    paint.button(kLoad, "Load", false);
    paint.button(kWrite, "Write...", false);
}

void LibraryView::drawFiles(const Painter& paint) const noexcept {
    Canvas& canvas = paint.canvas();
    paint.text(paint.fonts().small, {kFilesX, kHeadingY, kFilesWidth, 16}, "PATCH FILES", kHeading);
    paint.text(paint.fonts().small, {kFilesX, kToolY, kFilesWidth, kControlHeight},
               host_.folder().empty() ? "No folder for Halyard's files" : host_.folder(), kTextDim);
    canvas.fill(paint.pixels(kFileList), kRowEven);
    const int count = static_cast<int>(host_.fileCount());
    for (int row = 0; row < kListRows && fileScroll_ + row < count; ++row) {
        const int at = fileScroll_ + row;
        const Rect r = rowIn(kFileList, row);
        const bool selected = at == file_;
        canvas.fill(paint.pixels(r), selected ? kNavSelected : at % 2 == 0 ? kRowEven : kRowOdd);
        paint.text(paint.fonts().regular, {r.x + 8, r.y, r.width - 16, r.height},
                   host_.fileName(static_cast<std::size_t>(at)), selected ? kTextOn : kText);
    }
    if (count == 0) {
        paint.text(paint.fonts().regular,
                   {kFileList.x + 8, kFileList.y, kFileList.width - 16, kListRow},
                   "No patch files yet: Save writes one here.", kTextDim);
    }
    scrollBar(paint, kFileList, fileScroll_, count);
    paint.button(kSave, "Save", false);
    paint.button(kOpen, "Open", false);
}

void LibraryView::drawBar(const Painter& paint, std::string_view edited) const noexcept {
    Canvas& canvas = paint.canvas();
    canvas.fill(paint.pixels(kBar), kBox);
    canvas.frame(paint.pixels(kBar), kAccent);
    const auto slot = static_cast<std::size_t>(patch_);
    // Cuts the spaces at the end. For a name of nothing but spaces the search answers `npos`, and
    // adding 1 wraps to 0, so the name comes out empty and the general wording is used.
    std::string_view name = edited.substr(0, edited.find_last_not_of(' ') + 1);
    std::array<char, 48> what{};
    if (name.empty()) {
        params::copyText(what.size(), what.data(), "the edited patch");
    } else {
        params::formatText(what.size(), what.data(), "\"%.*s\"", static_cast<int>(name.size()),
                           name.data());
    }
    std::array<char, 48> old{};
    // Both versions of `old` begin with their own separator, since the question puts them directly
    // after the slot number, as in: Write "A" over user:037 "B"?
    if (host_.nameKnown(slot)) {
        const std::string_view known = host_.patchName(slot);
        params::formatText(old.size(), old.data(), " \"%.*s\"", static_cast<int>(known.size()),
                           known.data());
    } else {
        params::copyText(old.size(), old.data(), ", whose name is not known");
    }
    std::array<char, 128> question{};
    params::formatText(question.size(), question.data(), "Write %s over user:%03u%s?", what.data(),
                       static_cast<unsigned>(slot + 1), old.data());
    // The text's width is taken from the Confirm button's position, so it ends 8 pixels before the
    // button.
    paint.text(paint.fonts().regular, {kBar.x + 12, kBar.y, kConfirm.x - kBar.x - 20, kBar.height},
               question.data(), kText);
    paint.button(kConfirm, "Write", true);
    paint.button(kDismiss, "Cancel", false);
}

} // namespace halyard::editor
