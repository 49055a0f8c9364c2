#pragma once

#include "device/NameText.h"
#include "device/Row.h"
#include "params/ParameterDevice.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halyard::device {

class RolandVSynthXT;

// Turns table rows into parameters of one block: the name is the block prefix followed by the
// row's own text (formatted with the row's numbers or note name when it holds a placeholder),
// the display comes from the device's catalogue, status 0xF0 and flags 0.
class BlockBuilder {
public:
    // `prefix` is the whole prefix, ": " included ("Setup: ", "PchOsc Z[3]: ").
    BlockBuilder(const RolandVSynthXT& device, std::string_view prefix, std::size_t expectedCount);

    void add(const Row& row, std::uint32_t address);
    void add(const Row& row, std::uint32_t address, int number);
    void add(const Row& row, std::uint32_t address, int first, int second);
    void add(const Row& row, std::uint32_t address, std::string_view text);
    // Adds every row at its own offset plus `base`.
    void addAll(std::span<const Row> rows, std::uint32_t base);

    // The built list; throws std::logic_error when the count differs from the expected one.
    params::ParameterList finish();

private:
    // The name held with only the prefix, for the next row's own text.
    NameText& ownName() noexcept;
    void addNamed(const Row& row, std::uint32_t address, const NameText& name);

    const RolandVSynthXT& device_;
    std::string_view prefix_;
    std::size_t expectedCount_;
    NameText name_; // the prefix, then the text of the row being added
    params::ParameterList list_;
};

// "%s Z[%d]: " with the block name and the zone number 1 to 16, for zone blocks; `zone` counts
// from 0. Answers a view of `buffer`.
std::string_view zonePrefix(char (&buffer)[32], std::string_view block, int zone);

} // namespace halyard::device
