#pragma once

#include "params/Text.h"
#include "params/ValueNames.h"

#include <cstddef>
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
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        char printed[48];
        formatText(sizeof printed, printed, keyFormat, static_cast<Printed>(names.keyAt(i)));
        line += printed;
        line += ":\"\"";
        line += names.nameAt(i);
        line += "\"\"";
    }
    line += '"';
}

} // namespace halyard::params
