#pragma once

#include "editor/EditorView.h"
#include "editor/LibraryHost.h"
#include "editor/TextField.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace halyard::editor {

class Painter;

// The editor's Library view, in the main area right of the navigation: the instrument's user
// patches by name (with a search field and "Refresh names"), "Load" and "Write..." for the one
// selected, the patch files of the user's folder with "Save" and "Open", and a status line. A
// write first asks, in a bar that names the slot and the name it overwrites; Enter or "Write"
// confirms, Escape or "Cancel" drops it.
//
// Rectangles are logical (the 100% scene). Memory is taken when it is made; drawing, polling and
// input allocate nothing (the host's actions may: they are the user's). Threads: the editor
// thread.
class LibraryView {
public:
    enum class Control : std::uint8_t {
        None,
        Search,  // the field that filters the patches
        Refresh, // "Refresh names", "Cancel" while a fetch runs
        Patch,   // item: the slot (0 for user:001)
        Load,
        Write,
        File, // item: the file's place in the host's list
        Save,
        Open,
        Confirm, // the write bar's "Write"
        Dismiss, // the write bar's "Cancel"
    };
    struct Hit {
        Control control = Control::None;
        int item = -1;
    };

    explicit LibraryView(LibraryHost& host);

    // The view is shown: the host reads its names and files; the lists are made again.
    void show() noexcept;
    // Moves the host on (see LibraryHost::poll); true when the view must be drawn again.
    bool poll() noexcept;

    [[nodiscard]] Hit hit(int x, int y) const noexcept;
    // Where a control is; empty when it is not shown (a row scrolled away, no write bar).
    [[nodiscard]] Rect area(Control control, int item = 0) const noexcept;

    // Input; each answers true when the view must be drawn again.
    bool mouseDown(const Hit& hit) noexcept;
    bool wheel(int x, int y, int steps) noexcept;
    bool key(Key key) noexcept;
    bool text(std::string_view utf8) noexcept;
    // Whether the view takes the keys before the editor's list: its search field has the focus
    // or a write waits for its answer.
    [[nodiscard]] bool holdsKeys() const noexcept { return searchFocused_ || confirming_; }
    // Gives the keys back: the search field loses the focus, a waiting write is dropped.
    void release() noexcept;

    // Draws the whole area; `edited` is the edited patch's name, for the write bar.
    void draw(const Painter& paint, std::string_view edited) const noexcept;

    [[nodiscard]] std::span<const std::uint16_t> patches() const noexcept { return shown_; }
    [[nodiscard]] int selectedPatch() const noexcept { return patch_; }
    [[nodiscard]] int selectedFile() const noexcept { return file_; }
    [[nodiscard]] bool confirming() const noexcept { return confirming_; }

private:
    void filter() noexcept;
    void selectPatch(int slot) noexcept;
    void selectFile(int file) noexcept;
    void scrollPatches(int first) noexcept;
    void scrollFiles(int first) noexcept;
    void drawPatches(const Painter& paint) const noexcept;
    void drawFiles(const Painter& paint) const noexcept;
    void drawBar(const Painter& paint, std::string_view edited) const noexcept;

    LibraryHost& host_;
    TextField search_;
    bool searchFocused_ = false;
    std::vector<std::uint16_t> shown_; // the slots the search keeps, in order
    int patch_ = 0;                    // the selected slot
    int file_ = -1;                    // the selected file, -1 for none
    int patchScroll_ = 0;              // the first row shown
    int fileScroll_ = 0;
    bool filesFocused_ = false; // the arrow keys move in the file list
    bool confirming_ = false;
    std::uint32_t seen_ = 0; // the host's revision last drawn
};

} // namespace halyard::editor
