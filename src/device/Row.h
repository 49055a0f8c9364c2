#pragma once

#include "device/Address.h"
#include "device/DisplaySlot.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace halyard::device {

// One row of a parameter table, its columns in the table's order. No column has a default
// value: a row that drops a column does not compile under -Wextra -Werror. `text` may hold
// placeholders ("%d", "%s") that the block's loop fills; `offset` is the address, or the offset
// from the block's or the zone's base.
struct Row {
    std::string_view text;
    std::uint32_t offset;
    std::uint8_t size, bits;
    std::uint32_t min, max, def;
    DisplaySlot display;
    std::string_view label;
};

// What every table promises, checked at compile time by the tables themselves.
constexpr bool rowValid(const Row& row) {
    return row.min < row.max && row.def >= row.min && row.def <= row.max && lanesValid(row.offset) && row.size >= 1 &&
           row.bits >= 1 && row.bits <= 8;
}

constexpr bool rowsValid(std::span<const Row> rows) {
    for (const Row& row : rows) {
        if (!rowValid(row)) {
            return false;
        }
    }
    return true;
}

// The address just past the last of `rows`.
constexpr std::uint32_t endOf(std::span<const Row> rows) {
    return advance7(rows.back().offset, rows.back().size);
}

// True when each row lies right after the previous one (offset + size, with the 7-bit carry).
constexpr bool rowsFollow(std::span<const Row> rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].offset != advance7(rows[i - 1].offset, rows[i - 1].size)) {
            return false;
        }
    }
    return true;
}

} // namespace halyard::device
