#pragma once

#include "params/ParameterDisplay.h"
#include "params/ValueNames.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace halyard::params {

// What the 32-bit and 64-bit integer displays share: a signed range, a step, the names that
// replace some of its values, and the one rule for reading a typed value back.
//
// A value name the display shows wins over reading the text as a number: the user typed what
// they saw. Where a name reads like a number the display also writes ("1" names a whole note
// among the note values, and 1 is a value of the same display), the typed "1" is the named
// value. Any other text is read as the display writes its numbers; a display that names every
// value reads no number at all.
template <typename Integer> class ParameterDisplayIntegral : public ParameterDisplay {
public:
    using Names = std::map<Integer, std::string>;

    bool readValue(std::string_view text, double& value, bool& named) const noexcept final;

    [[nodiscard]] Integer minimum() const noexcept { return minimum_; }
    [[nodiscard]] Integer maximum() const noexcept { return maximum_; }
    [[nodiscard]] Integer step() const noexcept { return step_; }
    [[nodiscard]] const ValueNames<Integer>& valueNames() const noexcept { return valueNames_; }

protected:
    ParameterDisplayIntegral(std::string_view displayName, std::string_view format, Integer minimum,
                             Integer maximum, Integer step, ValueNames<Integer> valueNames);

    // Reads `text`, exactly as typed (spaces around it included), as a number in the display's
    // own notation; false when it is none. Allocates nothing.
    virtual bool readNumber(std::string_view text, double& value) const noexcept = 0;

private:
    Integer minimum_;
    Integer maximum_;
    Integer step_;
    ValueNames<Integer> valueNames_;
};

extern template class ParameterDisplayIntegral<std::int32_t>;
extern template class ParameterDisplayIntegral<std::int64_t>;

} // namespace halyard::params
