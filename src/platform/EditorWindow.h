#pragma once

#include <memory>

namespace halyard::editor {
class EditorView;
}

namespace halyard::platform {

// A window inside the host's window that copies an editor view's pixels to the screen and
// hands it the mouse and the keyboard. The window owns no drawing and no state of the editor.
//
// Threads: the window calls the view only from the editor thread. On Linux that is a thread of
// the window's own, which waits on the window's X connection and asks the view for changes
// about every 30 ms, so the editor draws and takes clicks also in hosts that never call
// effEditIdle. On Windows it is the thread that opened the window, whose messages the host
// pumps; a timer asks the view for changes.
class EditorWindow {
public:
    EditorWindow() = default;
    // Closing: stops the editor thread (no call of the view happens after it), then frees the
    // window and its connection. Safe also when the host destroyed the parent window first.
    virtual ~EditorWindow() = default;
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;
    EditorWindow(EditorWindow&&) = delete;
    EditorWindow& operator=(EditorWindow&&) = delete;

    // [interface thread] The host's idle call. The window keeps itself up to date, so this
    // only asks it to look for changes at once.
    virtual void idle() noexcept = 0;
    // [any thread] False once the host destroyed the parent window: the window then draws
    // nothing and waits to be closed.
    [[nodiscard]] virtual bool parentAlive() const noexcept = 0;
    // [any thread] The size the window shows, which follows the view's: a host asks for it while
    // the view belongs to the editor thread.
    [[nodiscard]] virtual int width() const noexcept = 0;
    [[nodiscard]] virtual int height() const noexcept = 0;
};

// Opens a window inside `parent` (an X11 Window id on Linux, an HWND on Windows) showing `view`,
// which must outlive the window. Answers null when no window could be opened (no display, a
// parent that does not exist, no memory); nothing is left behind then.
// [interface thread]
std::unique_ptr<EditorWindow> openEditorWindow(void* parent, editor::EditorView& view) noexcept;

} // namespace halyard::platform
