#include "params/ParameterDevice.h"

namespace halyard::params {

ParameterDevice::~ParameterDevice() {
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
    for (const auto& parameter : parameters_) {
        if (parameter->name() == name) {
            return parameter.get();
        }
    }
    return nullptr;
}

void ParameterDevice::append(ParameterList&& list) {
    parameters_.reserve(parameters_.size() + list.size());
    for (auto& parameter : list) {
        parameters_.push_back(std::move(parameter));
    }
    list.clear();
}

} // namespace halyard::params
