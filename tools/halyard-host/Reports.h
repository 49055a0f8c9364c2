#pragma once

#include "Options.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halyard::host {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One fact of a plug-in's identity as printed, "vendor:          Marlpit Audio".
struct InfoLine {
    std::string label;
    std::string value;
};

// What --info prints: the identity, then the capabilities the host asked about. Each format
// fills it from its own records.
struct Identity {
    std::vector<InfoLine> facts;
    std::vector<InfoLine> capabilities; // label: the capability; value: the answer
};

// One line of --list.
struct ParameterRow {
    std::int32_t index;
    std::string name;
    std::string display;
    std::string label;
    float normalized;
};

struct ResolvedChange {
    std::int32_t index;
    float value;
};

void printInfo(const Identity& identity);
void printParameters(const std::vector<ParameterRow>& rows);

// Finds every target before anything is changed, so a mistake in the last --set changes nothing:
// an index below `count`, or the one parameter whose `nameOf` is the target. Says what is wrong
// and answers nothing otherwise.
std::optional<std::vector<ResolvedChange>>
resolve(std::int32_t count, const std::function<std::string(std::int32_t)>& nameOf,
        const std::vector<Change>& changes);

// Prints "halyard-host: MESSAGE" and answers kExitFailure.
int fail(const std::string& message);

} // namespace halyard::host
