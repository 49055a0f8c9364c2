#pragma once

#include "device/FetchPlan.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halyard::sysex {

enum class Command { Help, Decode, Ports, Send, Receive, Names };

// One command line of halyard-sysex, read but not yet acted on.
struct Arguments {
    Command command = Command::Help;
    std::string file;   // decode and send: the file read; receive: the file written (-o)
    std::string port;   // send, receive and names: the output port (--port)
    std::string inPort; // receive and names: the input port (--in), else the output's name
    bool usb = false;   // send, receive and names: no byte pacing (--usb)
    device::FetchAreas areas{false, false, false};
    std::uint32_t patchSelection = 0; // the "Int: Patch Select" value of --patch
    bool bank = false;                // receive: all user patches (--bank)
    std::optional<std::uint32_t> to;  // send: the patch a one-patch file goes to (--to)
    double timeoutSeconds = 2.0;      // receive and names: the silence that ends a fetch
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
