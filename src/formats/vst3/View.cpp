/*
 * Puts the plug-in's editor into a window the host provides and keeps the host's frame at the
 * editor's size. The host attaches the view, which opens the editor, and removes it again, which
 * closes it; the destructor does the latter if the host has not. While attached, a timer tick
 * passes the editor's gestures on and reports a changed size to the frame. On Linux that timer
 * comes from the host's run loop, and attaching fails without one. The view holds counted
 * references to the plug-in, the frame and the run loop.
 */
#include "formats/vst3/View.h"

#include "formats/vst3/Halyard.h"
#include "vst3/InterfaceTable.h"

#include <cstring>

namespace halyard::formats::vst3 {

namespace {

// The window type this build's editor opens in.
constexpr const char* kWindowType =
    abi::kTargetPlatform == abi::Platform::Windows ? abi::kWindowTypeHwnd : abi::kWindowTypeX11;
// Elsewhere `runLoop_` is never set by attaching, and dropRunLoop does nothing.
constexpr bool kNeedsRunLoop = abi::kTargetPlatform == abi::Platform::Linux;
// How often the run loop hands the editor's gestures to the host: within a frame of a display.
constexpr std::uint64_t kTimerMilliseconds = 16;

bool isOurWindowType(abi::FIDString type) noexcept {
    return type != nullptr && std::strcmp(type, kWindowType) == 0;
}

// `object`'s interface I with one reference, or null.
template <class I> I* ask(abi::FUnknown* object) noexcept {
    // Null is accepted, so callers can pass a frame or host context that was never set.
    if (object == nullptr) {
        return nullptr;
    }
    void* found = nullptr;
    if (object->queryInterface(&I::kIid, &found) != abi::kResultOk) {
        return nullptr;
    }
    return static_cast<I*>(found);
}

} // namespace

// The reference keeps the plug-in alive as long as the view, even if the host lets go of the
// plug-in first.
View::View(Halyard& plugin) noexcept : plugin_(plugin) {
    plugin_.addRef();
}

// The plug-in is released last, because removed() still calls into it.
View::~View() {
    if (attached_) {
        removed();
    }
    if (frame_ != nullptr) {
        frame_->release();
    }
    plugin_.release();
}

abi::tresult HALYARD_VST3CALL View::queryInterface(const abi::TUID* iid, void** out) noexcept {
    // The base interface is reached through IPlugView, so a query for it gives the same pointer
    // each time.
    const abi::InterfaceEntry entries[] = {
        abi::entryVia<abi::FUnknown, abi::IPlugView>(this),
        abi::entryFor<abi::IPlugView>(this),
        abi::entryFor<abi::ITimerHandler>(this),
    };
    return abi::answerInterface(entries, iid, out);
}

std::uint32_t HALYARD_VST3CALL View::addRef() noexcept {
    return refs_.add();
}

std::uint32_t HALYARD_VST3CALL View::release() noexcept {
    // The count is kept in a local, since no member may be touched after the delete.
    const std::uint32_t count = refs_.drop();
    if (count == 0) {
        delete this;
    }
    return count;
}

abi::tresult HALYARD_VST3CALL View::isPlatformTypeSupported(abi::FIDString type) noexcept {
    return isOurWindowType(type) ? abi::kResultOk : abi::kResultFalse;
}

// Tries the frame first and then the host's context. The caller owns the reference it gets, and
// dropRunLoop gives it back.
abi::IRunLoop* View::findRunLoop() const noexcept {
    if (abi::IRunLoop* loop = ask<abi::IRunLoop>(frame_)) {
        return loop;
    }
    return ask<abi::IRunLoop>(plugin_.hostContext());
}

void View::dropRunLoop() noexcept {
    if (runLoop_ != nullptr) {
        // The timer is unregistered while the reference still holds the loop, so no tick can reach
        // a view that is gone.
        runLoop_->unregisterTimer(this);
        runLoop_->release();
        runLoop_ = nullptr;
    }
}

abi::tresult HALYARD_VST3CALL View::attached(void* parent, abi::FIDString type) noexcept {
    if (parent == nullptr || !isOurWindowType(type)) {
        return abi::kInvalidArgument;
    }
    if (attached_) {
        return abi::kResultFalse;
    }
    if constexpr (kNeedsRunLoop) {
        runLoop_ = findRunLoop();
        if (runLoop_ == nullptr) {
            return abi::kResultFalse;
        }
        // The timer was not registered, so only the reference is given back here; dropRunLoop
        // would also unregister.
        if (runLoop_->registerTimer(this, kTimerMilliseconds) != abi::kResultOk) {
            runLoop_->release();
            runLoop_ = nullptr;
            return abi::kResultFalse;
        }
    }
    // Opening comes after the timer, so a failure has to undo the registration. The view then
    // stays unattached and the host may try again.
    if (!plugin_.openEditor(this, parent)) {
        dropRunLoop();
        return abi::kResultFalse;
    }
    attached_ = true;
    // Records the opening size, so the first tick finds no difference and does not ask the frame
    // to resize.
    plugin_.editorSize(width_, height_);
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL View::removed() noexcept {
    if (!attached_) {
        return abi::kResultFalse;
    }
    // Ticks stop before the editor closes.
    dropRunLoop();
    plugin_.closeEditor(this);
    attached_ = false;
    return abi::kResultOk;
}

// The editor window takes the mouse and the keyboard itself.
abi::tresult HALYARD_VST3CALL View::onWheel(float /*distance*/) noexcept {
    return abi::kResultFalse;
}

abi::tresult HALYARD_VST3CALL View::onKeyDown(abi::char16 /*key*/, std::int16_t /*keyCode*/,
                                              std::int16_t /*modifiers*/) noexcept {
    return abi::kResultFalse;
}

abi::tresult HALYARD_VST3CALL View::onKeyUp(abi::char16 /*key*/, std::int16_t /*keyCode*/,
                                            std::int16_t /*modifiers*/) noexcept {
    return abi::kResultFalse;
}

abi::tresult HALYARD_VST3CALL View::onFocus(abi::TBool /*state*/) noexcept {
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL View::getSize(abi::ViewRect* size) noexcept {
    int width = 0;
    int height = 0;
    // The size comes from the editor and not from `width_` and `height_`, which hold what the host
    // was last told or last set.
    if (size == nullptr || !plugin_.editorSize(width, height)) {
        return abi::kInvalidArgument;
    }
    *size = {0, 0, width, height};
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL View::onSize(abi::ViewRect* newSize) noexcept {
    if (newSize == nullptr) {
        return abi::kInvalidArgument;
    }
    // The editor sizes its window itself, from the scale the user picks in it; the host's frame
    // follows (see onTimer).
    width_ = newSize->right - newSize->left;
    height_ = newSize->bottom - newSize->top;
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL View::setFrame(abi::IPlugFrame* frame) noexcept {
    // The new frame is referenced before the old one is released: if both are the same object,
    // releasing first could destroy it. Null just clears the frame.
    if (frame != nullptr) {
        frame->addRef();
    }
    if (frame_ != nullptr) {
        frame_->release();
    }
    frame_ = frame;
    return abi::kResultOk;
}

// The user picks the editor's size inside it; the host's frame follows, never leads.
abi::tresult HALYARD_VST3CALL View::canResize() noexcept {
    return abi::kResultFalse;
}

// Whatever size the host proposes is overwritten with the editor's current one.
abi::tresult HALYARD_VST3CALL View::checkSizeConstraint(abi::ViewRect* rect) noexcept {
    return getSize(rect);
}

void HALYARD_VST3CALL View::onTimer() noexcept {
    plugin_.deliverGestures();
    int width = 0;
    int height = 0;
    // If the editor grows from 800 x 600 to 1000 x 750, one tick asks for the new size and the
    // next finds it equal. A refusal is therefore not repeated on every tick; another request
    // needs a new difference, from the editor or from onSize.
    if (attached_ && frame_ != nullptr && plugin_.editorSize(width, height) &&
        (width != width_ || height != height_)) {
        // Remembered first: a host may call onSize from within resizeView, or refuse.
        width_ = width;
        height_ = height;
        abi::ViewRect size{0, 0, width, height};
        frame_->resizeView(this, &size);
    }
}

} // namespace halyard::formats::vst3
