#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace halyard::editor {

// What the user typed into the search field, read once per change of the text. Every word must
// occur in a parameter's name, ignoring ASCII case, except the zone words: "z3", "z[3]", "zone3"
// and "zone 3" ask for a parameter of zone 3 (1 to 16), which the layout knows, or for a name
// that carries the word itself ("PchCom: Zone 3 Range Upper"). An empty query matches nothing.
// Nothing here allocates.
class SearchQuery {
public:
    // Longer queries keep their first kMaxTerms words.
    static constexpr std::size_t kMaxTerms = 32;

    explicit SearchQuery(std::string_view query) noexcept;

    [[nodiscard]] bool empty() const noexcept { return count_ == 0; }
    // `zone` is the parameter's zone, 0 when it has none (or it is not known).
    [[nodiscard]] bool matches(std::string_view name, int zone) const noexcept;

private:
    struct Term {
        std::string_view text; // as typed; "zone 3" spans both words
        int zone;              // 1 to 16 for a zone word, else 0
    };

    std::array<Term, kMaxTerms> terms_{};
    std::size_t count_ = 0;
};

// The search over a name alone, for a parameter whose zone is not known: a zone word then
// matches only where the name carries it ("z[3]" in "PchOsc Z[3]: ...").
[[nodiscard]] bool matchesAllWords(std::string_view name, std::string_view query) noexcept;

} // namespace halyard::editor
