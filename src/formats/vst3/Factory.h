#pragma once

#include "vst3/Interfaces.h"

#include <cstdint>

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

// The module's factory: one class, the plug-in, created as often as hosts ask. It lives as long
// as the module (a static object), so the references hosts take and drop on it change nothing.
//
// [any thread] Immutable; createInstance builds a new object each time.
class Factory final : public abi::IPluginFactory3 {
public:
    Factory() noexcept = default;

    abi::tresult HALYARD_VST3CALL queryInterface(const abi::TUID* iid,
                                                 void** out) noexcept override;
    std::uint32_t HALYARD_VST3CALL addRef() noexcept override;
    std::uint32_t HALYARD_VST3CALL release() noexcept override;

    abi::tresult HALYARD_VST3CALL getFactoryInfo(abi::PFactoryInfo* info) noexcept override;
    std::int32_t HALYARD_VST3CALL countClasses() noexcept override;
    abi::tresult HALYARD_VST3CALL getClassInfo(std::int32_t index,
                                               abi::PClassInfo* info) noexcept override;
    // `cid` must be the plug-in's class; `iid` any interface the plug-in answers. The answer
    // holds the caller's one reference.
    abi::tresult HALYARD_VST3CALL createInstance(const abi::TUID* cid, const abi::TUID* iid,
                                                 void** out) noexcept override;
    abi::tresult HALYARD_VST3CALL getClassInfo2(std::int32_t index,
                                                abi::PClassInfo2* info) noexcept override;
    abi::tresult HALYARD_VST3CALL getClassInfoUnicode(std::int32_t index,
                                                      abi::PClassInfoW* info) noexcept override;
    // The plug-in finds what it needs of the host through initialize; nothing is kept here.
    abi::tresult HALYARD_VST3CALL setHostContext(abi::FUnknown* context) noexcept override;
};

// The module's one factory.
Factory& factory() noexcept;

} // namespace halyard::formats::vst3
