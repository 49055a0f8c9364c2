#pragma once

#include "device/DisplaySlot.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterDevice.h"
#include "params/ParameterValueBits.h"
#include "protocol/RolandFactory.h"
#include "unit/Hex.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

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

// The columns of a table row as a test expects to find them on a built parameter.
struct ExpectedRow {
    std::string_view name;
    std::uint32_t address;
    std::uint8_t size, bits;
    std::uint32_t min, max, def;
    device::DisplaySlot display;
    std::string_view label;
};

inline void expectRow(const device::RolandVSynthXT& device, const params::ParameterValueBits& p,
                      const ExpectedRow& row) {
    EXPECT_EQ(p.name(), row.name);
    EXPECT_EQ(p.address(), row.address);
    EXPECT_EQ(p.size(), row.size);
    EXPECT_EQ(p.bitsPerByte(), row.bits);
    EXPECT_EQ(p.minimum(), row.min);
    EXPECT_EQ(p.maximum(), row.max);
    EXPECT_EQ(p.intValue(), row.def);
    EXPECT_EQ(p.display(), device.display(row.display));
    EXPECT_EQ(p.label(), row.label);
}

} // namespace halyard::test
