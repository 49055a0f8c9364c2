// halyard-sysex: reads, sends and fetches system-exclusive files of the V-Synth XT.
//   halyard-sysex decode FILE.syx      the parameters each data set of the file sets
//   halyard-sysex ports                the MIDI outputs and inputs of this machine
//   halyard-sysex send FILE.syx ...    the file's messages to a port, paced like the plug-in
//   halyard-sysex receive ... -o FILE  fetches setup, system and a patch into a file
// Everything it reads, decodes, requests and paces comes from the core library, so it and the
// plug-in cannot disagree; this file parses words and prints.
#include "Arguments.h"
#include "device/Address.h"
#include "device/AddressMap.h"
#include "device/DataSetDecoder.h"
#include "device/FetchPlan.h"
#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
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
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::sysex {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::size_t kTextBuffer = 256;

constexpr const char* kUsage = R"(Usage: halyard-sysex decode FILE.syx
       halyard-sysex ports
       halyard-sysex send FILE.syx --port NAME [--usb]
       halyard-sysex receive --port NAME [--in NAME] [--patch temp:N|user:N] [--setup]
                             [--system] [--usb] [--timeout SECONDS] -o FILE.syx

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

receive: sends data requests (RQ1) for the chosen areas to the output NAME and writes the data
  sets the instrument answers on the input NAME (or --in NAME) to FILE.syx, in order. Areas:
  --setup, --system and --patch temp:1..16 or user:1..512; none given: setup, system and
  temp:1. It ends when every requested byte arrived or after --timeout seconds (default 2)
  without an answer.

A port is named by its full name or any part of it, in any case.

Exit status: 0 on success; 1 when a file cannot be read or is not SysEx, a port cannot be
opened, a send stalls, or the instrument answered nothing or only part; 2 when the command
line is malformed.
)";

// A send or receive longer than this shows its progress on a terminal.
constexpr double kProgressAfterSeconds = 1.0;
// How long a port may refuse messages before a send gives up.
constexpr double kStallSeconds = 5.0;

std::string addressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", address >> 24U,
                  (address >> 16U) & 0xFFU, (address >> 8U) & 0xFFU, address & 0xFFU);
    return text;
}

// Prints what the decoder finds, as it finds it.
class PrintingSink final : public device::DataSetSink {
public:
    explicit PrintingSink(const device::RolandVSynthXT& device) : device_(device) {}

    void value(std::size_t index, std::uint32_t value) noexcept override {
        const params::ParameterValueBits& p = device_.bits(index);
        char text[kTextBuffer];
        p.formatNormalized(sizeof text, text, p.normalizedOf(value));
        const std::string name(p.name());
        std::printf("  %zu, %s = %s\n", index, name.c_str(), text);
    }

    void unused(std::uint32_t address, std::span<const std::uint8_t> bytes,
                device::UnusedReason reason) noexcept override {
        const std::uint32_t last =
            device::advance7(address, static_cast<std::uint32_t>(bytes.size() - 1));
        std::printf("  bytes %s..%s: %s\n", addressText(address).c_str(), addressText(last).c_str(),
                    device::unusedReasonText(reason));
    }

private:
    const device::RolandVSynthXT& device_;
};

// The whole file, or nothing when it cannot be opened or read (a folder, no permission).
std::optional<std::vector<std::uint8_t>> readFile(const char* path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        in.exceptions(std::ios::badbit);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        return bytes;
    } catch (const std::ios::failure&) {
        return std::nullopt;
    }
}

// The text the host shows for "Int: Patch Select" at the patch holding `address`.
std::string patchText(const device::RolandVSynthXT& device, std::int32_t selection) {
    const params::ParameterValueBits& select = device.bits(device::kPatchSelect);
    char text[kTextBuffer];
    select.formatNormalized(sizeof text, text,
                            select.normalizedOf(static_cast<std::uint32_t>(selection)));
    return text;
}

int decode(const char* path) {
    const std::optional<std::vector<std::uint8_t>> file = readFile(path);
    if (!file) {
        std::fprintf(stderr, "halyard-sysex: cannot read %s\n", path);
        return kExitFailure;
    }
    const std::vector<protocol::SysExPiece> pieces = protocol::splitSysEx(*file);
    bool anyMessage = false;
    for (const auto& piece : pieces) {
        anyMessage = anyMessage || piece.kind == protocol::PieceKind::Message;
    }
    if (!anyMessage) {
        std::fprintf(stderr,
                     "halyard-sysex: %s is not a SysEx file: it holds no F0 .. F7 message\n", path);
        return kExitFailure;
    }

    const platform::ManualClock clock;
    const device::RolandVSynthXT device(clock);
    const device::AddressMap map(device);
    device::DataSetDecoder decoder(map);
    PrintingSink sink(device);
    for (const auto& piece : pieces) {
        if (piece.kind == protocol::PieceKind::Stray) {
            std::printf("offset %zu: %zu bytes outside any message\n", piece.offset,
                        piece.bytes.size());
            continue;
        }
        if (piece.kind == protocol::PieceKind::Unterminated) {
            std::printf("offset %zu: a message of %zu bytes without F7, ignored\n", piece.offset,
                        piece.bytes.size());
            continue;
        }
        const protocol::DataSetParse parsed = protocol::parseDataSet(piece.bytes);
        if (parsed.status != protocol::ParseStatus::Ok) {
            std::printf("offset %zu: %s, %s\n", piece.offset,
                        protocol::parseStatusText(parsed.status),
                        protocol::isOurs(parsed.status) ? "ignored" : "skipped");
            continue;
        }
        const std::uint32_t address = parsed.message.address;
        const std::int32_t selection = device::RolandVSynthXT::patchSelectionAt(address);
        std::uint32_t patchBase = device.patchBase();
        std::string where;
        if (selection >= 0) {
            patchBase = device::RolandVSynthXT::patchBaseFor(static_cast<std::uint32_t>(selection));
            where = ", patch " + patchText(device, selection);
        }
        std::printf("offset %zu: DT1 at %s, %zu data bytes%s\n", piece.offset,
                    addressText(address).c_str(), parsed.message.data.size(), where.c_str());
        decoder.decode(parsed.message, patchBase, sink);
    }
    decoder.flush(sink);
    return 0;
}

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
    if (pieces.empty()) {
        std::fprintf(stderr, "halyard-sysex: %s is not a SysEx file: it is empty; nothing sent\n",
                     path.c_str());
        return std::nullopt;
    }
    std::vector<std::vector<std::uint8_t>> messages;
    messages.reserve(pieces.size());
    for (const auto& piece : pieces) {
        messages.emplace_back(piece.bytes.begin(), piece.bytes.end());
    }
    return messages;
}

std::unique_ptr<ports::MidiPorts> systemPorts() {
    std::unique_ptr<ports::MidiPorts> midi = ports::openSystemPorts();
    if (!midi) {
        std::fprintf(stderr, "halyard-sysex: the MIDI system could not be opened\n");
    }
    return midi;
}

void reportOpenFailure(const char* direction, const std::string& name, ports::OpenStatus status) {
    if (status == ports::OpenStatus::NoSuchPort) {
        std::fprintf(stderr,
                     "halyard-sysex: no MIDI %s matches \"%s\" (halyard-sysex ports lists them)\n",
                     direction, name.c_str());
    } else {
        std::fprintf(stderr, "halyard-sysex: cannot open the MIDI %s \"%s\": %s\n", direction,
                     name.c_str(), ports::describe(status));
    }
}

int listPorts() {
    const std::unique_ptr<ports::MidiPorts> midi = systemPorts();
    if (!midi) {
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

// "sent 120/512 messages, 38%", rewritten in place on a terminal once the work has taken longer
// than a second; silent elsewhere (a pipe, a log).
class ProgressLine {
public:
    ProgressLine(const char* verb, std::size_t total, const char* unit)
        : verb_(verb), unit_(unit), total_(total), start_(std::chrono::steady_clock::now()),
          terminal_(isatty(STDERR_FILENO) == 1) {}

    void show(std::size_t done) {
        const auto now = std::chrono::steady_clock::now();
        if (!terminal_ || total_ == 0 ||
            std::chrono::duration<double>(now - start_).count() < kProgressAfterSeconds) {
            return;
        }
        const std::size_t percent = done * 100U / total_;
        if (shown_ && percent == lastPercent_ && done != total_) {
            return;
        }
        std::fprintf(stderr, "\r%s %zu/%zu %s, %zu%%", verb_, done, total_, unit_, percent);
        std::fflush(stderr);
        shown_ = true;
        lastPercent_ = percent;
    }
    // Ends the line, so that what follows starts on a fresh one.
    void finish() {
        if (shown_) {
            std::fprintf(stderr, "\n");
            shown_ = false;
        }
    }

private:
    const char* verb_;
    const char* unit_;
    std::size_t total_;
    std::chrono::steady_clock::time_point start_;
    bool terminal_;
    bool shown_ = false;
    std::size_t lastPercent_ = 0;
};

ports::PortSender::Link linkOf(const Arguments& arguments) {
    return arguments.usb ? ports::PortSender::Link::Usb : ports::PortSender::Link::Din;
}

int send(const Arguments& arguments) {
    const auto messages = readMessages(arguments.file);
    if (!messages) {
        return kExitFailure;
    }
    const std::unique_ptr<ports::MidiPorts> midi = systemPorts();
    if (!midi) {
        return kExitFailure;
    }
    const ports::Opened<ports::MidiOutput> output = midi->openOutput(arguments.port);
    if (output.status != ports::OpenStatus::Open) {
        reportOpenFailure("output", arguments.port, output.status);
        return kExitFailure;
    }
    ProgressLine progress("sent", messages->size(), "messages");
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

// What the input port delivers, handed from the backend's thread to the main thread. The
// handler holds the lock only to append a copy: a tool may take a lock there, the plug-in never.
class Inbox {
public:
    using Clock = std::chrono::steady_clock;

    void put(std::span<const std::uint8_t> message) {
        {
            const std::lock_guard lock(mutex_);
            messages_.emplace_back(message.begin(), message.end());
        }
        arrived_.notify_one();
    }
    // Waits until a message comes or `until`; answers those that came since the last call.
    std::vector<std::vector<std::uint8_t>> take(Clock::time_point until) {
        std::unique_lock lock(mutex_);
        arrived_.wait_until(lock, until, [&] { return !messages_.empty(); });
        std::vector<std::vector<std::uint8_t>> taken;
        taken.swap(messages_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::vector<std::uint8_t>> messages_;
};

bool writeFile(const std::string& path, const std::vector<std::vector<std::uint8_t>>& messages) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& message : messages) {
        out.write(reinterpret_cast<const char*>(message.data()),
                  static_cast<std::streamsize>(message.size()));
    }
    out.close();
    return static_cast<bool>(out);
}

int receive(const Arguments& arguments) {
    const platform::ManualClock unused;
    const device::RolandVSynthXT device(unused);
    const device::AddressMap map(device);
    const device::FetchPlan plan(map, arguments.areas);
    const std::uint32_t patchBase = device::RolandVSynthXT::patchBaseFor(arguments.patchSelection);
    const std::vector<device::AddressBlock> requested = plan.requests(patchBase);
    std::vector<std::vector<std::uint8_t>> requests;
    const protocol::RolandFactory factory;
    for (const protocol::OutgoingMessage& request : plan.requestMessages(factory, patchBase)) {
        requests.emplace_back(request.bytes().begin(), request.bytes().end());
    }

    const std::unique_ptr<ports::MidiPorts> midi = systemPorts();
    if (!midi) {
        return kExitFailure;
    }
    Inbox inbox;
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

    device::FetchProgress progress(requested);
    ProgressLine line("received", progress.expected(), "bytes");
    std::vector<std::vector<std::uint8_t>> answers;
    auto lastActivity = Inbox::Clock::now();
    const auto timeout = std::chrono::duration_cast<Inbox::Clock::duration>(
        std::chrono::duration<double>(arguments.timeoutSeconds));
    // Keeps every data set of ours that brings requested bytes not seen before, in arrival order.
    const auto collect = [&](Inbox::Clock::time_point until) {
        for (std::vector<std::uint8_t>& message : inbox.take(until)) {
            const protocol::DataSetParse parsed = protocol::parseDataSet(message);
            if (parsed.status != protocol::ParseStatus::Ok) {
                continue;
            }
            lastActivity = Inbox::Clock::now();
            if (progress.arrived(parsed.message.address, parsed.message.data.size()) > 0) {
                answers.push_back(std::move(message));
            }
        }
        line.show(progress.received());
    };

    const std::size_t sent = ports::sendPaced(
        *output.port, requests, platform::systemClock(), linkOf(arguments),
        [&](std::size_t) {
            lastActivity = Inbox::Clock::now();
            collect(lastActivity); // answers to earlier requests, without waiting
        },
        kStallSeconds);
    if (sent < requests.size()) {
        line.finish();
        std::fprintf(stderr,
                     "halyard-sysex: %s stopped taking messages: sent %zu of %zu requests\n",
                     output.port->name().c_str(), sent, requests.size());
        return kExitFailure;
    }
    while (!progress.complete() && Inbox::Clock::now() < lastActivity + timeout) {
        collect(lastActivity + timeout);
    }
    line.finish();

    if (answers.empty()) {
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
    if (!progress.complete()) {
        std::fprintf(stderr,
                     "halyard-sysex: partial answer from %s: %u of %u bytes; wrote %zu messages to "
                     "%s\n",
                     input.port->name().c_str(), progress.received(), progress.expected(),
                     answers.size(), arguments.file.c_str());
        return kExitFailure;
    }
    std::printf("received %u bytes in %zu messages, wrote %s\n", progress.received(),
                answers.size(), arguments.file.c_str());
    return 0;
}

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
        }
        return halyard::sysex::kExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "halyard-sysex: %s\n", error.what());
        return halyard::sysex::kExitFailure;
    }
}
