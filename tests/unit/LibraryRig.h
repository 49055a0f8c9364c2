#pragma once

#include "engine/EditNotifier.h"
#include "engine/EditorSession.h"
#include "engine/LibrarySession.h"
#include "unit/EngineRig.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace halyard::test {

// The gestures a host heard, per parameter: how many began, changed and ended, and the last
// value.
class GestureLog final : public engine::EditNotifier {
public:
    struct Gestures {
        int begun = 0;
        int changed = 0;
        int ended = 0;
        float last = -1.0F;
    };
    void beginEdit(std::size_t index) noexcept override {
        ++of[index].begun;
        note('b', index);
    }
    void valueChanged(std::size_t index, float normalized) noexcept override {
        ++of[index].changed;
        of[index].last = normalized;
        note('v', index);
    }
    void endEdit(std::size_t index) noexcept override {
        ++of[index].ended;
        note('e', index);
    }
    void clear() {
        of.clear();
        order.clear();
    }

    std::map<std::size_t, Gestures> of;
    // Every notification in the order heard: 'b' begin, 'v' value, 'e' end, with its index.
    std::vector<std::pair<char, std::size_t>> order;

private:
    void note(char kind, std::size_t index) noexcept {
        try {
            order.emplace_back(kind, index);
        } catch (...) {
        }
    }
};

// The engine wired to a virtual instrument (EngineRig) with the editor's session and its
// librarian, whose files go to a folder of the test's own, emptied first.
class LibraryRig : public EngineRig {
public:
    explicit LibraryRig(const std::string& name);

    // Runs blocks, polling the librarian as the editor does, until its fetch has ended (or a
    // minute of blocks); answers the blocks it ran.
    int runLibrary();
    // The patch parameters' integers, by index (0 for the others).
    [[nodiscard]] std::vector<std::uint32_t> patchValues() const;
    // Writes `bytes` as the file `name` of the patches folder, as a user would put one there.
    void putFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

    std::string folder;
    GestureLog gestures;
    engine::EditorSession session{engine, gestures};
    engine::LibrarySession& library = session.librarySession();
};

} // namespace halyard::test
