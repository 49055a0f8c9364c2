// The edit controller's side of the plug-in: parameter descriptions, texts, conversions and the
// parameter groups.
#include "formats/vst3/Halyard.h"

#include "vst3/Utf16.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

namespace halyard::formats::vst3 {

namespace {

// Room for any value text of the parameters, and for a typed value.
constexpr std::size_t kTextBytes = 128;
constexpr std::size_t kTypedUnits = 256;

float unitValue(abi::ParamValue value) noexcept {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

} // namespace

std::int32_t HALYARD_VST3CALL Halyard::getParameterCount() noexcept {
    return static_cast<std::int32_t>(engine_.parameterCount());
}

abi::tresult HALYARD_VST3CALL Halyard::getParameterInfo(std::int32_t index,
                                                        abi::ParameterInfo* info) noexcept {
    if (index < 0 || !engine_.isIndex(static_cast<std::size_t>(index)) || info == nullptr) {
        return abi::kInvalidArgument;
    }
    const auto at = static_cast<std::size_t>(index);
    const params::ParameterValueBits& bits = engine_.device().bits(at);
    *info = {};
    info->id = static_cast<abi::ParamID>(at);
    abi::utf16FromUtf8(info->title, bits.name());
    abi::utf16FromUtf8(info->units, bits.label());
    // Every value is one of the integers from the minimum to the maximum: one step each.
    const std::uint32_t steps = bits.maximum() - bits.minimum();
    info->stepCount = steps <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
                          ? static_cast<std::int32_t>(steps)
                          : 0;
    info->defaultNormalizedValue = bits.normalizedOf(bits.defaultValue());
    info->unitId = units_.unitOf(at);
    // The port in use is a state to show, not a value to set.
    info->flags =
        at == engine_.device().layout().controls().midiPort ? abi::kIsReadOnly : abi::kCanAutomate;
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::getParamStringByValue(abi::ParamID id,
                                                             abi::ParamValue normalized,
                                                             abi::String128 text) noexcept {
    if (!isParameter(id) || text == nullptr) {
        return abi::kInvalidArgument;
    }
    const params::ParameterValue& parameter = engine_.device().parameter(id);
    const float value = unitValue(normalized);
    std::array<char, kTextBytes> utf8{};
    // The current value shows what the parameter shows now, a state such as a fetch's progress
    // included; any other value shows its own text.
    if (parameter.getNormalized() == value) {
        parameter.getDisplay(utf8.size(), utf8.data());
    } else {
        parameter.formatNormalized(utf8.size(), utf8.data(), value);
    }
    abi::utf16FromUtf8({text, abi::kString128Units}, utf8.data());
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::getParamValueByString(abi::ParamID id,
                                                             const abi::char16* text,
                                                             abi::ParamValue* normalized) noexcept {
    if (!isParameter(id) || text == nullptr || normalized == nullptr) {
        return abi::kInvalidArgument;
    }
    // Read up to the text's zero; a text too long for the buffer is no value of any parameter.
    std::array<char, kTypedUnits> utf8{};
    if (abi::utf8FromUtf16(utf8, {text, kTypedUnits}) < 0) {
        return abi::kResultFalse;
    }
    float value = 0.0F;
    if (!engine_.parseValue(id, utf8.data(), value)) {
        return abi::kResultFalse;
    }
    *normalized = value;
    return abi::kResultOk;
}

abi::ParamValue HALYARD_VST3CALL
Halyard::normalizedParamToPlain(abi::ParamID id, abi::ParamValue normalized) noexcept {
    if (!isParameter(id)) {
        return normalized;
    }
    // The integer the instrument gets for the value.
    return engine_.device().bits(id).toInteger(unitValue(normalized));
}

abi::ParamValue HALYARD_VST3CALL Halyard::plainParamToNormalized(abi::ParamID id,
                                                                 abi::ParamValue plain) noexcept {
    if (!isParameter(id) || std::isnan(plain)) {
        return 0.0;
    }
    const params::ParameterValueBits& bits = engine_.device().bits(id);
    const auto minimum = static_cast<double>(bits.minimum());
    const auto maximum = static_cast<double>(bits.maximum());
    if (maximum <= minimum) {
        return 0.0;
    }
    return (std::clamp(plain, minimum, maximum) - minimum) / (maximum - minimum);
}

abi::ParamValue HALYARD_VST3CALL Halyard::getParamNormalized(abi::ParamID id) noexcept {
    return isParameter(id) ? engine_.hostValue(id) : 0.0;
}

abi::tresult HALYARD_VST3CALL Halyard::setParamNormalized(abi::ParamID id,
                                                          abi::ParamValue value) noexcept {
    // The host's view only: the same change reaches the engine with the block (see the class).
    if (!isParameter(id) || !(value >= 0.0 && value <= 1.0)) {
        return abi::kInvalidArgument;
    }
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL
Halyard::setComponentHandler(abi::IComponentHandler* handler) noexcept {
    if (handler == handler_) {
        return abi::kResultOk;
    }
    // What the editor did before goes to the handler that was there when it did.
    deliverGestures();
    if (handler != nullptr) {
        handler->addRef();
    }
    if (handler_ != nullptr) {
        handler_->release();
    }
    handler_ = handler;
    return abi::kResultOk;
}

// ---- Units

std::int32_t HALYARD_VST3CALL Halyard::getUnitCount() noexcept {
    return static_cast<std::int32_t>(units_.units().size());
}

abi::tresult HALYARD_VST3CALL Halyard::getUnitInfo(std::int32_t index,
                                                   abi::UnitInfo* info) noexcept {
    const std::span<const Unit> units = units_.units();
    if (index < 0 || static_cast<std::size_t>(index) >= units.size() || info == nullptr) {
        return abi::kInvalidArgument;
    }
    const Unit& unit = units[static_cast<std::size_t>(index)];
    *info = {};
    info->id = unit.id;
    info->parentUnitId = unit.parent;
    abi::utf16FromUtf8(info->name, unit.name.data());
    info->programListId = abi::kNoProgramList;
    return abi::kResultOk;
}

// No program lists: the instrument's patches are chosen with "Patch Select".
std::int32_t HALYARD_VST3CALL Halyard::getProgramListCount() noexcept {
    return 0;
}

abi::tresult HALYARD_VST3CALL Halyard::getProgramListInfo(std::int32_t /*index*/,
                                                          abi::ProgramListInfo* /*info*/) noexcept {
    return abi::kInvalidArgument;
}

abi::tresult HALYARD_VST3CALL Halyard::getProgramName(abi::ProgramListID /*list*/,
                                                      std::int32_t /*program*/,
                                                      abi::String128 /*name*/) noexcept {
    return abi::kInvalidArgument;
}

abi::tresult HALYARD_VST3CALL Halyard::getProgramInfo(abi::ProgramListID /*list*/,
                                                      std::int32_t /*program*/,
                                                      abi::FIDString /*attribute*/,
                                                      abi::String128 /*value*/) noexcept {
    return abi::kInvalidArgument;
}

abi::tresult HALYARD_VST3CALL Halyard::hasProgramPitchNames(abi::ProgramListID /*list*/,
                                                            std::int32_t /*program*/) noexcept {
    return abi::kResultFalse;
}

abi::tresult HALYARD_VST3CALL Halyard::getProgramPitchName(abi::ProgramListID /*list*/,
                                                           std::int32_t /*program*/,
                                                           std::int16_t /*pitch*/,
                                                           abi::String128 /*name*/) noexcept {
    return abi::kInvalidArgument;
}

abi::UnitID HALYARD_VST3CALL Halyard::getSelectedUnit() noexcept {
    return abi::kRootUnit;
}

abi::tresult HALYARD_VST3CALL Halyard::selectUnit(abi::UnitID /*id*/) noexcept {
    // The host's selection in its own tree changes nothing here.
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Halyard::getUnitByBus(abi::MediaType /*type*/,
                                                    abi::BusDirection /*direction*/,
                                                    std::int32_t /*busIndex*/,
                                                    std::int32_t /*channel*/,
                                                    abi::UnitID* /*unit*/) noexcept {
    return abi::kResultFalse;
}

abi::tresult HALYARD_VST3CALL Halyard::setUnitProgramData(std::int32_t /*listOrUnit*/,
                                                          std::int32_t /*program*/,
                                                          abi::IBStream* /*data*/) noexcept {
    return abi::kNotImplemented;
}

} // namespace halyard::formats::vst3
