#include "plugin/EditorGlue.h"

#include "device/RolandVSynthXT.h"
#include "editor/EditorView.h"
#include "params/ParameterDevice.h"
#include "params/ParameterValue.h"
#include "platform/EditorWindow.h"
#include "vst/EffectBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halyard::plugin {

namespace {

std::int16_t toEdge(int pixels) noexcept {
    constexpr int kLargest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(pixels < 0 ? 0 : pixels > kLargest ? kLargest : pixels);
}

} // namespace

EditorGlue::EditorGlue(vst::AudioEffect& effect, const params::ParameterDevice& device,
                       EditorViewFactory factory) noexcept
    : effect_(effect), device_(device), factory_(factory) {}

EditorGlue::~EditorGlue() {
    close();
}

void EditorGlue::setFactory(EditorViewFactory factory) noexcept {
    close();
    factory_ = factory;
}

bool EditorGlue::makeView() noexcept {
    if (view_ != nullptr) {
        return true;
    }
    if (factory_ == nullptr) {
        return false;
    }
    try {
        view_ = factory_(*this);
    } catch (...) {
        view_ = nullptr;
    }
    return view_ != nullptr;
}

bool EditorGlue::getRect(vst::ERect** rect) noexcept {
    if (!makeView()) {
        return false;
    }
    // Once the window is open the view belongs to the editor thread; the window tells its size.
    if (window_ != nullptr) {
        rect_ = {0, 0, toEdge(window_->height()), toEdge(window_->width())};
    } else {
        rect_ = {0, 0, toEdge(view_->height()), toEdge(view_->width())};
    }
    *rect = &rect_;
    return true;
}

bool EditorGlue::open(void* parent) noexcept {
    window_.reset();
    if (!makeView()) {
        return false;
    }
    window_ = platform::openEditorWindow(parent, *view_);
    return window_ != nullptr;
}

void EditorGlue::idle() noexcept {
    if (window_ != nullptr) {
        window_->idle();
    }
}

void EditorGlue::close() noexcept {
    window_.reset();
    view_.reset();
}

std::size_t EditorGlue::parameterCount() const noexcept {
    return device_.parameterCount();
}

const params::ParameterValue& EditorGlue::parameter(std::size_t index) const noexcept {
    return device_.parameter(index);
}

float EditorGlue::value(std::size_t index) const noexcept {
    return isIndex(index) ? device_.parameter(index).getNormalized() : 0.0F;
}

const device::Layout& EditorGlue::layout() const noexcept {
    // The effect's device is the instrument's model; any other device has no layout to show.
    static const device::Layout kNoLayout;
    const auto* instrument = dynamic_cast<const device::RolandVSynthXT*>(&device_);
    return instrument != nullptr ? instrument->layout() : kNoLayout;
}

void EditorGlue::beginEdit(std::size_t index) noexcept {
    if (isIndex(index)) {
        notify(vst::audioMasterBeginEdit, index, 0.0F);
    }
}

void EditorGlue::performEdit(std::size_t index, float normalized) noexcept {
    if (!isIndex(index) || std::isnan(normalized)) {
        return;
    }
    const float value = std::clamp(normalized, 0.0F, 1.0F);
    // The value goes the way of any host change (the change test, the rate, the ring). The host
    // records the value the user asked for: the effect may hold a change back for the rate of
    // the link, and automation played back later must ask for the same value again.
    effect_.setParameter(static_cast<std::int32_t>(index), value);
    notify(vst::audioMasterAutomate, index, value);
}

void EditorGlue::endEdit(std::size_t index) noexcept {
    if (isIndex(index)) {
        notify(vst::audioMasterEndEdit, index, 0.0F);
    }
}

bool EditorGlue::isIndex(std::size_t index) const noexcept {
    return index < device_.parameterCount();
}

void EditorGlue::notify(std::int32_t opcode, std::size_t index, float value) noexcept {
    const vst::HostCallback host = effect_.hostCallback();
    if (host != nullptr) {
        host(effect_.effect(), opcode, static_cast<std::int32_t>(index), 0, nullptr, value);
    }
}

bool EditorGlue::parseValue(std::size_t index, std::string_view text,
                            float& normalized) const noexcept {
    return isIndex(index) && device_.parameter(index).parseText(text, normalized);
}

} // namespace halyard::plugin
