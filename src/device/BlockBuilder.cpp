/*
 * Builds one block's parameter list row by row, with one name buffer that keeps the block prefix
 * between rows. Each add() cuts the buffer back to the prefix, writes the row's text after it and
 * passes the result to addNamed(). finish() checks the count and hands the list over, so it comes
 * last.
 */
#include "device/BlockBuilder.h"

#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "params/Text.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace halyard::device {

// `prefix_` is only a view, so the caller's prefix text has to outlive the builder.
BlockBuilder::BlockBuilder(const RolandVSynthXT& device, std::string_view prefix, std::size_t expectedCount)
    : device_(device), prefix_(prefix), expectedCount_(expectedCount), name_(prefix) {
    list_.reserve(expectedCount);
}

void BlockBuilder::add(const Row& row, std::uint32_t address) {
    addNamed(row, address, ownName().append(row.text));
}

void BlockBuilder::add(const Row& row, std::uint32_t address, int number) {
    addNamed(row, address, ownName().expand(row.text, {number}));
}

void BlockBuilder::add(const Row& row, std::uint32_t address, int first, int second) {
    addNamed(row, address, ownName().expand(row.text, {first, second}));
}

void BlockBuilder::add(const Row& row, std::uint32_t address, std::string_view text) {
    addNamed(row, address, ownName().expand(row.text, {text}));
}

NameText& BlockBuilder::ownName() noexcept {
    // Drops the previous row's text. Without this, each name would also carry the names of the
    // rows before it.
    name_.truncate(prefix_.size());
    return name_;
}

void BlockBuilder::addAll(std::span<const Row> rows, std::uint32_t base) {
    for (const Row& row : rows) {
        // Plain addition with no 7-bit carry: base and offset must add up to at most 7F in each
        // lane.
        add(row, base + row.offset);
    }
}

void BlockBuilder::addNamed(const Row& row, std::uint32_t address, const NameText& name) {
    list_.push_back(std::make_unique<params::ParameterValueBits>(params::kStatusSysEx, address, row.size, name.view(),
                                                                 row.label, 0, device_.display(row.display), row.bits,
                                                                 row.def, row.min, row.max));
}

params::ParameterList BlockBuilder::finish() {
    if (list_.size() != expectedCount_) {
        throw std::logic_error("block " + std::string(prefix_) + " built " + std::to_string(list_.size()) +
                               " parameters, expected " + std::to_string(expectedCount_));
    }
    return std::move(list_);
}

std::string_view zonePrefix(char (&buffer)[32], std::string_view block, int zone) {
    // Zone 2 of "PchOsc" gives "PchOsc Z[3]: ".
    const NameText prefix = NameText(block).expand(" Z[%d]: ", {zone + 1});
    params::copyText(sizeof buffer, buffer, prefix.view());
    return buffer;
}

} // namespace halyard::device
