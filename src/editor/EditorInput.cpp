// What the editor does with the pointer, the wheel and the keys.
#include "editor/Editor.h"

#include "editor/ValueText.h"
#include "params/ParameterValueBits.h"

#include <algorithm>

namespace halyard::editor {

// The hit is found before anything closes, so it names what the user saw under the pointer. An
// open popup is served first, then entries in progress elsewhere are settled, and only then does
// the control act.
void Editor::mouseDown(int x, int y, unsigned modifiers, bool doubleClick) noexcept {
    const int lx = x * 100 / scale_;
    const int ly = y * 100 / scale_;
    const Hit hit = hitLogical(lx, ly);
    if (popup_.isOpen()) {
        // Read while the popup is still open, since the edit comes after it is closed.
        const std::size_t parameter = popup_.parameter();
        closePopup();
        if (hit.control == Control::PopupItem) {
            if (const params::ParameterValueBits* bits = bitsOf(host_.parameter(parameter))) {
                edit(parameter, normalizedOf(*bits, hit.item));
            }
            return;
        }
        // A double click goes on to the control under it. The first press on a named list opens
        // its popup; a second one beside that popup can then still start a typed entry on the row.
        if (!doubleClick) {
            return; // a click beside the list only closes it
        }
    }
    // Only the focus goes; the search text stays.
    if (hit.control != Control::Search && searchFocused_) {
        searchFocused_ = false;
        headerDirty_ = true;
    }
    if (hit.control != Control::PatchName) {
        finishName(true); // a click elsewhere commits the name, as Enter does
    }
    if (hit.control != Control::LibraryPart && library_ && library_->holdsKeys()) {
        library_->release(); // a click elsewhere also drops a write that waits to be confirmed
        mainDirty_ = true;
    }
    // A press on the row being typed into leaves the entry open; any other press commits it first.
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
        // The halves stand for the two lowest values: with a minimum of 0, the left sets 0 and the
        // right sets 1.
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
    case Control::PatchName:
        if (!name_.focused()) {
            name_.focus();
            headerDirty_ = true;
        }
        break;
    case Control::Library:
        // The button toggles. kind_ and zone_ are still those of the block shown before, so
        // closing the library returns to it.
        if (libraryShown_) {
            showBlock(kind_, zone_);
        } else {
            showLibrary();
        }
        break;
    case Control::LibraryPart:
        if (library_->mouseDown({hit.part, hit.item})) {
            mainDirty_ = true;
        }
        break;
    case Control::Undo:
    case Control::Redo:
    case Control::Compare:
    case Control::Randomize:
    case Control::Amount:
    case Control::Scope:
    case Control::Init:
        tool(hit.control);
        break;
    case Control::Block:
        showBlock(static_cast<BlockKind>(hit.item), zone_);
        break;
    case Control::Zone:
        // A block without zones cannot show the one picked, so zoneKind_ is shown in its place.
        showBlock(isZoned(kind_) ? kind_ : zoneKind_, hit.item);
        break;
    case Control::Scale:
        if (hit.item != scale_) {
            // mouseDown is noexcept: an exception that left it would end the program, so it has to
            // be caught here.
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
            // Keeps the distance from the thumb's top to the pointer, so that the thumb does not
            // jump when the drag starts.
            scrollGrab_ = ly - thumb.y;
        } else if (!thumb.empty()) {
            // A press above or below the thumb moves by one screenful. Without a thumb the whole
            // list is visible and there is nowhere to go.
            scrollTo(scroll_ + (ly < thumb.y ? -visibleRows() : visibleRows()));
        }
        break;
    }
    case Control::RowName:
    case Control::RowControl:
    case Control::RowValue: {
        const std::size_t parameter = hit.parameter;
        focusRow(parameter);
        // Control wins over a double click, and both work on every part of the row. Only a plain
        // single press on the control column opens a list or moves a slider.
        if ((modifiers & kModControl) != 0U) {
            resetToDefault(parameter);
        } else if (doubleClick) {
            startTyping(parameter);
        } else if (hit.control == Control::RowControl) {
            if (isNamedList(host_.parameter(parameter))) {
                // hit.item is a list row while rowArea wants a slot, hence the subtraction.
                const Rect area = rowArea(hit.item - scroll_);
                openPopup(parameter, {kControlX, area.y + 2, kControlWidth, kRowHeight - 4});
            } else {
                // The gesture opened here stays open until mouseUp ends it. The value under the
                // pointer is sent at once, so a press without movement also sets it.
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
        // Movement that leaves the value as it was sends nothing, so the host does not get
        // repeats.
        if (value != dragSent_) {
            dragSent_ = value;
            host_.performEdit(dragging_, value);
        }
    } else if (draggingScroll_) {
        const int total = static_cast<int>(list_.size());
        const int visible = visibleRows();
        const Rect thumb = scrollThumb();
        // The reverse of scrollThumb: with 320 of travel, 100 rows and 20 visible, a thumb top 160
        // below rowsTop() gives 160 * 80 / 320 = row 40. A thumb that fills the track leaves no
        // travel to divide by.
        const int travel = kBaseHeight - rowsTop() - thumb.height;
        if (travel > 0) {
            scrollTo((ly - scrollGrab_ - rowsTop()) * (total - visible) / travel);
        }
    }
}

void Editor::mouseUp(int x, int y, unsigned modifiers) noexcept {
    if (dragging_ != kNoParameter) {
        // The place of release still counts, so it is applied before the gesture ends.
        mouseMove(x, y, modifiers);
        host_.endEdit(dragging_);
        dragging_ = kNoParameter;
    }
    draggingScroll_ = false;
}

// Acts on what is under the pointer, not on the focused row. Positive steps raise a value and move
// the list towards its start.
void Editor::wheel(int x, int y, int steps, unsigned /*modifiers*/) noexcept {
    const Hit hit = hitTest(x, y);
    if (popup_.isOpen() && hit.control == Control::PopupItem) {
        popup_.scroll(steps);
        popupDirty_ = true;
        return;
    }
    switch (hit.control) {
    case Control::Amount:
        amount_ = std::clamp(amount_ + steps * 5, 0, 100);
        // A number never equals its complement, so toolsShown_ cannot match the current revision.
        // workflow_ needs no test, because Amount has no area without it.
        toolsShown_ = ~workflow_->revision(); // drawn again
        break;
    case Control::LibraryPart:
        if (library_->wheel(x * 100 / scale_, y * 100 / scale_, steps)) {
            mainDirty_ = true;
        }
        break;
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

// Escape drops the search text along with the focus; Enter and Tab leave the field but keep the
// text.
void Editor::searchKey(Key k) noexcept {
    switch (k) {
    case Key::Backspace:
        if (search_.backspace()) {
            searchChanged();
        }
        break;
    case Key::Escape:
        searchFocused_ = false;
        search_.clear();
        searchChanged();
        break;
    case Key::Enter:
    case Key::Tab:
        searchFocused_ = false;
        headerDirty_ = true;
        break;
    default:
        break;
    }
}

// Backspace changes only the typed text; the parameter is left alone until the entry is finished.
void Editor::typingKey(Key k) noexcept {
    switch (k) {
    case Key::Enter:
        finishTyping(true);
        break;
    case Key::Escape:
        finishTyping(false);
        break;
    case Key::Backspace:
        typed_.backspace();
        markRow(editing_);
        break;
    default:
        break;
    }
}

void Editor::listKey(Key k, unsigned modifiers) noexcept {
    // One row less than a screenful, so the last row before a jump stays in view: 20 visible rows
    // move by 19. At least 1, or the page keys would stand still.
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
        // Without a focused row in the list the count starts at -1: Tab then goes to row 0, while
        // Shift+Tab gives -2 and does nothing. The focus does not wrap at either end.
        std::ptrdiff_t row = at == list_.end() ? -1 : at - list_.begin();
        row += (modifiers & kModShift) != 0U ? -1 : 1;
        if (row >= 0 && row < static_cast<std::ptrdiff_t>(list_.size())) {
            focusRow(list_[static_cast<std::size_t>(row)]);
            // Scrolls just far enough to show the row: with 20 visible, row 25 coming from above
            // sets scroll_ to 6, which shows rows 6 to 25.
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
        if (!list_.empty()) {
            focusRow(list_.front());
        }
        break;
    case Key::End:
        // The list size lies past the last full screen, so this leans on scrollTo to bring it into
        // range.
        scrollTo(static_cast<int>(list_.size()));
        if (!list_.empty()) {
            focusRow(list_.back());
        }
        break;
    default:
        break;
    }
}

void Editor::tool(Control control) noexcept {
    // Shortcuts come here without a hit on a button, so the workflow may be null.
    if (workflow_ == nullptr) {
        return;
    }
    switch (control) {
    case Control::Undo:
        workflow_->undo();
        break;
    case Control::Redo:
        workflow_->redo();
        break;
    case Control::Compare:
        workflow_->compare();
        break;
    case Control::Randomize:
        workflow_->randomize(toolScope(), amount_);
        break;
    case Control::Amount: {
        constexpr std::array<int, 4> kAmounts = {10, 25, 50, 100};
        // Picks the first preset above the current amount, even if the wheel left it between two:
        // 30 goes to 50, and 100 starts over at 10.
        const auto next = std::upper_bound(kAmounts.begin(), kAmounts.end(), amount_);
        amount_ = next == kAmounts.end() ? kAmounts.front() : *next;
        break;
    }
    case Control::Scope:
        wholePatch_ = !wholePatch_;
        break;
    case Control::Init:
        workflow_->init(toolScope());
        break;
    default:
        return;
    }
    toolsShown_ = ~workflow_->revision(); // the title bar is drawn again at the next update
}

// True means that the key is used up and key() gives it to nothing else.
bool Editor::shortcut(Key k, unsigned modifiers) noexcept {
    if ((modifiers & kModControl) == 0U) {
        return false;
    }
    if (k == Key::F) {
        // Ends the other entries first, so that the search field alone receives what is typed
        // next.
        finishTyping(false);
        finishName(true); // as a click on the search field does
        closePopup();
        searchFocused_ = true;
        headerDirty_ = true;
        return true;
    }
    if (k != Key::Z && k != Key::Y) {
        return false;
    }
    // A text being typed or a list open keeps its keys: the history waits until it is done.
    if (searchFocused_ || name_.focused() || editing_ != kNoParameter || popup_.isOpen() ||
        dragging_ != kNoParameter) {
        // Answers true although nothing was done, so the letter does not reach the entry either.
        return true;
    }
    // Control+Y and Control+Shift+Z both redo; Control+Z alone undoes.
    const bool redo = k == Key::Y || (modifiers & kModShift) != 0U;
    tool(redo ? Control::Redo : Control::Undo);
    return true;
}

// Exactly one receiver gets each key: the first in this order that is active. The list gets it
// only when nothing else is open.
void Editor::key(Key k, unsigned modifiers) noexcept {
    if (shortcut(k, modifiers)) {
        return;
    }
    if (searchFocused_) {
        searchKey(k);
    } else if (name_.focused()) {
        // Enter commits the whole name: one step, whatever number of characters it changes.
        if (workflow_ != nullptr) {
            workflow_->beginStep();
        }
        name_.key(k);
        if (workflow_ != nullptr) {
            workflow_->endStep();
        }
        headerDirty_ = true;
    } else if (editing_ != kNoParameter) {
        typingKey(k);
    } else if (popup_.isOpen()) {
        // Other keys are swallowed, so the rows behind an open popup do not move.
        if (k == Key::Escape) {
            closePopup();
        }
    } else if (libraryShown_) {
        if (library_->key(k)) {
            mainDirty_ = true;
        }
    } else {
        listKey(k, modifiers);
    }
}

// The name and the library take the UTF-8 as it came; the search field and typed values get it
// converted by typedLatin1. Text that converts to nothing is dropped before it can start an entry.
void Editor::text(std::string_view utf8) noexcept {
    if (name_.focused()) {
        if (name_.text(utf8)) {
            headerDirty_ = true;
        }
        return;
    }
    if (libraryShown_ && !searchFocused_) {
        if (library_->text(utf8)) {
            mainDirty_ = true;
        }
        return;
    }
    std::array<char, 16> typed{};
    const std::string_view add(typed.data(), typedLatin1(utf8, typed));
    if (add.empty()) {
        return;
    }
    if (searchFocused_) {
        if (search_.insert(add)) {
            searchChanged();
        }
        return;
    }
    if (editing_ == kNoParameter && focus_ != kNoParameter && !popup_.isOpen()) {
        startTyping(focus_); // typing on a focused row starts an entry
    }
    // Tested again rather than joined to the branch above, so the character that starts an entry
    // is also its first one.
    if (editing_ != kNoParameter) {
        typed_.insert(add);
        markRow(editing_);
    }
}

} // namespace halyard::editor
