#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace halyard::params {

// The names that replace particular values of a display, ordered by ascending key. Held as one
// sorted array: lookups are a binary search that allocates nothing, and the catalogue's larger
// maps (hundreds of patch names) stay compact.
template <typename Key> class ValueNames {
public:
    using Entry = std::pair<Key, std::string>;

    ValueNames() = default;
    explicit ValueNames(const std::map<Key, std::string>& names)
        : entries_(names.begin(), names.end()) {}

    [[nodiscard]] const std::string* find(Key key) const noexcept {
        const auto it = std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const Entry& entry, const Key& wanted) { return entry.first < wanted; });
        if (it == entries_.end() || !(it->first == key)) {
            return nullptr;
        }
        return &it->second;
    }

    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] auto begin() const noexcept { return entries_.begin(); }
    [[nodiscard]] auto end() const noexcept { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

} // namespace halyard::params
