// halyard-sysex: reads, sends and fetches system-exclusive files of the V-Synth XT.
//   halyard-sysex decode FILE.syx      the parameters each data set of the file sets
//   halyard-sysex ports                the MIDI outputs and inputs of this machine
//   halyard-sysex send FILE.syx ...    the file's messages to a port, paced like the plug-in
//   halyard-sysex receive ... -o FILE  fetches setup, system and a patch (or --bank) into a file
//   halyard-sysex names --port NAME    the names of the instrument's user patches
// Everything it reads, decodes, requests and paces comes from the core library, so it and the
// plug-in cannot disagree. This file reads the command line and hands it to a command:
// Decode.cpp decodes, Transfer.cpp and Library.cpp talk to the ports.
#include "Arguments.h"
#include "Commands.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::sysex {
namespace {

constexpr const char* kUsage = R"(Usage: halyard-sysex decode FILE.syx
       halyard-sysex ports
       halyard-sysex send FILE.syx --port NAME [--to temp:N|user:N] [--usb]
       halyard-sysex receive --port NAME [--in NAME] [--patch temp:N|user:N] [--setup]
                             [--system] [--usb] [--timeout SECONDS] -o FILE.syx
       halyard-sysex receive --bank --port NAME [--in NAME] [--usb] [--timeout SECONDS]
                             -o FILE.syx
       halyard-sysex names --port NAME [--in NAME] [--usb] [--timeout SECONDS]

decode: reads FILE.syx, a file of system-exclusive messages, and prints for every data set
  (DT1) of the V-Synth XT the parameters it sets, one line each:
    INDEX, NAME = VALUE
  with the index and name the host shows and the value's display text. Patch data is decoded
  at whichever temporary or user patch its address lies in. Bytes that set no parameter are
  named with their addresses and the reason; messages that are not data sets of this
  instrument, bad ones and bytes outside any message are named by their place in the file.

ports: lists the MIDI outputs (to send to) and inputs (to receive from).

send: checks the whole of FILE.syx first (only complete F0 .. F7 messages, nothing between
  them), then sends its messages in order to the output NAME, no faster than a 5-pin MIDI
  cable carries them (3125 bytes a second), or unpaced with --usb. Returns once all are sent.
  --to temp:1..16 or user:1..512 sends a file of one complete patch, dumped from any patch,
  to that patch instead (in data sets of at most 255 bytes); a file of several patches, of
  setup or system data or of part of a patch is refused with the reason.

receive: sends data requests (RQ1) for the chosen areas to the output NAME and writes the data
  sets the instrument answers on the input NAME (or --in NAME) to FILE.syx, in order. Areas:
  --setup, --system and --patch temp:1..16 or user:1..512; none given: setup, system and
  temp:1. It ends when every requested byte arrived or after --timeout seconds (default 2)
  without an answer. --bank fetches all 512 user patches instead, a few requests at a time
  (about half an hour on a 5-pin MIDI cable).

names: asks for the name of each of the 512 user patches and prints one line per patch that
  answered: "user:001 NAME". A partial answer prints what came and exits with status 1.

A port is named by its full name or any part of it, in any case.

Exit status: 0 on success; 1 when a file cannot be read or is not SysEx, a port cannot be
opened, a send stalls, or the instrument answered nothing or only part; 2 when the command
line is malformed.
)";

} // namespace
} // namespace halyard::sysex

int main(int argc, char** argv) {
    using halyard::sysex::Command;
    try {
        const std::vector<std::string_view> words(argv + 1, argv + argc);
        const halyard::sysex::ParsedArguments parsed = halyard::sysex::parseArguments(words);
        if (!parsed.arguments) {
            std::fprintf(stderr, "halyard-sysex: %s\n\n%s", parsed.error.c_str(),
                         halyard::sysex::kUsage);
            return halyard::sysex::kExitUsage;
        }
        const halyard::sysex::Arguments& arguments = *parsed.arguments;
        switch (arguments.command) {
        case Command::Help:
            std::printf("%s", halyard::sysex::kUsage);
            return 0;
        case Command::Decode:
            return halyard::sysex::decode(arguments.file.c_str());
        case Command::Ports:
            return halyard::sysex::listPorts();
        case Command::Send:
            return halyard::sysex::send(arguments);
        case Command::Receive:
            return halyard::sysex::receive(arguments);
        case Command::Names:
            return halyard::sysex::names(arguments);
        }
        return halyard::sysex::kExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "halyard-sysex: %s\n", error.what());
        return halyard::sysex::kExitFailure;
    }
}
