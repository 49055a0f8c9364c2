#pragma once

#include "vst3/Interfaces.h"
#include "vst3/RefCount.h"

#include <cstdint>

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

class Halyard;

// The editor as a host holds it. Creating a view opens nothing (hosts make views only to ask
// what they support); `attached` opens the editor window in the host's window and `removed`
// closes it. The view holds a reference to its plug-in, which therefore outlives it.
//
// On Linux the host's run loop (asked of the frame, else of the host's context) runs a timer on
// the interface thread while the view is attached: it hands the editor's gestures to the host
// and tells the host when the editor changed its size. Without a run loop the host could never
// hear of an edit, so the view does not attach and the host keeps its own view of the
// parameters. Every handler is unregistered before `removed` answers.
//
// [interface thread] every call but the reference count.
class View final : public abi::IPlugView, public abi::ITimerHandler {
public:
    explicit View(Halyard& plugin) noexcept;

    View(const View&) = delete;
    View& operator=(const View&) = delete;
    View(View&&) = delete;
    View& operator=(View&&) = delete;

    // [any thread]
    abi::tresult HALYARD_VST3CALL queryInterface(const abi::TUID* iid,
                                                 void** out) noexcept override;
    std::uint32_t HALYARD_VST3CALL addRef() noexcept override;
    std::uint32_t HALYARD_VST3CALL release() noexcept override;

    abi::tresult HALYARD_VST3CALL isPlatformTypeSupported(abi::FIDString type) noexcept override;
    abi::tresult HALYARD_VST3CALL attached(void* parent, abi::FIDString type) noexcept override;
    abi::tresult HALYARD_VST3CALL removed() noexcept override;
    abi::tresult HALYARD_VST3CALL onWheel(float distance) noexcept override;
    abi::tresult HALYARD_VST3CALL onKeyDown(abi::char16 key, std::int16_t keyCode,
                                            std::int16_t modifiers) noexcept override;
    abi::tresult HALYARD_VST3CALL onKeyUp(abi::char16 key, std::int16_t keyCode,
                                          std::int16_t modifiers) noexcept override;
    abi::tresult HALYARD_VST3CALL getSize(abi::ViewRect* size) noexcept override;
    abi::tresult HALYARD_VST3CALL onSize(abi::ViewRect* newSize) noexcept override;
    abi::tresult HALYARD_VST3CALL onFocus(abi::TBool state) noexcept override;
    abi::tresult HALYARD_VST3CALL setFrame(abi::IPlugFrame* frame) noexcept override;
    abi::tresult HALYARD_VST3CALL canResize() noexcept override;
    abi::tresult HALYARD_VST3CALL checkSizeConstraint(abi::ViewRect* rect) noexcept override;

    // The run loop's timer.
    void HALYARD_VST3CALL onTimer() noexcept override;

private:
    ~View();

    // The host's run loop, with one reference, or null. Linux only.
    abi::IRunLoop* findRunLoop() const noexcept;
    void dropRunLoop() noexcept;

    abi::RefCount refs_;
    Halyard& plugin_;
    abi::IPlugFrame* frame_ = nullptr;
    abi::IRunLoop* runLoop_ = nullptr;
    bool attached_ = false;
    // The size the host last heard of.
    int width_ = 0;
    int height_ = 0;
};

} // namespace halyard::formats::vst3
