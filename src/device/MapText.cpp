/*
 * Writes the device's parameters and displays as text lines in list order, each led by its index
 * or slot, so that a moved entry changes the text as well as a renamed one.
 */
#include "device/MapText.h"

#include "params/Text.h"

namespace halyard::device {

std::vector<std::string> parameterLines(const RolandVSynthXT& device) {
    std::vector<std::string> lines;
    lines.reserve(device.parameterCount());
    for (std::size_t i = 0; i < device.parameterCount(); ++i) {
        const params::ParameterValue& parameter = device.parameter(i);
        char number[16];
        params::formatText(sizeof number, number, "%zu,", i);
        char kind[16];
        // Two digits at least, so a status of 5 reads 0x05.
        params::formatText(sizeof kind, kind, ",0x%02x,0x%02x", parameter.status(), parameter.flags());
        lines.push_back(number + parameter.describe() + kind);
    }
    return lines;
}

std::vector<std::string> displayLines(const RolandVSynthXT& device) {
    std::vector<std::string> lines;
    for (std::size_t slot = 0; slot < device.displays().size(); ++slot) {
        char number[16];
        params::formatText(sizeof number, number, "%zu,", slot);
        const auto& display = device.displays()[slot];
        // An empty slot still gets its line, which keeps line n equal to slot n.
        lines.push_back(number + (display ? display->describe() : std::string("(none)")));
    }
    return lines;
}

} // namespace halyard::device
