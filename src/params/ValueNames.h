#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard::params {

// The names that replace particular values of a display, ordered by ascending key. Held as one
// sorted array of keys, each with the end of its name in one block of text: a lookup is a binary
// search that allocates nothing, and the catalogue's lists (about 1400 names, hundreds of them
// patch names) take two allocations each instead of one string per name.
template <typename Key> class ValueNames {
public:
    ValueNames() = default;
    // Implicit, so that a display still takes a map or a braced list of its names.
    ValueNames(const std::map<Key, std::string>& names) {
        reserve(names.size());
        for (const auto& [key, name] : names) {
            append(key, name);
        }
    }
    // A key listed twice keeps its first name, as a map would.
    ValueNames(std::initializer_list<std::pair<Key, std::string_view>> names) {
        std::vector<std::pair<Key, std::string_view>> sorted(names);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        reserve(sorted.size());
        for (const auto& [key, name] : sorted) {
            if (slots_.empty() || slots_.back().key < key) {
                append(key, name);
            }
        }
    }

    // Room for `count` names, so that appending them allocates their keys once.
    void reserve(std::size_t count) { slots_.reserve(count); }
    // Adds a name after the last one. Throws std::logic_error unless `key` is above every key
    // held (the search depends on the order) or when the text outgrows 32-bit offsets.
    void append(Key key, std::string_view name) {
        if (!slots_.empty() && !(slots_.back().key < key)) {
            throw std::logic_error("value names out of key order");
        }
        if (name.size() > std::numeric_limits<std::uint32_t>::max() - text_.size()) {
            throw std::logic_error("value names too long");
        }
        text_ += name;
        slots_.push_back({key, static_cast<std::uint32_t>(text_.size())});
    }
    // Gives back what the appends reserved beyond the names.
    void shrink() {
        slots_.shrink_to_fit();
        text_.shrink_to_fit();
    }

    // The name of `key`, if it has one.
    [[nodiscard]] std::optional<std::string_view> find(Key key) const noexcept {
        const auto it =
            std::lower_bound(slots_.begin(), slots_.end(), key,
                             [](const Slot& slot, const Key& wanted) { return slot.key < wanted; });
        if (it == slots_.end() || !(it->key == key)) {
            return std::nullopt;
        }
        return nameAt(static_cast<std::size_t>(it - slots_.begin()));
    }
    [[nodiscard]] bool empty() const noexcept { return slots_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return slots_.size(); }
    // The key and the name in place `i` (below size()), in ascending key order.
    [[nodiscard]] const Key& keyAt(std::size_t i) const noexcept { return slots_[i].key; }
    [[nodiscard]] std::string_view nameAt(std::size_t i) const noexcept {
        const std::uint32_t begin = i == 0 ? 0 : slots_[i - 1].end;
        return std::string_view(text_).substr(begin, slots_[i].end - begin);
    }

private:
    struct Slot {
        Key key;
        std::uint32_t end; // where the name ends in `text_`; it begins where the previous one ends
    };

    std::vector<Slot> slots_;
    std::string text_;
};

} // namespace halyard::params
