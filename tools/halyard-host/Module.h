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

private:
    void* handle_ = nullptr;
};

} // namespace halyard::host
