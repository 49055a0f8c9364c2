#pragma once

#include "vst/VstAbi.h"

#include <string>

namespace halyard::host {

// A plug-in module mapped into this process, unmapped when the object goes. The only code that
// knows how the operating system loads a module, so another platform replaces this pair of files
// and nothing else.
class Module {
public:
    Module() = default;
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    Module(Module&&) = delete;
    Module& operator=(Module&&) = delete;

    // Answers false and says why in `error` when the file cannot be loaded.
    bool load(const std::string& path, std::string& error);

    // The module's VST entry point; null, with the reason in `error`, when it exports none.
    vst::PluginEntryProc findEntry(std::string& error) const;
    // Any exported symbol, or null.
    [[nodiscard]] void* symbol(const char* name) const;
    // The handle the module was loaded with (what a VST 3 module's ModuleEntry gets).
    [[nodiscard]] void* handle() const noexcept { return handle_; }

    // The module file a path names: a VST 3 bundle folder (NAME.vst3) names the module of this
    // machine's architecture inside it (NAME.vst3/Contents/x86_64-linux/NAME.so); anything else
    // names itself.
    [[nodiscard]] static std::string moduleFile(const std::string& path);

private:
    void* handle_ = nullptr;
};

} // namespace halyard::host
