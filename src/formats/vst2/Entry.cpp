// The module's two exported entry points. Everything else lives in the core library.
#include "formats/vst2/Halyard.h"

#include <new>

#if defined(_WIN32)
#define HALYARD_EXPORT __declspec(dllexport)
#else
#define HALYARD_EXPORT __attribute__((visibility("default")))
#endif

namespace {

halyard::formats::vst2::Halyard* createHalyard(halyard::vst::HostCallback host) noexcept {
    try {
        return new halyard::formats::vst2::Halyard(host, halyard::platform::systemClock());
    } catch (...) {
        // Out of memory while building the parameter map: nothing half-built remains, since the
        // effect's members release what they built as the exception unwinds.
        return nullptr;
    }
}

} // namespace

extern "C" {

HALYARD_EXPORT halyard::vst::AEffect* HALYARD_VSTCALL
VSTPluginMain(halyard::vst::HostCallback host) noexcept {
    // Without a callback there is no host to ask, and nothing to send to.
    if (host == nullptr ||
        host(nullptr, halyard::vst::audioMasterVersion, 0, 0, nullptr, 0.0F) == 0) {
        return nullptr;
    }
    halyard::formats::vst2::Halyard* effect = createHalyard(host);
    return effect == nullptr ? nullptr : effect->effect();
}

HALYARD_EXPORT halyard::vst::AudioEffect* HALYARD_VSTCALL
createEffectInstance(halyard::vst::HostCallback host) noexcept {
    return createHalyard(host);
}

} // extern "C"
