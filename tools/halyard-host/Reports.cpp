/*
 * Prints a plug-in's identity and parameters to standard output, sends complaints to standard
 * error, and turns the targets of --set into parameter indexes. It works on plain records and a
 * name callback, so it needs no knowledge of the plug-in format behind them.
 */
#include "Reports.h"

#include <algorithm>
#include <cstdio>

namespace halyard::host {

// The colon is joined to the label before padding, so it stays next to the word and the values
// line up: "vendor:" is filled to 16 columns, then a space follows.
void printInfo(const Identity& identity) {
    for (const InfoLine& fact : identity.facts) {
        std::printf("%-16s %s\n", (fact.label + ":").c_str(), fact.value.c_str());
    }
    for (const InfoLine& capability : identity.capabilities) {
        std::printf("can do %-20s %s\n", (capability.label + ":").c_str(),
                    capability.value.c_str());
    }
}

void printParameters(const std::vector<ParameterRow>& rows) {
    std::printf("index\tname\tvalue\tlabel\tnormalized\n");
    for (const ParameterRow& row : rows) {
        std::printf("%d\t%s\t%s\t%s\t%.6g\n", static_cast<int>(row.index), row.name.c_str(),
                    row.display.c_str(), row.label.c_str(), static_cast<double>(row.normalized));
    }
}

std::optional<std::vector<ResolvedChange>>
resolve(std::int32_t count, const std::function<std::string(std::int32_t)>& nameOf,
        const std::vector<Change>& changes) {
    std::vector<std::string> names;
    std::vector<ResolvedChange> resolved;
    for (const Change& change : changes) {
        // A target made of digits is taken as an index, so a parameter named "12" can't be reached
        // by that name. "-1" holds a dash and is looked up as a name.
        const bool isIndex = std::all_of(change.target.begin(), change.target.end(),
                                         [](char c) { return c >= '0' && c <= '9'; });
        if (isIndex) {
            // A number too large for 32 bits gives no value and is reported as out of range too.
            const std::optional<std::int32_t> index = parseNumber<std::int32_t>(change.target);
            if (!index || *index >= count) {
                std::fprintf(stderr,
                             "halyard-host: parameter index %s is out of range (the module has "
                             "%d parameters)\n",
                             change.target.c_str(), static_cast<int>(count));
                return std::nullopt;
            }
            resolved.push_back({*index, change.value});
            continue;
        }
        // Names are fetched at the first target that needs them and kept for the rest, so
        // index-only changes never call nameOf.
        if (names.empty()) {
            for (std::int32_t i = 0; i < count; ++i) {
                names.push_back(nameOf(i));
            }
        }
        const auto found = std::find(names.begin(), names.end(), change.target);
        if (found == names.end()) {
            std::fprintf(stderr, "halyard-host: no parameter is named '%s'\n",
                         change.target.c_str());
            return std::nullopt;
        }
        // The search goes on behind the first match: an ambiguous name is refused rather than
        // given to the first parameter bearing it.
        if (std::find(found + 1, names.end(), change.target) != names.end()) {
            std::fprintf(stderr, "halyard-host: more than one parameter is named '%s'\n",
                         change.target.c_str());
            return std::nullopt;
        }
        resolved.push_back({static_cast<std::int32_t>(found - names.begin()), change.value});
    }
    return resolved;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "halyard-host: %s\n", message.c_str());
    return kExitFailure;
}

} // namespace halyard::host
