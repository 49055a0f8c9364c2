#pragma once

#include "editor/EditorHost.h"
#include "vst/VstAbi.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace halyard::editor {
class EditorView;
}
namespace halyard::params {
class ParameterDevice;
}
namespace halyard::platform {
class EditorWindow;
}
namespace halyard::vst {
class AudioEffect;
}

namespace halyard::plugin {

// Makes the view the editor window shows, working through `host`. Answers null when it cannot.
using EditorViewFactory = std::unique_ptr<editor::EditorView> (*)(editor::EditorHost& host);

// The effect's side of the editor: the window the host opens and closes, and the EditorHost the
// view works through, where every edit becomes a parameter change and a host notification.
//
// Threads: getRect, open, idle and close come on the host's interface thread; the EditorHost
// operations come on the editor thread (see platform::EditorWindow). Host notifications
// (audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit) are sent at once, from the
// editor thread. It is the one thread every host gives the editor: a host that never calls
// effEditIdle would never hear of edits queued for it, and holding them back would also
// separate each notification from the value change it reports. Hosts already take
// audioMasterAutomate from whatever thread changes a parameter (automation arrives on the audio
// thread in many of them), so this asks nothing new of them.
class EditorGlue final : public editor::EditorHost {
public:
    // Without a factory there is no editor, and the effect does not offer one.
    EditorGlue(vst::AudioEffect& effect, const params::ParameterDevice& device,
               EditorViewFactory factory) noexcept;
    // Closes a window the host left open.
    ~EditorGlue() override;
    EditorGlue(const EditorGlue&) = delete;
    EditorGlue& operator=(const EditorGlue&) = delete;
    EditorGlue(EditorGlue&&) = delete;
    EditorGlue& operator=(EditorGlue&&) = delete;

    [[nodiscard]] bool available() const noexcept { return factory_ != nullptr; }
    // [host interface thread] Closes an open window first.
    void setFactory(EditorViewFactory factory) noexcept;

    // [host interface thread] The size of the view; the rectangle stays valid until the next
    // call. Makes the view when there is none yet, since hosts ask before they open.
    bool getRect(vst::ERect** rect) noexcept;
    // Opens the window in the host's parent window; a window already open closes first.
    bool open(void* parent) noexcept;
    void idle() noexcept;
    // Closes the window, then drops the view: no view call happens after this answers.
    void close() noexcept;
    [[nodiscard]] bool isOpen() const noexcept { return window_ != nullptr; }

    // [editor thread]
    [[nodiscard]] std::size_t parameterCount() const noexcept override;
    [[nodiscard]] const params::ParameterValue&
    parameter(std::size_t index) const noexcept override;
    [[nodiscard]] float value(std::size_t index) const noexcept override;
    [[nodiscard]] const device::Layout& layout() const noexcept override;
    void beginEdit(std::size_t index) noexcept override;
    void performEdit(std::size_t index, float normalized) noexcept override;
    void endEdit(std::size_t index) noexcept override;
    // The parameter's own reading of typed text, the one effString2Parameter uses.
    [[nodiscard]] bool parseValue(std::size_t index, std::string_view text,
                                  float& normalized) const noexcept override;

private:
    bool makeView() noexcept;
    bool isIndex(std::size_t index) const noexcept;
    void notify(std::int32_t opcode, std::size_t index, float value) noexcept;

    vst::AudioEffect& effect_;
    const params::ParameterDevice& device_;
    EditorViewFactory factory_;
    std::unique_ptr<editor::EditorView> view_;
    // Declared after the view, so that it closes (and stops calling the view) first.
    std::unique_ptr<platform::EditorWindow> window_;
    vst::ERect rect_{};
};

} // namespace halyard::plugin
