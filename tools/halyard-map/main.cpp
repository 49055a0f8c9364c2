// Prints parameters as the instrument sees them: one describe() line each, with the DT1 message
// of its current value.
#include "params/ParameterDisplayFloat.h"
#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueBits.h"
#include "protocol/RolandFactory.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace {

using namespace halyard;

void printMessage(const params::ParameterValue& parameter, const protocol::RolandFactory& factory) {
    protocol::OutgoingMessage message;
    protocol::makeSysEx(parameter, factory, 0, message);
    std::printf("%s\n   ", parameter.describe().c_str());
    for (const std::uint8_t byte : message.bytes()) {
        std::printf(" %02X", byte);
    }
    std::printf("\n");
}

} // namespace

int main() {
    try {
        const params::ParameterDisplayFloat cents("Display100n0_100p0", -100.0F, 100.0F, 0.0F, {});
        const params::ParameterDisplayInteger semitones("Display24n_24p", "%+d", -24, 24, 0, {});
        const params::ParameterDisplayInteger offOn("DisplayOffOn", "%d", 0, 1, 0,
                                                    {{0, "Off"}, {1, "On"}});
        const protocol::RolandFactory factory;
        using params::kStatusSysEx;
        std::vector<std::unique_ptr<params::ParameterValueBits>> samples;
        samples.push_back(std::make_unique<params::ParameterValueBits>(
            kStatusSysEx, 0x02000000, 4, "SysCom: Master Tune", "cents", 0, &cents, 4, 1024, 24,
            2024));
        samples.push_back(std::make_unique<params::ParameterValueBits>(
            kStatusSysEx, 0x02000004, 1, "SysCom: Master Key Shift", "", 0, &semitones, 7, 64, 40,
            88));
        samples.push_back(std::make_unique<params::ParameterValueBits>(
            kStatusSysEx, 0x02000037, 1, "SysCom: EQ Switch", "", 0, &offOn, 1, 1, 0, 1));
        for (const auto& parameter : samples) {
            printMessage(*parameter, factory);
        }
        samples[0]->setNormalized(1.0F);
        std::printf("after Master Tune is set to 1.0:\n");
        printMessage(*samples[0], factory);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "halyard-map: %s\n", error.what());
        return 1;
    }
}
