/*
 * Splits a query at spaces into terms and tests a name against them. A term that names a zone also
 * carries its number, with 0 meaning none, and can be met by the zone or by its text in the name;
 * other terms need the text. All terms must be met, in any order.
 */
#include "editor/Search.h"

#include "device/Indices.h"
#include "params/TextRead.h"

#include <charconv>

namespace halyard::editor {

namespace {

bool containsIgnoringCase(std::string_view text, std::string_view word) noexcept {
    if (word.size() > text.size()) {
        return false;
    }
    for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
        if (params::equalsIgnoringCase(text.substr(start, word.size()), word)) {
            return true;
        }
    }
    return false;
}

// The zone a whole word of digits names, "3" or "[3]"; 0 when it names none.
int zoneNumber(std::string_view digits) noexcept {
    // Brackets come off only as a pair; "[3" keeps its bracket and fails to parse.
    if (digits.size() >= 2 && digits.front() == '[' && digits.back() == ']') {
        digits = digits.substr(1, digits.size() - 2);
    }
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number must use up the whole word, so "3a" gives 0.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
        number < 1 || number > device::kZoneCount) {
        return 0;
    }
    return number;
}

// The zone a word names by itself ("z3", "z[3]", "zone3"); 0 when it names none.
int zoneWord(std::string_view word) noexcept {
    // "zone" must be tried before "z": "zone3" also begins with z, and would leave "one3", which
    // is no number.
    for (const std::string_view lead : {std::string_view("zone"), std::string_view("z")}) {
        if (word.size() > lead.size() &&
            params::equalsIgnoringCase(word.substr(0, lead.size()), lead)) {
            return zoneNumber(word.substr(lead.size()));
        }
    }
    return 0;
}

// The next space-separated word of `text` at or after `pos`; empty at the end.
std::string_view nextWord(std::string_view text, std::size_t& pos) noexcept {
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) {
        pos = text.size();
        return {};
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    pos = end;
    return text.substr(start, end - start);
}

} // namespace

SearchQuery::SearchQuery(std::string_view query) noexcept {
    std::size_t pos = 0;
    // Words beyond `kMaxTerms` terms are ignored.
    for (std::string_view word = nextWord(query, pos); !word.empty() && count_ < kMaxTerms;
         word = nextWord(query, pos)) {
        Term term{word, zoneWord(word)};
        if (term.zone == 0 && params::equalsIgnoringCase(word, "zone")) {
            // "zone 3": the number is the next word.
            std::size_t after = pos;
            const std::string_view number = nextWord(query, after);
            if (const int zone = zoneNumber(number); zone != 0) {
                // Both words are views into `query`, so the pointer differences give one text,
                // "zone 3", with the spaces as typed.
                term = {query.substr(
                            static_cast<std::size_t>(word.data() - query.data()),
                            static_cast<std::size_t>(number.data() + number.size() - word.data())),
                        zone};
                pos = after;
            }
        }
        terms_[count_++] = term;
    }
}

bool SearchQuery::matches(std::string_view name, int zone) const noexcept {
    // Without this test an empty query would match every name, as the loop would find nothing to
    // refuse.
    if (count_ == 0) {
        return false;
    }
    for (std::size_t k = 0; k < count_; ++k) {
        const Term& term = terms_[k];
        // A zone term whose zone differs can still match by text: "z3" finds a name containing
        // "Z3" in any zone.
        if ((term.zone == 0 || term.zone != zone) && !containsIgnoringCase(name, term.text)) {
            return false;
        }
    }
    return true;
}

bool matchesAllWords(std::string_view name, std::string_view query) noexcept {
    const SearchQuery words(query);
    // Zone 0 equals no term's zone, so the name's text alone decides.
    return words.matches(name, 0);
}

} // namespace halyard::editor
