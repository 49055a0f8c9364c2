// A module that exports one function more than the plug-in may: the static check must refuse it.
extern "C" {
__declspec(dllexport) void* VSTPluginMain(void*) {
    return nullptr;
}
__declspec(dllexport) void* createEffectInstance(void*) {
    return nullptr;
}
__declspec(dllexport) int leakedHelper() {
    return 1;
}
}
