#include "formats/vst3/Factory.h"

#include "formats/vst3/Halyard.h"
#include "formats/vst3/Identity.h"
#include "params/Text.h"
#include "vst3/InterfaceTable.h"
#include "vst3/Utf16.h"

#include <cstring>
#include <new>

namespace halyard::formats::vst3 {

namespace {

// Texts of the records are zero-filled to their full size: hosts copy the fixed-size fields.
template <std::size_t N> void fill(char (&field)[N], const char* text) noexcept {
    std::memset(field, 0, N);
    params::copyText(N, field, text);
}

template <std::size_t N> void fill(abi::char16 (&field)[N], const char* text) noexcept {
    std::memset(field, 0, sizeof field);
    abi::utf16FromUtf8(field, text);
}

// The fields the three class records share, in the layout they share.
template <class Record> void fillCommon(Record& info) noexcept {
    info.cid = kClassId;
    info.cardinality = abi::kAnyNumberOfInstances;
    fill(info.category, abi::kCategoryAudioModule);
    fill(info.name, kPluginName);
}

// The fields the two later class records add, 8-bit or UTF-16 text alike.
template <class Record> void fillDetails(Record& info) noexcept {
    fillCommon(info);
    info.classFlags = 0; // one object: never run as two halves
    fill(info.subCategories, kSubCategories);
    fill(info.vendor, kVendorName);
    fill(info.version, kVersion);
    fill(info.sdkVersion, abi::kInterfaceVersion);
}

} // namespace

Factory& factory() noexcept {
    static Factory theFactory;
    return theFactory;
}

abi::tresult HALYARD_VST3CALL Factory::queryInterface(const abi::TUID* iid, void** out) noexcept {
    const abi::InterfaceEntry entries[] = {
        abi::entryFor<abi::FUnknown>(this),
        abi::entryFor<abi::IPluginFactory>(this),
        abi::entryFor<abi::IPluginFactory2>(this),
        abi::entryFor<abi::IPluginFactory3>(this),
    };
    return abi::answerInterface(entries, iid, out);
}

// The factory is static: counting changes nothing, and 1 says it still lives.
std::uint32_t HALYARD_VST3CALL Factory::addRef() noexcept {
    return 1;
}

std::uint32_t HALYARD_VST3CALL Factory::release() noexcept {
    return 1;
}

abi::tresult HALYARD_VST3CALL Factory::getFactoryInfo(abi::PFactoryInfo* info) noexcept {
    if (info == nullptr) {
        return abi::kInvalidArgument;
    }
    fill(info->vendor, kVendorName);
    fill(info->url, kVendorUrl);
    fill(info->email, kVendorEmail);
    info->flags = abi::kUnicode;
    return abi::kResultOk;
}

std::int32_t HALYARD_VST3CALL Factory::countClasses() noexcept {
    return 1;
}

abi::tresult HALYARD_VST3CALL Factory::getClassInfo(std::int32_t index,
                                                    abi::PClassInfo* info) noexcept {
    if (index != 0 || info == nullptr) {
        return abi::kInvalidArgument;
    }
    fillCommon(*info);
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Factory::getClassInfo2(std::int32_t index,
                                                     abi::PClassInfo2* info) noexcept {
    if (index != 0 || info == nullptr) {
        return abi::kInvalidArgument;
    }
    fillDetails(*info);
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Factory::getClassInfoUnicode(std::int32_t index,
                                                           abi::PClassInfoW* info) noexcept {
    if (index != 0 || info == nullptr) {
        return abi::kInvalidArgument;
    }
    fillDetails(*info);
    return abi::kResultOk;
}

abi::tresult HALYARD_VST3CALL Factory::createInstance(const abi::TUID* cid, const abi::TUID* iid,
                                                      void** out) noexcept {
    if (out == nullptr) {
        return abi::kInvalidArgument;
    }
    *out = nullptr;
    if (cid == nullptr || iid == nullptr) {
        return abi::kInvalidArgument;
    }
    if (!(*cid == kClassId)) {
        return abi::kNoInterface;
    }
    Halyard* plugin = nullptr;
    try {
        plugin = new Halyard(platform::systemClock());
    } catch (...) {
        // Out of memory while building the parameter map: nothing half-built remains.
        return abi::kOutOfMemory;
    }
    // The answer takes its own reference; the creator's goes, so the caller holds the only one.
    const abi::tresult result = plugin->queryInterface(iid, out);
    plugin->release();
    return result;
}

abi::tresult HALYARD_VST3CALL Factory::setHostContext(abi::FUnknown* /*context*/) noexcept {
    return abi::kResultOk;
}

} // namespace halyard::formats::vst3
