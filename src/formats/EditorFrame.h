#pragma once

#include <memory>

namespace halyard::editor {
class EditorHost;
class EditorView;
} // namespace halyard::editor
namespace halyard::platform {
class EditorWindow;
}

namespace halyard::formats {

// Makes the view the editor window shows, working through `host`. Answers null when it cannot.
using EditorViewFactory = std::unique_ptr<editor::EditorView> (*)(editor::EditorHost& host);

// The editor window as every format holds it: the view, made when the host first asks for the
// size, and the window inside the host's parent window from open to close. A format translates
// its host's editor calls into these.
//
// Threads: every operation comes on the host's interface thread; once the window is open the
// view belongs to the editor thread (see platform::EditorWindow), which calls the host through
// the EditorHost the view was made with.
class EditorFrame {
public:
    // Without a factory there is no editor. `host` must outlive the frame.
    EditorFrame(editor::EditorHost& host, EditorViewFactory factory) noexcept;
    // Closes a window the host left open.
    ~EditorFrame();
    EditorFrame(const EditorFrame&) = delete;
    EditorFrame& operator=(const EditorFrame&) = delete;
    EditorFrame(EditorFrame&&) = delete;
    EditorFrame& operator=(EditorFrame&&) = delete;

    // [interface thread]
    [[nodiscard]] bool available() const noexcept { return factory_ != nullptr; }
    // [interface thread] Closes an open window first.
    void setFactory(EditorViewFactory factory) noexcept;
    // [interface thread] The size of the view in pixels; false when there is no editor. Makes
    // the view when there is none yet, since hosts ask before they open.
    bool size(int& width, int& height) noexcept;
    // [interface thread] Opens the window in the host's parent window; a window already open
    // closes first. False when no window opened.
    bool open(void* parent) noexcept;
    // [interface thread] The host's idle call: the window looks for changes at once.
    void idle() noexcept;
    // [interface thread] Closes the window, then drops the view: no view call happens after
    // this answers.
    void close() noexcept;
    [[nodiscard]] bool isOpen() const noexcept { return window_ != nullptr; }

private:
    bool makeView() noexcept;

    editor::EditorHost& host_;
    EditorViewFactory factory_;
    std::unique_ptr<editor::EditorView> view_;
    // Declared after the view, so that it closes (and stops calling the view) first.
    std::unique_ptr<platform::EditorWindow> window_;
};

} // namespace halyard::formats
