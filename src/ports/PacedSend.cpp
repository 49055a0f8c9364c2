/*
 * Sends a list of messages from the calling thread, and works out how long such a send lasts. The
 * sending loop asks a LinkBudget when each message may go, then offers it to the port until it is
 * taken or the stall time is up. The estimate runs a LinkPacer over the messages on simulated
 * time, with no clock or port.
 */
#include "ports/PacedSend.h"

#include "platform/Event.h"
#include "ports/LinkBudget.h"
#include "ports/MidiPorts.h"

namespace halyard::ports {

std::size_t sendPaced(MidiOutput& port, std::span<const std::vector<std::uint8_t>> messages,
                      const platform::TickClock& clock, PortSender::Link link,
                      const SendProgress& progress, double stallSeconds) {
    // Never signalled: a timed wait that works with the threads of every platform.
    platform::Event event;
    return sendPaced(port, messages, clock, link, progress, stallSeconds,
                     [&event](double seconds) { event.wait(seconds); });
}

std::size_t sendPaced(MidiOutput& port, std::span<const std::vector<std::uint8_t>> messages,
                      const platform::TickClock& clock, PortSender::Link link,
                      const SendProgress& progress, double stallSeconds, const Pause& pause) {
    LinkBudget budget(clock, link == PortSender::Link::Usb);
    const auto frequency = static_cast<double>(clock.frequency());
    std::size_t sent = 0;
    for (const std::vector<std::uint8_t>& message : messages) {
        const std::int64_t firstRefusal = clock.now();
        for (;;) {
            const double wait = budget.wait(message);
            if (wait > 0.0) {
                pause(wait);
                // The budget is asked again after the pause, so a pause that ends early does not
                // let the message out too soon.
                continue;
            }
            if (budget.trySend(message, [&] { return port.send(message); })) {
                break;
            }
            // Checked only after a refusal, so a message is offered at least once, even with a
            // stallSeconds of 0.
            if (static_cast<double>(clock.now() - firstRefusal) / frequency >= stallSeconds) {
                return sent;
            }
            pause(kRefusedWaitSeconds);
        }
        ++sent;
        if (progress) {
            progress(sent);
        }
    }
    return sent;
}

double sendSeconds(std::span<const std::vector<std::uint8_t>> messages,
                   PortSender::Link link) noexcept {
    LinkPacer pacer;
    pacer.setUnlimited(link == PortSender::Link::Usb);
    double at = 0.0;
    double end = 0.0;
    for (const std::vector<std::uint8_t>& message : messages) {
        const bool packet = protocol::isBulkPacket(message);
        // The simulated start of this message, counted on from the start of the one before; an
        // empty list leaves the result at 0.
        at = pacer.earliest(at, message.size(), packet);
        pacer.spend(at, message.size(), packet);
        const double finished = at + pacer.cableSeconds(message.size());
        end = finished > end ? finished : end;
    }
    return end;
}

// Counts bytes alone, without the spacing of bulk packets that sendSeconds takes in.
double linkSeconds(std::size_t bytes, PortSender::Link link) noexcept {
    return link == PortSender::Link::Usb
               ? 0.0
               : static_cast<double>(bytes) / LinkPacer::kDinBytesPerSecond;
}

} // namespace halyard::ports
