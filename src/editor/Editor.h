#pragma once

#include "editor/Blocks.h"
#include "editor/Canvas.h"
#include "editor/EditorHost.h"
#include "editor/EditorView.h"
#include "editor/Font.h"
#include "editor/Geometry.h"
#include "editor/Graphs.h"
#include "editor/LibraryView.h"
#include "editor/NameField.h"
#include "editor/Painter.h"
#include "editor/PopupList.h"
#include "editor/TextField.h"
#include "editor/WorkflowHost.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace halyard::editor {

// The editor window's contents, drawn in software into its own buffer: a header (patch, its name,
// the library, MIDI link, send and receive, port status, search), the list of blocks and zones,
// and the selected block's parameters as rows of name, control and value text, with the
// envelopes or LFOs of the zone drawn as graphs, or the Library view (LibraryView) when the host
// has a librarian. Every change goes to the host as a gesture (beginEdit, performEdit,
// endEdit), so automation records it; `update` polls the host's values and redraws only what
// moved. The blocks, the header's controls and the graphs come from the host's layout.
//
// Its parts live in their own files: the geometry and hit testing (EditorGeometry.cpp), the view
// state and the polling (Editor.cpp), the input (EditorInput.cpp) and the drawing of the scene
// (EditorDraw.cpp), over the widgets (Painter), the text fields, the graphs and the popup list.
//
// Memory is taken when the editor opens (and when the user picks another size); drawing,
// polling and input allocate nothing.
// Threads: everything runs on the editor thread.
class Editor final : public EditorView {
public:
    static constexpr std::size_t kNoParameter = std::numeric_limits<std::size_t>::max();
    static constexpr int kBaseWidth = editor::kBaseWidth;
    static constexpr int kBaseHeight = editor::kBaseHeight;

    // What is under a point.
    enum class Control : std::uint8_t {
        None,
        PatchSelect,
        MidiLink, // item: 0 the first value, 1 the second
        SendAll,
        Receive,
        Search,
        Block,   // item: the BlockKind
        Zone,    // item: 1..16
        Scale,   // item: 100, 150 or 200
        RowName, // item: the row's place in the list
        RowControl,
        RowValue,
        Scrollbar,
        PopupItem,   // item: the integer the entry stands for
        Graph,       // item: the graph's place
        PatchName,   // the header's name field
        Library,     // the header's button that shows the Library view
        LibraryPart, // in the Library view: `part`, item as LibraryView::Hit
        Undo,        // the tools over the edits, in the title bar
        Redo,
        Compare,
        Randomize,
        Amount, // Randomize's amount: a click takes the next of 10, 25, 50, 100 %; the wheel 5 %
        Scope,  // what Randomize and Init change: the block in view or the whole patch
        Init,
    };
    struct Hit {
        Control control = Control::None;
        int item = -1;
        std::size_t parameter = kNoParameter;
        LibraryView::Control part = LibraryView::Control::None;
    };

    // Builds the scene and draws it whole; throws std::bad_alloc (or std::runtime_error for an
    // unreadable font) when it cannot.
    explicit Editor(EditorHost& host);
    ~Editor() override;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    Editor(Editor&&) = delete;
    Editor& operator=(Editor&&) = delete;

    [[nodiscard]] int width() const noexcept override { return canvas_.width(); }
    [[nodiscard]] int height() const noexcept override { return canvas_.height(); }
    [[nodiscard]] const std::uint32_t* pixels() const noexcept override { return canvas_.pixels(); }
    Rect update() noexcept override;
    [[nodiscard]] int scalePercent() const noexcept override { return scale_; }

    void mouseDown(int x, int y, unsigned modifiers, bool doubleClick) noexcept override;
    void mouseMove(int x, int y, unsigned modifiers) noexcept override;
    void mouseUp(int x, int y, unsigned modifiers) noexcept override;
    void wheel(int x, int y, int steps, unsigned modifiers) noexcept override;
    void key(Key key, unsigned modifiers) noexcept override;
    void text(std::string_view utf8) noexcept override;

    // What is under a point in buffer pixels.
    [[nodiscard]] Hit hitTest(int x, int y) const noexcept;
    // Where a control is in buffer pixels; empty when it is not shown. Rows are found by their
    // parameter (`rowRect`), everything else by control and item.
    [[nodiscard]] Rect controlRect(Control control, int item = 0) const noexcept;
    [[nodiscard]] Rect rowRect(std::size_t parameter, Control part) const noexcept;
    [[nodiscard]] Rect graphRect(int graph) const noexcept;
    // Where a control of the Library view is; empty when the view is not shown.
    [[nodiscard]] Rect libraryRect(LibraryView::Control part, int item = 0) const noexcept;

    // The parameters listed now (the block's rows or the search matches), in list order.
    [[nodiscard]] std::span<const std::uint32_t> rows() const noexcept { return list_; }
    [[nodiscard]] BlockKind blockKind() const noexcept { return kind_; }
    [[nodiscard]] int zone() const noexcept { return zone_; }
    void showBlock(BlockKind kind, int zone) noexcept;
    // Shows the Library view in the main area, when the host has a librarian.
    void showLibrary() noexcept;
    [[nodiscard]] bool libraryShown() const noexcept { return libraryShown_; }
    // The Library view; null when the host has no librarian.
    [[nodiscard]] const LibraryView* library() const noexcept { return library_.get(); }
    [[nodiscard]] bool typing() const noexcept { return editing_ != kNoParameter; }
    [[nodiscard]] bool typingName() const noexcept { return name_.focused(); }
    [[nodiscard]] bool popupOpen() const noexcept { return popup_.isOpen(); }
    [[nodiscard]] bool searchFocused() const noexcept { return searchFocused_; }
    // The focused row's parameter, or kNoParameter.
    [[nodiscard]] std::size_t focused() const noexcept { return focus_; }
    [[nodiscard]] int scrolled() const noexcept { return scroll_; }
    // Randomize's amount in percent, and whether Randomize and Init change the whole patch
    // (else the block or zone in view).
    [[nodiscard]] int randomAmount() const noexcept { return amount_; }
    [[nodiscard]] bool wholePatch() const noexcept { return wholePatch_; }
    // Heap the open editor holds: the pixels, the glyphs and the lists.
    [[nodiscard]] std::size_t memoryBytes() const noexcept;

private:
    static constexpr int kMaxVisibleRows = 64;
    static constexpr std::size_t kTextCapacity = 64;

    // Geometry, in the coordinates of the 100% scene.
    [[nodiscard]] int px(int logical) const noexcept { return scaled(logical, scale_); }
    [[nodiscard]] Rect toPixels(const Rect& logical) const noexcept {
        return editor::toPixels(logical, scale_);
    }
    [[nodiscard]] Painter paint() noexcept { return {canvas_, fonts_, scale_}; }
    [[nodiscard]] bool searching() const noexcept { return !search_.empty(); }
    [[nodiscard]] int rowsTop() const noexcept;
    [[nodiscard]] int visibleRows() const noexcept;
    [[nodiscard]] Rect rowArea(int slot) const noexcept;
    [[nodiscard]] Rect graphArea(int graph) const noexcept;
    [[nodiscard]] Rect headerControl(Control control, int item) const noexcept;
    [[nodiscard]] Rect scrollThumb() const noexcept;
    [[nodiscard]] Hit hitLogical(int x, int y) const noexcept;

    // State changes.
    void setScale(int percent);
    void rebuildList() noexcept;
    void scrollTo(int first) noexcept;
    void focusRow(std::size_t parameter) noexcept;
    void openPopup(std::size_t parameter, const Rect& anchor) noexcept;
    void closePopup() noexcept;
    void startTyping(std::size_t parameter) noexcept;
    void finishTyping(bool apply) noexcept;
    void finishName(bool apply) noexcept;
    void edit(std::size_t parameter, float normalized) noexcept; // one whole gesture
    void step(std::size_t parameter, int steps) noexcept;
    void resetToDefault(std::size_t parameter) noexcept;
    [[nodiscard]] float sliderValue(std::size_t parameter, int logicalX) const noexcept;
    void searchChanged() noexcept;
    void markRow(std::size_t parameter) noexcept;
    [[nodiscard]] float valueOf(std::size_t parameter) const noexcept;

    // Input by whatever has the keys.
    void searchKey(Key key) noexcept;
    void typingKey(Key key) noexcept;
    void listKey(Key key, unsigned modifiers) noexcept;
    // Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and Ctrl+F; false for any other key.
    bool shortcut(Key key, unsigned modifiers) noexcept;
    // A tool of the title bar pressed.
    void tool(Control control) noexcept;
    // What Randomize and Init change: the block in view, or null for the whole patch.
    [[nodiscard]] const device::LayoutBlock* toolScope() const noexcept;

    // Drawing.
    void drawAll() noexcept;
    void drawHeader() noexcept;
    void drawNav() noexcept;
    void drawMain() noexcept;
    void drawRow(int slot) noexcept;
    void drawTools() noexcept;
    void drawGraphAt(int graph) noexcept;
    void drawScrollbar() noexcept;
    void drawPopup() noexcept;
    [[nodiscard]] bool headerMoved() const noexcept;
    void remember(Rect& changed, const Rect& logical) const noexcept;

    EditorHost& host_;
    const device::Layout& layout_;
    Font font_;
    Fonts fonts_;
    Canvas canvas_;
    int scale_ = 100;

    // The header's parameters, named by the layout; kNoParameter where the effect has none.
    std::size_t patch_ = kNoParameter;
    std::size_t link_ = kNoParameter;
    std::size_t sendAll_ = kNoParameter;
    std::size_t receive_ = kNoParameter;
    std::size_t port_ = kNoParameter;
    Blocks blocks_;
    NameField name_;
    std::unique_ptr<LibraryView> library_; // null without a librarian
    WorkflowHost* workflow_;               // null without the tools over the edits
    int amount_ = 25;
    bool wholePatch_ = false;
    std::uint32_t toolsShown_ = 0; // the workflow's revision the title bar shows
    bool libraryShown_ = false;

    BlockKind kind_ = BlockKind::PatchCommon;
    BlockKind zoneKind_ = BlockKind::Oscillator; // what a click on a zone opens
    int zone_ = 1;
    TextField search_{kTextCapacity};
    bool searchFocused_ = false;
    std::vector<std::uint32_t> matches_;
    std::span<const std::uint32_t> list_;
    std::vector<Graph> graphs_;
    int scroll_ = 0;
    std::size_t focus_ = kNoParameter;

    std::size_t editing_ = kNoParameter; // the row whose value is being typed
    TextField typed_{kTextCapacity};     // its text, selected at first: the first key replaces it

    std::size_t dragging_ = kNoParameter;
    float dragSent_ = 0.0F;
    bool draggingScroll_ = false;
    int scrollGrab_ = 0;

    PopupList popup_;

    // What the screen shows, to compare with the host's values.
    std::array<float, kMaxVisibleRows> rowShown_{};
    std::array<std::size_t, kMaxVisibleRows> rowParameter_{};
    std::array<float, 5> headerShown_{};
    std::array<std::array<char, 64>, 2> headerText_{}; // receive progress, port status
    std::uint64_t rowDirty_ = 0;
    bool full_ = true;
    bool headerDirty_ = false;
    bool navDirty_ = false;
    bool mainDirty_ = false;
    bool popupDirty_ = false;
};

} // namespace halyard::editor
