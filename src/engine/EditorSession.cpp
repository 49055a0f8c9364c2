#include "engine/EditorSession.h"

#include "device/Indices.h"

#include <algorithm>
#include <cmath>

namespace halyard::engine {

std::size_t EditorSession::parameterCount() const noexcept {
    return engine_.parameterCount();
}

const params::ParameterValue& EditorSession::parameter(std::size_t index) const noexcept {
    return engine_.device().parameter(index);
}

float EditorSession::value(std::size_t index) const noexcept {
    return engine_.hostValue(index);
}

void EditorSession::beginEdit(std::size_t index) noexcept {
    if (engine_.isIndex(index)) {
        notifier_.beginEdit(index);
    }
}

void EditorSession::performEdit(std::size_t index, float normalized) noexcept {
    if (!engine_.isIndex(index) || std::isnan(normalized)) {
        return;
    }
    const float value = std::clamp(normalized, 0.0F, 1.0F);
    engine_.setHostValue(index, value);
    notifier_.valueChanged(index, value);
}

void EditorSession::performInteger(std::size_t index, std::uint32_t value) noexcept {
    if (!engine_.isIndex(index) || device::isControl(index)) {
        return;
    }
    engine_.setHostInteger(index, value);
    notifier_.valueChanged(index, engine_.hostValue(index));
}

void EditorSession::endEdit(std::size_t index) noexcept {
    if (engine_.isIndex(index)) {
        notifier_.endEdit(index);
    }
}

bool EditorSession::parseValue(std::size_t index, std::string_view text,
                               float& normalized) const noexcept {
    return engine_.parseValue(index, text, normalized);
}

} // namespace halyard::engine
