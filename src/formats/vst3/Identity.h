#pragma once

#include "vst3/Constants.h"
#include "vst3/Ids.h"

#include <cstdint>

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

// The one class the module offers. Its identifier is how hosts find the class again in saved
// projects (they store it as 32 hex digits): these four numbers never change.
inline constexpr std::uint32_t kClassIdWords[4] = {0x1B26678D, 0x29E24019, 0xADE1E4E6, 0xF297D1A3};
inline constexpr abi::TUID kClassId =
    abi::uid(kClassIdWords[0], kClassIdWords[1], kClassIdWords[2], kClassIdWords[3]);

inline constexpr char kPluginName[] = "Halyard";
inline constexpr char kVendorName[] = "Marlpit Audio";
inline constexpr char kVendorUrl[] = "https://marlpit.audio/halyard";
inline constexpr char kVendorEmail[] = "halyard@marlpit.audio";
// An instrument that makes no sound itself: it drives hardware.
inline constexpr char kSubCategories[] = "Instrument|External";
inline constexpr char kVersion[] = "0.1.0";

} // namespace halyard::formats::vst3
