// A module for the window tests only, never shipped: the Halyard effect with the test double of
// the editor, so that halyard-host's editor mode can be checked end to end while the shipped
// module's editor is built elsewhere. The double edits "SysCom: Master Key Shift".
#include "formats/vst2/Halyard.h"
#include "support/TestEditorView.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<halyard::editor::EditorView> makeTestView(halyard::editor::EditorHost& host) {
    std::size_t index = 0;
    while (index < host.parameterCount() &&
           host.parameter(index).name() != "SysCom: Master Key Shift") {
        ++index;
    }
    return std::make_unique<halyard::test::TestEditorView>(host, index);
}

} // namespace

extern "C" __attribute__((visibility("default"))) halyard::vst::AEffect*
VSTPluginMain(halyard::vst::HostCallback host) noexcept {
    if (host == nullptr ||
        host(nullptr, halyard::vst::audioMasterVersion, 0, 0, nullptr, 0.0F) == 0) {
        return nullptr;
    }
    try {
        auto* effect = new halyard::formats::vst2::Halyard(host, halyard::platform::systemClock());
        effect->setEditorFactory(&makeTestView);
        return effect->effect();
    } catch (...) {
        return nullptr;
    }
}
