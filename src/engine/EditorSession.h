#pragma once

#include "editor/EditorHost.h"
#include "engine/EditNotifier.h"
#include "engine/Engine.h"
#include "engine/LibrarySession.h"

#include <cstddef>
#include <string_view>

namespace halyard::engine {

// The editor's road to the engine: the parameters it shows, and each edit as a host change (the
// change test, the rate, the link) that the format's host hears of through the notifier. It
// lives as long as the plug-in, not only while a window is open, so that what belongs to the
// editing session outlasts the window.
//
// Threads: the EditorHost operations come on the editor thread (see platform::EditorWindow);
// values are read and set the way any host thread reads and sets them.
class EditorSession final : public editor::EditorHost {
public:
    // `engine` and `notifier` must outlive the session.
    EditorSession(Engine& engine, EditNotifier& notifier) noexcept
        : engine_(engine), notifier_(notifier) {}

    [[nodiscard]] const Engine& engine() const noexcept { return engine_; }

    // [editor thread]
    [[nodiscard]] std::size_t parameterCount() const noexcept override;
    [[nodiscard]] const params::ParameterValue&
    parameter(std::size_t index) const noexcept override;
    [[nodiscard]] float value(std::size_t index) const noexcept override;
    void beginEdit(std::size_t index) noexcept override;
    // The value goes the way of any host change, and the host records the value the user asked
    // for: the engine may hold a change back for the rate of the link, and automation played
    // back later must ask for the same value again.
    void performEdit(std::size_t index, float normalized) noexcept override;
    void endEdit(std::size_t index) noexcept override;
    // A change to integer `value` of instrument parameter `index`, stored exactly (see
    // Engine::setHostInteger); the host hears its normalized value.
    void performInteger(std::size_t index, std::uint32_t value) noexcept;
    // The parameter's own reading of typed text, the one the host's typed values use.
    [[nodiscard]] bool parseValue(std::size_t index, std::string_view text,
                                  float& normalized) const noexcept override;
    [[nodiscard]] const device::Layout& layout() const noexcept override {
        return engine_.device().layout();
    }
    // The librarian, whose loads are edits of this session.
    [[nodiscard]] editor::LibraryHost* library() noexcept override { return &library_; }
    [[nodiscard]] LibrarySession& librarySession() noexcept { return library_; }

private:
    Engine& engine_;
    EditNotifier& notifier_;
    LibrarySession library_{engine_, *this};
};

} // namespace halyard::engine
