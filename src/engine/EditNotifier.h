#pragma once

#include <cstddef>

namespace halyard::engine {

// How a format tells its host of the user's edits in the editor, so that the host's view and
// automation recording follow: a gesture begins, values change, the gesture ends. VST 2 says it
// with audioMasterBeginEdit, audioMasterAutomate and audioMasterEndEdit.
//
// [editor thread] Called from the editor's own thread, at once with each edit: it is the one
// thread every host gives the editor, and holding notifications back would separate each from
// the value change it reports.
class EditNotifier {
public:
    EditNotifier() = default;
    virtual ~EditNotifier() = default;
    EditNotifier(const EditNotifier&) = delete;
    EditNotifier& operator=(const EditNotifier&) = delete;
    EditNotifier(EditNotifier&&) = delete;
    EditNotifier& operator=(EditNotifier&&) = delete;

    virtual void beginEdit(std::size_t index) noexcept = 0;
    // `normalized` is the value the user asked for (in 0..1).
    virtual void valueChanged(std::size_t index, float normalized) noexcept = 0;
    virtual void endEdit(std::size_t index) noexcept = 0;
};

} // namespace halyard::engine
