#pragma once

#include <cstdint>
#include <string_view>

namespace halyard::params {
class ParameterValue;
class ParameterValueBits;
} // namespace halyard::params

namespace halyard::editor {

// The integer steps of a parameter as the editor handles them: every parameter of the device is a
// ParameterValueBits; anything else has no steps (null).
[[nodiscard]] const params::ParameterValueBits* bitsOf(const params::ParameterValue& p) noexcept;

// The normalized value of integer `n` of the parameter's range (clamped to the range): exactly
// the value whose toInteger answers n.
[[nodiscard]] float normalizedOf(const params::ParameterValueBits& p, std::int64_t n) noexcept;

// The value `steps` integers away from `normalized`, kept inside the range.
[[nodiscard]] float stepped(const params::ParameterValueBits& p, float normalized,
                            int steps) noexcept;

// True when every value of the range has a name of its own (Off/On, waveforms, patches): such a
// parameter is picked from a list instead of a slider.
[[nodiscard]] bool isNamedList(const params::ParameterValue& p) noexcept;

// The number the display shows for a value (-63..63 for a bipolar depth), or the parameter's
// integer when the display is not an integer display.
[[nodiscard]] std::int32_t displayedInteger(const params::ParameterValue& p,
                                            float normalized) noexcept;

// The value whose display text is `text` (ignoring case and surrounding spaces); failing that,
// when `text` is a number, the value whose displayed number is closest to it. False when
// nothing matches: the caller then changes nothing.
[[nodiscard]] bool parseDisplayText(const params::ParameterValue& p, std::string_view text,
                                    float& normalized) noexcept;

} // namespace halyard::editor
