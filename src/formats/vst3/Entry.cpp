// The module's exported entry points. Everything else lives in the core library.
#include "formats/vst3/Factory.h"

// On Windows the export list (cmake/HalyardVst3.def) names the exports: marking them here too
// would also export the 32-bit stdcall function under its decorated name.
#if defined(_WIN32)
#define HALYARD_EXPORT
#else
#define HALYARD_EXPORT __attribute__((visibility("default")))
#endif

namespace abi = ::halyard::vst3;

extern "C" {

// Each call hands the caller one reference to the factory, which is static: it is never
// deleted, however hosts count.
HALYARD_EXPORT abi::IPluginFactory* HALYARD_VST3CALL GetPluginFactory() noexcept {
    return &halyard::formats::vst3::factory();
}

// The module keeps no state of its own between loading and unloading: the factory is static and
// every plug-in object owns what it opens. Entry and exit therefore have nothing to set up or
// tear down, however often a host calls them.
#if defined(_WIN32)
HALYARD_EXPORT bool InitDll() noexcept {
    return true;
}

HALYARD_EXPORT bool ExitDll() noexcept {
    return true;
}
#else
HALYARD_EXPORT bool ModuleEntry(void* /*handle*/) noexcept {
    return true;
}

HALYARD_EXPORT bool ModuleExit() noexcept {
    return true;
}
#endif

} // extern "C"
