#pragma once

#include "Hosted.h"
#include "Options.h"

namespace halyard::host {

// --editor: opens the plug-in's editor in a top-level window of ours, --cycles times, each for
// --seconds or until SIGTERM or SIGINT, and prints its course. Answers the exit status.
int runEditor(HostedPlugin& effect, const Options& options);

} // namespace halyard::host
