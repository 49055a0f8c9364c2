#pragma once

#include "Arguments.h"

namespace halyard::sysex {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The commands of halyard-sysex. Each prints what it did or why it could not, and answers the
// exit status: 0 done, kExitFailure for a file, port or answer problem.

// The parameters each data set of the file at `path` sets (Decode.cpp).
int decode(const char* path);
// The MIDI outputs and inputs of this machine (Transfer.cpp).
int listPorts();
// A file's messages to a port, paced (Transfer.cpp).
int send(const Arguments& arguments);
// A fetch of the chosen areas into a file (Transfer.cpp).
int receive(const Arguments& arguments);
// A fetch of every user patch into a file (Library.cpp).
int receiveBank(const Arguments& arguments);
// The names of the instrument's user patches, one line each (Library.cpp).
int names(const Arguments& arguments);

} // namespace halyard::sysex
