#include "device/BlockBuilder.h"

#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "params/Text.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace halyard::device {

namespace {
constexpr std::size_t kNameCapacity = 64;
} // namespace

BlockBuilder::BlockBuilder(const RolandVSynthXT& device, std::string_view prefix, std::size_t expectedCount)
    : device_(device), prefix_(prefix), expectedCount_(expectedCount) {
    list_.reserve(expectedCount);
}

void BlockBuilder::add(const Row& row, std::uint32_t address) {
    addNamed(row, address, row.text);
}

void BlockBuilder::add(const Row& row, std::uint32_t address, int number) {
    char own[kNameCapacity];
    params::formatText(sizeof own, own, std::string(row.text).c_str(), number);
    addNamed(row, address, own);
}

void BlockBuilder::add(const Row& row, std::uint32_t address, int first, int second) {
    char own[kNameCapacity];
    params::formatText(sizeof own, own, std::string(row.text).c_str(), first, second);
    addNamed(row, address, own);
}

void BlockBuilder::add(const Row& row, std::uint32_t address, std::string_view text) {
    char own[kNameCapacity];
    params::formatText(sizeof own, own, std::string(row.text).c_str(), std::string(text).c_str());
    addNamed(row, address, own);
}

void BlockBuilder::addAll(std::span<const Row> rows, std::uint32_t base) {
    for (const Row& row : rows) {
        add(row, base + row.offset);
    }
}

void BlockBuilder::addNamed(const Row& row, std::uint32_t address, std::string_view ownText) {
    std::string name(prefix_);
    name += ownText;
    list_.push_back(std::make_unique<params::ParameterValueBits>(params::kStatusSysEx, address, row.size, name,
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
    params::formatText(sizeof buffer, buffer, "%.*s Z[%d]: ", static_cast<int>(block.size()), block.data(), zone + 1);
    return buffer;
}

} // namespace halyard::device
