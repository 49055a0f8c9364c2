#pragma once

#include "params/Text.h"
#include "params/ValueNames.h"

#include <string>

namespace halyard::params {

// Appends the value-name list of a describe line as one quoted comma-separated-values field, in
// which every name sits inside doubled quotes: "0:""Off"" 1:""On""". Nothing when there are no
// names. `keyFormat` formats one key ("%d", "%g", "%lld").
template <typename Key, typename Printed>
void appendValueNames(std::string& line, const ValueNames<Key>& names, const char* keyFormat) {
    if (names.empty()) {
        return;
    }
    line += '"';
    bool first = true;
    for (const auto& [key, name] : names) {
        if (!first) {
            line += ' ';
        }
        first = false;
        char printed[48];
        formatText(sizeof printed, printed, keyFormat, static_cast<Printed>(key));
        line += printed;
        line += ":\"\"";
        line += name;
        line += "\"\"";
    }
    line += '"';
}

} // namespace halyard::params
