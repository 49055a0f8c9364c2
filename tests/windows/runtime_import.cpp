// A module linked against the MinGW C++ runtime DLL instead of carrying it: the static check must
// refuse it, since a Windows machine without MinGW cannot load it.
#include <string>

extern "C" {
__declspec(dllexport) void* VSTPluginMain(void* host) {
    static std::string name = "needs libstdc++";
    return host != nullptr ? name.data() : nullptr;
}
__declspec(dllexport) void* createEffectInstance(void*) {
    return nullptr;
}
}
