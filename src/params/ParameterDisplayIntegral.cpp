/*
 * Turns typed text into a number for the integer displays: the names are tried first, and only
 * then the derived class's readNumber, which knows the notation. The result reports which way
 * matched.
 */
#include "params/ParameterDisplayIntegral.h"

#include "params/TextRead.h"

#include <utility>

namespace halyard::params {

template <typename Integer>
ParameterDisplayIntegral<Integer>::ParameterDisplayIntegral(std::string_view displayName,
                                                            std::string_view format,
                                                            Integer minimum, Integer maximum,
                                                            Integer step,
                                                            ValueNames<Integer> valueNames)
    : ParameterDisplay(displayName, format, Unchecked{}), minimum_(minimum), maximum_(maximum),
      step_(step), valueNames_(std::move(valueNames)) {}

template <typename Integer>
bool ParameterDisplayIntegral<Integer>::readValue(std::string_view text, double& value,
                                                  bool& named) const noexcept {
    // Callers use `named` to demand an exact match, where a plain number may settle on the nearest
    // value.
    if (const Integer* key = findKeyByName(valueNames_, trimmed(text))) {
        value = static_cast<double>(*key);
        named = true;
        return true;
    }
    if (namesEveryValue(valueNames_.size()) || !readNumber(text, value)) {
        return false;
    }
    named = false;
    return true;
}

// The header declares both instantiations extern, so their code comes from here; another Integer
// type needs a line in both places.
template class ParameterDisplayIntegral<std::int32_t>;
template class ParameterDisplayIntegral<std::int64_t>;

} // namespace halyard::params
