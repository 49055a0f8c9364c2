#pragma once

#include "params/ParameterValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace halyard::params {

using ParameterList = std::vector<std::unique_ptr<ParameterValue>>;

// An instrument as one ordered list of parameters: the list position is the host's parameter
// index. The list is filled once, while the device is built, and never changes shape afterwards.
class ParameterDevice {
public:
    explicit ParameterDevice(std::int64_t minSendInterval) noexcept
        : minSendInterval_(minSendInterval) {}
    virtual ~ParameterDevice();

    ParameterDevice(const ParameterDevice&) = delete;
    ParameterDevice& operator=(const ParameterDevice&) = delete;
    ParameterDevice(ParameterDevice&&) = delete;
    ParameterDevice& operator=(ParameterDevice&&) = delete;

    // Stores a value; the answer tells the caller whether a message is to be sent. The base
    // device sends nothing for it. `index` must lie inside the list.
    virtual bool setNormalizedAt(std::size_t index, float normalized) noexcept;

    [[nodiscard]] const ParameterList& parameters() const noexcept { return parameters_; }
    [[nodiscard]] std::size_t parameterCount() const noexcept { return parameters_.size(); }
    [[nodiscard]] ParameterValue& parameter(std::size_t index) const noexcept {
        return *parameters_[index];
    }
    // The parameter with exactly this full name, or null.
    [[nodiscard]] ParameterValue* find(std::string_view name) const noexcept;
    // The list position of the parameter with exactly this full name, or the parameter count.
    [[nodiscard]] std::size_t indexOf(std::string_view name) const noexcept;

    [[nodiscard]] std::int64_t minSendInterval() const noexcept { return minSendInterval_; }

protected:
    void append(ParameterList&& list);
    void reserve(std::size_t count) { parameters_.reserve(count); }
    void setMinSendInterval(std::int64_t ticks) noexcept { minSendInterval_ = ticks; }

private:
    ParameterList parameters_;
    std::int64_t minSendInterval_;
};

} // namespace halyard::params
