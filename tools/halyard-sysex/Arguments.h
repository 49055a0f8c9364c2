#pragma once

#include "device/FetchPlan.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halyard::sysex {

enum class Command { Help, Decode, Ports, Send, Receive };

// One command line of halyard-sysex, read but not yet acted on.
struct Arguments {
    Command command = Command::Help;
    std::string file;   // decode and send: the file read; receive: the file written (-o)
    std::string port;   // send and receive: the output port (--port)
    std::string inPort; // receive: the input port (--in), else the output's name
    bool usb = false;   // send and receive: no byte pacing (--usb)
    device::FetchAreas areas{false, false, false};
    std::uint32_t patchSelection = 0; // the "Int: Patch Select" value of --patch
    double timeoutSeconds = 2.0;      // receive: the silence that ends a fetch (--timeout)
};

struct ParsedArguments {
    std::optional<Arguments> arguments; // set when the command line is well-formed
    std::string error;                  // else what is wrong with it
};

// Reads the words after the program's name.
[[nodiscard]] ParsedArguments parseArguments(std::span<const std::string_view> words);

// The "Int: Patch Select" value of "temp:1".."temp:16" (0 to 15) or "user:1".."user:512" (16 to
// 527); nothing for any other text.
[[nodiscard]] std::optional<std::uint32_t> parsePatch(std::string_view text);

} // namespace halyard::sysex
