#pragma once

#include "platform/TickClock.h"
#include "ports/PortSender.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace halyard::ports {

class MidiOutput;

// Called after each message that left, with the number sent so far.
using SendProgress = std::function<void(std::size_t sent)>;
// Lets `seconds` of the clock pass; the clock's own wait in a tool, a step of a manual clock in
// tests.
using Pause = std::function<void(double seconds)>;

// Sends `messages` in order on `port` from the calling thread, which waits in between: paced to
// the link exactly as the port sender paces the plug-in's messages (the same LinkBudget): on DIN
// to the cable's byte rate, and on both links bulk packets (a dump's data sets) 20 ms apart
// after the first one's cable time. Messages of any length are sent whole. A refused message is
// offered again; when the port refuses for `stallSeconds` on end, the send gives up. Answers the
// number of messages sent: all of them, or fewer when the port stalled. For tools: it blocks, so
// never on the audio thread.
std::size_t sendPaced(MidiOutput& port, std::span<const std::vector<std::uint8_t>> messages,
                      const platform::TickClock& clock, PortSender::Link link,
                      const SendProgress& progress, double stallSeconds);
// The same, waiting with `pause`.
std::size_t sendPaced(MidiOutput& port, std::span<const std::vector<std::uint8_t>> messages,
                      const platform::TickClock& clock, PortSender::Link link,
                      const SendProgress& progress, double stallSeconds, const Pause& pause);

// The link time `bytes` take on `link`: what a paced send of that many bytes lasts at least.
[[nodiscard]] double linkSeconds(std::size_t bytes, PortSender::Link link) noexcept;
// How long a paced send of `messages` on `link` lasts from the first message's start to the
// last one's end on the cable, with the spacing of bulk packets: what a user waits at least.
[[nodiscard]] double sendSeconds(std::span<const std::vector<std::uint8_t>> messages,
                                 PortSender::Link link) noexcept;

} // namespace halyard::ports
