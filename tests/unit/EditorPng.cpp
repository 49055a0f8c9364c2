/*
 * Copies the view's width times height pixels into a vector and passes them to the writePng
 * overload that takes explicit dimensions.
 */
#include "support/Png.h"
#include "unit/EditorFixture.h"

namespace halyard::test {

bool writePng(const std::string& path, const editor::EditorView& view) {
    const std::size_t count =
        static_cast<std::size_t>(view.width()) * static_cast<std::size_t>(view.height());
    const std::vector<std::uint32_t> pixels(view.pixels(), view.pixels() + count);
    return writePng(path, view.width(), view.height(), pixels);
}

} // namespace halyard::test
