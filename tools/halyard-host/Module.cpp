#include "Module.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <filesystem>

namespace halyard::host {
namespace {

std::string lastError(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

} // namespace

Module::~Module() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

bool Module::load(const std::string& path, std::string& error) {
    // A bare file name would send dlopen through the library search path; the user means the
    // file in the current directory.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error = lastError("dlopen failed");
        return false;
    }
    return true;
}

void* Module::symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

std::string Module::moduleFile(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path bundle(path);
    if (bundle.filename().empty()) {
        bundle = bundle.parent_path(); // a trailing slash
    }
    std::error_code error;
    if (bundle.extension() != ".vst3" || !fs::is_directory(bundle, error)) {
        return path;
    }
    utsname machine{};
    uname(&machine);
    const fs::path file = bundle / "Contents" / (std::string(machine.machine) + "-linux") /
                          (bundle.stem().string() + ".so");
    return file.string();
}

vst::PluginEntryProc Module::findEntry(std::string& error) const {
    dlerror();
    void* symbol = dlsym(handle_, "VSTPluginMain");
    if (symbol == nullptr) {
        error = lastError("the module exports no VSTPluginMain");
        return nullptr;
    }
    // POSIX guarantees that a data pointer from dlsym converts to the function it names.
    return reinterpret_cast<vst::PluginEntryProc>(symbol);
}

} // namespace halyard::host
