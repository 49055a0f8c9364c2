/*
 * Supplies the default reading of typed text: an index out of range answers false, others go to
 * parseDisplayText.
 */
#include "editor/EditorHost.h"

#include "editor/ValueText.h"

namespace halyard::editor {

bool EditorHost::parseValue(std::size_t index, std::string_view text,
                            float& normalized) const noexcept {
    if (index >= parameterCount()) {
        return false;
    }
    return parseDisplayText(parameter(index), text, normalized);
}

} // namespace halyard::editor
