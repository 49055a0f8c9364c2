#pragma once

#include "params/ParameterDevice.h"
#include "params/ParameterValueBits.h"
#include "protocol/RolandFactory.h"
#include "unit/Hex.h"

#include <cstdint>
#include <string>

namespace halyard::test {

// Reading the rows a block builder answers: every parameter the device builds is a
// ParameterValueBits.
inline const params::ParameterValueBits& bitsAt(const params::ParameterList& list,
                                                std::size_t row) {
    return static_cast<const params::ParameterValueBits&>(*list.at(row));
}

inline params::ParameterValueBits& mutableBitsAt(params::ParameterList& list, std::size_t row) {
    return static_cast<params::ParameterValueBits&>(*list.at(row));
}

// The DT1 message of the parameter's current value at its address + `offset`, as hex text.
inline std::string messageAt(const params::ParameterValue& parameter, std::uint32_t offset) {
    const protocol::RolandFactory factory;
    protocol::OutgoingMessage message;
    protocol::makeSysEx(parameter, factory, offset, message);
    return hex(message.bytes());
}

// The text the host shows for the parameter's current value.
inline std::string shownText(const params::ParameterValue& parameter) {
    char text[64];
    parameter.getDisplay(sizeof text, text);
    return text;
}

} // namespace halyard::test
