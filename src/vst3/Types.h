#pragma once

// The basic types of the VST 3 binary interface, its calling convention and its result codes.
// Host and plug-in agree only on memory layout and machine code, so everything here is chosen for
// its size and representation; the names are those the interface's users know.

#include <cstddef>
#include <cstdint>

// On 32-bit Windows every interface method (the three of the unknown-object interface included)
// and the factory entry point pop their own arguments and take the object on the stack. Without
// the attribute MinGW would use its member-function convention, which passes the object in a
// register and breaks every call. Elsewhere the platform has one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define HALYARD_VST3CALL __stdcall
#else
#define HALYARD_VST3CALL
#endif

namespace halyard::vst3 {

// The two families of targets. They lay identifiers out differently and number the failure
// results differently; records are the same on both.
enum class Platform : std::uint8_t { Linux, Windows };

#if defined(_WIN32)
inline constexpr Platform kTargetPlatform = Platform::Windows;
#else
inline constexpr Platform kTargetPlatform = Platform::Linux;
#endif

using TBool = std::uint8_t; // 0 or 1 from us; read any non-zero value from a host as true
using char16 = char16_t;    // one UTF-16 unit
using String128 = char16[128];
inline constexpr std::size_t kString128Units = 128; // the terminating zero included
using FIDString = const char*;                      // zero-terminated 8-bit text
using tresult = std::int32_t;

using ParamID = std::uint32_t;
using ParamValue = double; // normalised to 0..1 wherever a parameter crosses the interface
using SampleRate = double;
using TSamples = std::int64_t;
using TQuarterNotes = double;
using SpeakerArrangement = std::uint64_t; // one bit per speaker
using UnitID = std::int32_t;
using ProgramListID = std::int32_t;
using CtrlNumber = std::int16_t;

inline constexpr ParamID kNoParameter = 0xFFFFFFFFU;
inline constexpr ParamID kLargestParamId = 0x7FFFFFFFU;

// Success and "no" have the same numbers everywhere. The failures take the COM numbers on Windows
// and small positive numbers elsewhere, so a plug-in that answers the other platform's number
// reads as success (or as an unknown code) to its host.
struct FailureCodes {
    tresult noInterface;
    tresult invalidArgument;
    tresult notImplemented;
    tresult internalError;
    tresult notInitialized;
    tresult outOfMemory;
};

constexpr FailureCodes failureCodes(Platform platform) noexcept {
    // The COM numbers have the top bit set; the conversion wraps, as C++20 defines it.
    constexpr auto com = [](std::uint32_t code) { return static_cast<tresult>(code); };
    if (platform == Platform::Windows) {
        return {com(0x80004002U), com(0x80070057U), com(0x80004001U),
                com(0x80004005U), com(0x8000FFFFU), com(0x8007000EU)};
    }
    return {-1, 2, 3, 4, 5, 6};
}

inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk; // one number: hosts compare with either name
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kNoInterface = failureCodes(kTargetPlatform).noInterface;
inline constexpr tresult kInvalidArgument = failureCodes(kTargetPlatform).invalidArgument;
inline constexpr tresult kNotImplemented = failureCodes(kTargetPlatform).notImplemented;
inline constexpr tresult kInternalError = failureCodes(kTargetPlatform).internalError;
inline constexpr tresult kNotInitialized = failureCodes(kTargetPlatform).notInitialized;
inline constexpr tresult kOutOfMemory = failureCodes(kTargetPlatform).outOfMemory;

static_assert(sizeof(TBool) == 1 && sizeof(char16) == 2 && sizeof(String128) == 256);
static_assert(sizeof(tresult) == 4 && sizeof(ParamID) == 4 && sizeof(ParamValue) == 8);
static_assert(sizeof(TSamples) == 8 && sizeof(SpeakerArrangement) == 8 && sizeof(CtrlNumber) == 2);
static_assert(failureCodes(Platform::Windows).noInterface < 0, "COM failures are negative");

} // namespace halyard::vst3
