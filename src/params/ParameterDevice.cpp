/*
 * Owns the parameters in one list whose positions serve as indexes. Lookup by name is a linear
 * scan that stops at the first match.
 */
#include "params/ParameterDevice.h"

namespace halyard::params {

ParameterDevice::~ParameterDevice() {
    // Resetting one by one fixes the order of destruction, which the vector's own destructor
    // leaves unspecified.
    for (auto& parameter : parameters_) {
        parameter.reset(); // in list order
    }
    parameters_.clear();
}

bool ParameterDevice::setNormalizedAt(std::size_t index, float normalized) noexcept {
    parameters_[index]->setNormalized(normalized);
    return false;
}

ParameterValue* ParameterDevice::find(std::string_view name) const noexcept {
    const std::size_t index = indexOf(name);
    return index < parameters_.size() ? parameters_[index].get() : nullptr;
}

std::size_t ParameterDevice::indexOf(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i]->name() == name) {
            return i;
        }
    }
    return parameters_.size();
}

void ParameterDevice::append(ParameterList&& list) {
    for (auto& parameter : list) {
        parameters_.push_back(std::move(parameter));
    }
    // The moved-from pointers are null by now, so the caller gets back an empty list instead.
    list.clear();
}

} // namespace halyard::params
