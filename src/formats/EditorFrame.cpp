/*
 * Creates the view on first need, shares it between the size query and the window, and tears both
 * down with the window first.
 */
#include "formats/EditorFrame.h"

#include "editor/EditorView.h"
#include "platform/EditorWindow.h"

namespace halyard::formats {

EditorFrame::EditorFrame(editor::EditorHost& host, EditorViewFactory factory) noexcept
    : host_(host), factory_(factory) {}

EditorFrame::~EditorFrame() {
    close();
}

void EditorFrame::setFactory(EditorViewFactory factory) noexcept {
    // The old factory's view must go too, or `makeView` would find it and not call the new
    // factory.
    close();
    factory_ = factory;
}

bool EditorFrame::makeView() noexcept {
    if (view_ != nullptr) {
        return true;
    }
    if (factory_ == nullptr) {
        return false;
    }
    // An exception leaving this noexcept function would end the program, so a throwing factory
    // counts as no view, and the next call tries again.
    try {
        view_ = factory_(host_);
    } catch (...) {
        view_ = nullptr;
    }
    return view_ != nullptr;
}

bool EditorFrame::size(int& width, int& height) noexcept {
    if (!makeView()) {
        return false;
    }
    // Once the window is open the view belongs to the editor thread; the window tells its size.
    if (window_ != nullptr) {
        width = window_->width();
        height = window_->height();
    } else {
        width = view_->width();
        height = view_->height();
    }
    return true;
}

bool EditorFrame::open(void* parent) noexcept {
    window_.reset();
    if (!makeView()) {
        return false;
    }
    // When this yields no window the view stays, ready for another attempt.
    window_ = platform::openEditorWindow(parent, *view_);
    return window_ != nullptr;
}

void EditorFrame::idle() noexcept {
    if (window_ != nullptr) {
        window_->idle();
    }
}

void EditorFrame::close() noexcept {
    window_.reset();
    view_.reset();
}

} // namespace halyard::formats
