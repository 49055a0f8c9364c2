/*
 * Lists the MIDI ports, sends a file's messages, and fetches chosen areas of the instrument into a
 * file. Sending and fetching prepare all their messages before they open a port, then pass them to
 * the same paced sender. During a fetch the input handler puts messages into an inbox, and the
 * main thread empties it between requests and after the last one. A job counts what arrived, and
 * its state decides when the waiting ends, whether a file is written and which exit status
 * follows.
 */
#include "Commands.h"
#include "Files.h"
#include "Link.h"
#include "device/AddressMap.h"
#include "device/FetchPlan.h"
#include "device/RolandVSynthXT.h"
#include "engine/FetchJob.h"
#include "platform/TickClock.h"
#include "ports/MidiPorts.h"
#include "ports/PacedSend.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "protocol/SysExSplitter.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halyard::sysex {
namespace {

// Every message of a file to be sent, or nothing (having said why) when the file is not exactly
// a run of complete system-exclusive messages: nothing of a broken file is sent.
std::optional<std::vector<std::vector<std::uint8_t>>> readMessages(const std::string& path) {
    const std::optional<std::vector<std::uint8_t>> file = readFile(path.c_str());
    if (!file) {
        std::fprintf(stderr, "halyard-sysex: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    const std::vector<protocol::SysExPiece> pieces = protocol::splitSysEx(*file);
    if (const std::optional<protocol::SysExFault> fault = protocol::firstFault(pieces)) {
        std::fprintf(stderr,
                     "halyard-sysex: %s is not a SysEx file: offset %zu: %s; nothing sent\n",
                     path.c_str(), fault->offset, fault->problem);
        return std::nullopt;
    }
    // An empty file yields no pieces and therefore no fault, so it needs a test of its own.
    if (pieces.empty()) {
        std::fprintf(stderr, "halyard-sysex: %s is not a SysEx file: it is empty; nothing sent\n",
                     path.c_str());
        return std::nullopt;
    }
    // The messages get their own copies of the bytes, because `file` is gone once this function
    // returns.
    std::vector<std::vector<std::uint8_t>> messages;
    messages.reserve(pieces.size());
    for (const auto& piece : pieces) {
        messages.emplace_back(piece.bytes.begin(), piece.bytes.end());
    }
    return messages;
}

} // namespace

std::unique_ptr<ports::MidiPorts> systemPorts() {
    std::unique_ptr<ports::MidiPorts> midi = ports::openSystemPorts();
    if (!midi) {
        std::fprintf(stderr, "halyard-sysex: the MIDI system could not be opened\n");
    }
    return midi;
}

// Says what is missing: no MIDI system, or no port of that name (with the ports there are), in
// the words of the ports layer, which looks at this machine's MIDI system again to say it.
void reportOpenFailure(const char* direction, const std::string& name, ports::OpenStatus status) {
    const std::unique_ptr<ports::MidiPorts> midi = ports::openSystemPorts();
    // Building the sentence allocates memory and may throw. The fallback prints the same facts
    // from texts that already exist, so the user still learns which port failed.
    try {
        const std::string text =
            midi ? ports::openFailure(direction, name, status, *midi)
                 : std::string("cannot open the MIDI ") + direction + " \"" + name + "\"";
        std::fprintf(stderr, "halyard-sysex: %s\n", text.c_str());
    } catch (const std::exception&) {
        std::fprintf(stderr, "halyard-sysex: cannot open the MIDI %s \"%s\": %s\n", direction,
                     name.c_str(), ports::describe(status));
    }
}

int listPorts() {
    const std::unique_ptr<ports::MidiPorts> midi = systemPorts();
    if (!midi) {
        return kExitFailure;
    }
    // A MIDI object can exist while the system behind it is absent; a non-null text gives the
    // reason, and the port lists are then not asked for.
    if (const char* missing = midi->missing()) {
        std::fprintf(stderr, "halyard-sysex: no MIDI system: %s\n", missing);
        return kExitFailure;
    }
    const auto print = [](const char* title, const std::vector<std::string>& names) {
        std::printf("%s\n", title);
        if (names.empty()) {
            std::printf("  (none)\n");
        }
        for (const std::string& name : names) {
            std::printf("  %s\n", name.c_str());
        }
    };
    print("outputs (send, receive --port):", midi->outputs());
    print("inputs (receive --port or --in):", midi->inputs());
    return 0;
}

int send(const Arguments& arguments) {
    auto messages = readMessages(arguments.file);
    // The test is for presence, not value: `--to temp:1` has the value 0 and still redirects the
    // patch. When patchTo answers nothing, the check below ends the command, as it does for an
    // unreadable file.
    if (messages && arguments.to) {
        messages = patchTo(*messages, *arguments.to, arguments.file);
    }
    if (!messages) {
        return kExitFailure;
    }
    const std::unique_ptr<ports::MidiPorts> midi = systemPorts();
    if (!midi) {
        return kExitFailure;
    }
    // Declared after `midi`, so the port is destroyed before the system it was opened from.
    const ports::Opened<ports::MidiOutput> output = midi->openOutput(arguments.port);
    if (output.status != ports::OpenStatus::Open) {
        reportOpenFailure("output", arguments.port, output.status);
        return kExitFailure;
    }
    ProgressLine progress("sent", messages->size(), "messages");
    // A count below the number of messages means the port refused for too long. With 120 of 512
    // sent, those 120 have already left and are not taken back.
    const std::size_t sent = ports::sendPaced(
        *output.port, *messages, platform::systemClock(), linkOf(arguments),
        [&](std::size_t count) { progress.show(count); }, kStallSeconds);
    progress.finish();
    if (sent < messages->size()) {
        std::fprintf(stderr, "halyard-sysex: %s stopped taking messages: sent %zu of %zu\n",
                     output.port->name().c_str(), sent, messages->size());
        return kExitFailure;
    }
    std::printf("sent %zu messages to %s\n", sent, output.port->name().c_str());
    return 0;
}

int receive(const Arguments& arguments) {
    if (arguments.bank) {
        return receiveBank(arguments);
    }
    // Only there to construct the model; the fetch is timed with the system clock further down.
    const platform::ManualClock unused;
    const device::RolandVSynthXT device(unused);
    const device::AddressMap map(device);
    const device::FetchPlan plan(map, arguments.areas);
    // The requests and the job must use this same base, since the job matches answers by their
    // addresses.
    const std::uint32_t patchBase = device::RolandVSynthXT::patchBaseFor(arguments.patchSelection);
    const protocol::RolandFactory factory;
    std::vector<std::vector<std::uint8_t>> requests;
    for (const protocol::OutgoingMessage& request : plan.requestMessages(factory, patchBase)) {
        requests.emplace_back(request.bytes().begin(), request.bytes().end());
    }

    const std::unique_ptr<ports::MidiPorts> midi = systemPorts();
    if (!midi) {
        return kExitFailure;
    }
    // Declared before the input port, so it outlives the handler that holds a reference to it.
    Inbox inbox;
    // The input opens before the output and before any request leaves, so the first answer finds a
    // listener.
    const ports::Opened<ports::MidiInput> input =
        midi->openInput(arguments.inPort, [&inbox](std::span<const std::uint8_t> message) noexcept {
            try {
                inbox.put(message);
            } catch (const std::exception&) {
                // Out of memory: the message is lost and the fetch ends as partial.
            }
        });
    if (input.status != ports::OpenStatus::Open) {
        reportOpenFailure("input", arguments.inPort, input.status);
        return kExitFailure;
    }
    const ports::Opened<ports::MidiOutput> output = midi->openOutput(arguments.port);
    if (output.status != ports::OpenStatus::Open) {
        reportOpenFailure("output", arguments.port, output.status);
        return kExitFailure;
    }

    // The plug-in's "Int: Receive" follows its fetch with the same job, so both count the same
    // bytes and end alike.
    const platform::TickClock& clock = platform::systemClock();
    // Seconds become clock ticks: 2.0 seconds at 1,000,000 ticks a second are 2,000,000.
    const auto silence = static_cast<std::int64_t>(arguments.timeoutSeconds *
                                                   static_cast<double>(clock.frequency()));
    engine::FetchJob job(plan.count());
    job.start(plan, patchBase, clock.now());
    ProgressLine line("received", job.expected(), "bytes");
    std::vector<std::vector<std::uint8_t>> answers;
    // Keeps every data set of ours that answers a request, in arrival order; waits up to `ticks`
    // for the first.
    const auto collect = [&](std::int64_t ticks) {
        // The inbox waits on the steady clock, so ticks are turned back into seconds and then into
        // its duration. Zero or a negative number gives a deadline already reached, and take()
        // returns at once with whatever is there.
        const auto wait =
            std::chrono::duration_cast<Inbox::Clock::duration>(std::chrono::duration<double>(
                static_cast<double>(ticks) / static_cast<double>(clock.frequency())));
        for (std::vector<std::uint8_t>& message : inbox.take(Inbox::Clock::now() + wait)) {
            const protocol::DataSetParse parsed = protocol::parseDataSet(message);
            // The address and size are used only after a good parse. A data set for which the job
            // counts nothing is dropped, so the file holds just the messages that count towards
            // the total.
            if (parsed.status == protocol::ParseStatus::Ok &&
                job.arrived(parsed.message.address, parsed.message.data.size(), clock.now()) > 0) {
                answers.push_back(std::move(message));
            }
        }
        line.show(job.received());
    };

    const std::size_t sent = ports::sendPaced(
        *output.port, requests, platform::systemClock(), linkOf(arguments),
        [&](std::size_t count) {
            // `count` is a running total, while the job is told of one request at a time. If it
            // knows of one and `count` is 3, the loop reports two more.
            while (job.requestsSent() < count) {
                job.requestSent(clock.now());
            }
            collect(0); // answers to earlier requests, without waiting
        },
        kStallSeconds);
    // Giving up here writes no file, even if some answers have already come.
    if (sent < requests.size()) {
        line.finish();
        std::fprintf(stderr,
                     "halyard-sysex: %s stopped taking messages: sent %zu of %zu requests\n",
                     output.port->name().c_str(), sent, requests.size());
        return kExitFailure;
    }
    while (job.update(clock.now(), silence) == engine::FetchJob::State::Receiving) {
        // Waits only for what is left of the silence. With the last activity at tick 1,000, a
        // silence of 2,000 and the clock at 2,500, that is 500 ticks; the job then judges again.
        collect(job.lastActivity() + silence - clock.now());
    }
    line.finish();

    // Tested before writing, because writeFile empties an existing file: without an answer, the
    // old one stays as it was.
    if (job.state() == engine::FetchJob::State::NoAnswer) {
        std::fprintf(stderr,
                     "halyard-sysex: no answer from %s: check the cable and the instrument's "
                     "Device ID 17\n",
                     input.port->name().c_str());
        return kExitFailure;
    }
    if (!writeFile(arguments.file, answers)) {
        std::fprintf(stderr, "halyard-sysex: cannot write %s\n", arguments.file.c_str());
        return kExitFailure;
    }
    // A partial fetch keeps its file but still answers a failure, so a script can tell it from a
    // complete one.
    if (job.state() != engine::FetchJob::State::Received) {
        std::fprintf(stderr,
                     "halyard-sysex: partial answer from %s: %u of %u bytes; wrote %zu messages to "
                     "%s\n",
                     input.port->name().c_str(), job.received(), job.expected(), answers.size(),
                     arguments.file.c_str());
        return kExitFailure;
    }
    std::printf("received %u bytes in %zu messages, wrote %s\n", job.received(), answers.size(),
                arguments.file.c_str());
    return 0;
}

} // namespace halyard::sysex
