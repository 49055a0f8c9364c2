// The librarian's commands: the user patches' names, a bank of all user patches, and a patch
// file sent to another patch. The fetches are the plug-in's library fetches (LibraryFetch): the
// same requests, a few waiting for their answers at a time, counted alike.
#include "Commands.h"
#include "Files.h"
#include "Link.h"
#include "device/AddressMap.h"
#include "device/PatchFile.h"
#include "device/PatchImage.h"
#include "device/RolandVSynthXT.h"
#include "engine/LibraryFetch.h"
#include "engine/PatchNames.h"
#include "platform/TickClock.h"
#include "ports/LinkBudget.h"
#include "ports/PacedSend.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"

#include <cmath>
#include <functional>

namespace halyard::sysex {
namespace {

using Device = device::RolandVSynthXT;
using Message = std::vector<std::uint8_t>;

// How long the loop waits for an answer before it looks whether a request may leave.
constexpr double kLookSeconds = 0.002;
constexpr double kSecondsPerMinute = 60.0;

std::int64_t ticks(const platform::TickClock& clock, double seconds) {
    return static_cast<std::int64_t>(seconds * static_cast<double>(clock.frequency()));
}

// The instrument's model, for the address map a fetch or a file is read with.
struct Model {
    platform::ManualClock unused;
    Device device{unused};
    device::AddressMap map{device};
};

// The ports a fetch talks through: the output and the input, each named on the command line.
struct Line {
    std::unique_ptr<ports::MidiPorts> midi;
    Inbox inbox;
    ports::Opened<ports::MidiInput> input;
    ports::Opened<ports::MidiOutput> output;
};

// A library fetch over the ports, as `names` and `receive --bank` run it.
struct Fetch {
    explicit Fetch(bool bank) : fetch(model.map, bank) {}

    Model model;
    engine::LibraryFetch fetch;
    Line line;
};

// Opens both ports; false (having said why) when one cannot be opened.
bool open(const Arguments& arguments, Line& line) {
    line.midi = systemPorts();
    if (!line.midi) {
        return false;
    }
    line.input = line.midi->openInput(
        arguments.inPort, [&inbox = line.inbox](std::span<const std::uint8_t> message) noexcept {
            try {
                inbox.put(message);
            } catch (const std::exception&) {
                // Out of memory: the message is lost and the fetch ends as partial.
            }
        });
    if (line.input.status != ports::OpenStatus::Open) {
        reportOpenFailure("input", arguments.inPort, line.input.status);
        return false;
    }
    line.output = line.midi->openOutput(arguments.port);
    if (line.output.status != ports::OpenStatus::Open) {
        reportOpenFailure("output", arguments.port, line.output.status);
        return false;
    }
    return true;
}

// Runs `fetch` to its end: sends each request once it may leave (the fetch's window, the link's
// pace), and hands every data set of ours that arrives to the fetch, and those that answered to
// `keep`. False (having said why) when the port stopped taking requests.
bool run(engine::LibraryFetch& fetch, const Arguments& arguments, Line& line,
         ProgressLine& progress, const std::function<void(Message&&)>& keep) {
    const platform::TickClock& clock = platform::systemClock();
    const std::int64_t silence = ticks(clock, arguments.timeoutSeconds);
    const std::int64_t patience = ticks(clock, engine::LibraryFetch::kPatienceSeconds);
    ports::LinkBudget budget(clock, arguments.usb);
    const protocol::RolandFactory factory;
    protocol::OutgoingMessage request;
    std::int64_t refusedSince = -1;
    while (fetch.update(clock.now(), silence) == engine::FetchJob::State::Receiving) {
        while (fetch.nextRequest(clock.now(), patience, factory, request) &&
               budget.wait(request.bytes()) <= 0.0) {
            if (!budget.trySend(request.bytes(),
                                [&] { return line.output.port->send(request.bytes()); })) {
                if (refusedSince < 0) {
                    refusedSince = clock.now();
                } else if (clock.now() - refusedSince >= ticks(clock, kStallSeconds)) {
                    progress.finish();
                    std::fprintf(stderr, "halyard-sysex: %s stopped taking requests\n",
                                 line.output.port->name().c_str());
                    return false;
                }
                break;
            }
            refusedSince = -1;
            fetch.requestSent(clock.now());
        }
        const auto wait = std::chrono::duration_cast<Inbox::Clock::duration>(
            std::chrono::duration<double>(kLookSeconds));
        for (Message& message : line.inbox.take(Inbox::Clock::now() + wait)) {
            const protocol::DataSetParse parsed = protocol::parseDataSet(message);
            if (parsed.status == protocol::ParseStatus::Ok &&
                fetch.take(parsed.message, clock.now()) > 0) {
                keep(std::move(message));
            }
        }
        progress.show(fetch.job().received());
    }
    progress.finish();
    return true;
}

// Says how the fetch ended when not every byte came; answers the exit status.
int reportEnd(const engine::LibraryFetch& fetch, const Line& line, const std::string& wrote) {
    const engine::FetchJob& job = fetch.job();
    if (job.state() == engine::FetchJob::State::Received) {
        return 0;
    }
    if (job.state() == engine::FetchJob::State::NoAnswer) {
        std::fprintf(stderr,
                     "halyard-sysex: no answer from %s: check the cable and the instrument's "
                     "Device ID 17\n",
                     line.input.port->name().c_str());
    } else {
        std::fprintf(stderr, "halyard-sysex: partial answer from %s: %u of %u bytes%s\n",
                     line.input.port->name().c_str(), job.received(), job.expected(),
                     wrote.c_str());
    }
    return kExitFailure;
}

} // namespace

std::optional<std::vector<Message>> patchTo(const std::vector<Message>& messages,
                                            std::uint32_t selection, const std::string& path) {
    const Model model;
    device::PatchImage image(model.map);
    Message file;
    for (const Message& message : messages) {
        file.insert(file.end(), message.begin(), message.end());
    }
    const device::PatchFileRead read = device::readPatchFile(file, image);
    if (!read.ok) {
        std::fprintf(stderr,
                     "halyard-sysex: %s is not one patch, so it cannot go to %s: %s; nothing "
                     "sent\n",
                     path.c_str(), device::patchSelectionText(selection).c_str(),
                     read.reason.c_str());
        return std::nullopt;
    }
    const protocol::RolandFactory factory;
    return image.dataSets(factory, Device::patchBaseFor(selection));
}

int names(const Arguments& arguments) {
    Fetch names(false);
    engine::LibraryFetch& fetch = names.fetch;
    Line& line = names.line;
    if (!open(arguments, line)) {
        return kExitFailure;
    }
    fetch.startNames(platform::systemClock().now());
    ProgressLine progress("received", fetch.job().expected(), "bytes");
    if (!run(fetch, arguments, line, progress, [](Message&&) {})) {
        return kExitFailure;
    }
    engine::PatchNames came;
    fetch.copyNames(came);
    std::printf("%s", came.text().c_str());
    return reportEnd(fetch, line,
                     "; " + std::to_string(came.knownCount()) + " of " +
                         std::to_string(engine::PatchNames::kPatches) + " names");
}

int receiveBank(const Arguments& arguments) {
    Fetch bank(true);
    engine::LibraryFetch& fetch = bank.fetch;
    Line& line = bank.line;
    if (!open(arguments, line)) {
        return kExitFailure;
    }
    fetch.startBank(platform::systemClock().now());
    const engine::FetchJob& job = fetch.job();
    if (!arguments.usb) {
        // Each answer is a data set: its bytes and the framing of one message per block.
        const protocol::RolandFactory factory;
        const std::size_t framing =
            factory.messageLength({-1, -1, protocol::kCommandDataSet1, 0, {}});
        const std::size_t answerBytes = job.expected() + job.requestCount() * framing;
        const double minutes =
            ports::linkSeconds(answerBytes, ports::PortSender::Link::Din) / kSecondsPerMinute;
        std::fprintf(stderr,
                     "halyard-sysex: all %u user patches take about %.0f minutes on a 5-pin MIDI "
                     "cable (with the instrument on USB, add --usb)\n",
                     Device::kUserPatches, std::ceil(minutes));
    }
    ProgressLine progress("received", job.expected(), "bytes");
    std::vector<Message> answers;
    if (!run(fetch, arguments, line, progress,
             [&answers](Message&& message) { answers.push_back(std::move(message)); })) {
        return kExitFailure;
    }
    if (job.state() == engine::FetchJob::State::NoAnswer) {
        return reportEnd(fetch, line, "");
    }
    if (!writeFile(arguments.file, answers)) {
        std::fprintf(stderr, "halyard-sysex: cannot write %s\n", arguments.file.c_str());
        return kExitFailure;
    }
    const int status =
        reportEnd(fetch, line,
                  "; wrote " + std::to_string(answers.size()) + " messages to " + arguments.file);
    if (status == 0) {
        std::printf("received %u bytes in %zu messages, wrote %s\n", job.received(), answers.size(),
                    arguments.file.c_str());
    }
    return status;
}

} // namespace halyard::sysex
