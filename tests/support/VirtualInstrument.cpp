/*
 * Simulates the instrument as a sparse map from linear address to byte. Incoming messages go
 * through receive(), which stores controllers, writes data sets into the map or turns a data
 * request into packets built from it. The helpers that fill, name and read parameters use the same
 * map, so what they write can be requested over MIDI and what arrives by MIDI can be decoded
 * again. Addresses are packed at the interface and linear inside, with the conversion made on the
 * way in and out.
 */
#include "support/VirtualInstrument.h"

#include "device/Address.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"

#include <algorithm>
#include <random>

namespace halyard::test {

namespace {

constexpr std::uint8_t kControlChangeChannel1 = 0xB0;

std::uint32_t addressOf(const params::ParameterValue& p, std::uint32_t patchBase) {
    return p.hasFlag(params::kPatchRelative) ? p.address() + patchBase : p.address();
}

} // namespace

Message dataSet(std::uint32_t address, std::span<const std::uint8_t> data) {
    const protocol::RolandFactory factory;
    const protocol::SysExRequest request{-1, -1, protocol::kCommandDataSet1, address, data};
    // The buffer must have its final size before writeMessage fills it, so the length is asked for
    // first.
    Message packet(factory.messageLength(request));
    factory.writeMessage(packet, request);
    return packet;
}

std::vector<Message> VirtualInstrument::receive(std::span<const std::uint8_t> message) {
    if (message.size() == 3 && message[0] == kControlChangeChannel1) {
        // Both data bytes must be below 0x80; this also keeps the number inside the 128 entries of
        // controllers_.
        if (message[1] < 0x80 && message[2] < 0x80) {
            controllers_[message[1]] = message[2];
        } else {
            ++badMessages_;
        }
        return {};
    }
    const protocol::DataSetParse set = protocol::parseDataSet(message);
    if (set.status == protocol::ParseStatus::Ok) {
        write(set.message.address, set.message.data);
        ++dataSetsApplied_;
        return {};
    }
    // Only a message that parsed as some other command is tried as a data request. If that fails
    // too, the data set's status still decides below whether it counts as bad.
    if (set.status == protocol::ParseStatus::OtherCommand) {
        const protocol::DataRequestParse request = protocol::parseDataRequest(message);
        if (request.status == protocol::ParseStatus::Ok) {
            return answer(request.message.address, request.message.size);
        }
    }
    // Someone else's messages and everything that is not system exclusive pass by unnoticed.
    if (protocol::isOurs(set.status)) {
        ++badMessages_;
    }
    return {};
}

void VirtualInstrument::write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    // Converted once, so that a plain increment steps correctly over 7-bit boundaries: the byte
    // after packed 0x7F belongs to packed 0x100, which is the next linear position.
    std::uint32_t position = device::linear7(address);
    for (const std::uint8_t byte : bytes) {
        memory_[position++] = byte;
    }
}

std::optional<std::uint8_t> VirtualInstrument::byteAt(std::uint32_t address) const {
    const auto found = memory_.find(device::linear7(address));
    if (found == memory_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::uint32_t> VirtualInstrument::fillRandom(const device::RolandVSynthXT& device,
                                                         std::uint32_t patchBase,
                                                         std::uint32_t seed) {
    // The generator is local and seeded on each call, so the same seed and device give the same
    // values again with the same standard library.
    std::mt19937 random(seed);
    std::vector<std::uint32_t> values(device.parameterCount(), 0);
    for (std::size_t i = 0; i < device.parameterCount(); ++i) {
        const params::ParameterValueBits& p = device.bits(i);
        // Skipped before drawing, so parameters without a data-set address do not use up random
        // numbers.
        if (p.status() != params::kStatusSysEx) {
            continue;
        }
        std::uniform_int_distribution<std::uint32_t> pick(p.minimum(), p.maximum());
        values[i] = pick(random);
        std::array<std::uint8_t, 8> bytes{};
        // The encoder returns how many bytes it produced, and only those are written; the rest of
        // the buffer is unused.
        const int length = p.encodeInteger(values[i], bytes);
        write(addressOf(p, patchBase), std::span(bytes).first(static_cast<std::size_t>(length)));
    }
    return values;
}

void VirtualInstrument::nameUserPatch(const device::RolandVSynthXT& device, std::uint32_t slot,
                                      std::string_view name) {
    const device::TextGroup& group = device.layout().patchName();
    const std::uint32_t base =
        device::RolandVSynthXT::patchBaseFor(device::RolandVSynthXT::kTempPatches + slot);
    std::vector<std::uint8_t> bytes(group.characters.size(), ' ');
    // The shorter length wins: a long name is cut to the group, a short one leaves the spaces
    // already there.
    std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
    // Written as one run from the first character's address, which relies on the name's characters
    // lying one byte apart in index order.
    write(addressOf(device.parameter(group.characters.first), base), bytes);
}

std::optional<std::string> VirtualInstrument::patchName(const device::RolandVSynthXT& device,
                                                        std::uint32_t patchBase) const {
    const device::TextGroup& group = device.layout().patchName();
    std::string name;
    for (std::size_t index = group.characters.first; index < group.characters.end; ++index) {
        const std::optional<std::uint32_t> code = valueOf(device, index, patchBase);
        if (!code) {
            return std::nullopt;
        }
        name += static_cast<char>(*code);
    }
    return name;
}

std::optional<std::uint32_t> VirtualInstrument::valueOf(const device::RolandVSynthXT& device,
                                                        std::size_t index,
                                                        std::uint32_t patchBase) const {
    const params::ParameterValueBits& p = device.bits(index);
    if (p.status() != params::kStatusSysEx) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    const std::uint32_t start = addressOf(p, patchBase);
    for (std::uint32_t k = 0; k < p.size(); ++k) {
        // Stepping with advance7 keeps the packed address valid when a parameter crosses a 7-bit
        // boundary. One missing byte makes the whole value absent, so a partial value is never
        // decoded.
        const auto byte = byteAt(device::advance7(start, k));
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(*byte);
    }
    return p.decodeInteger(bytes);
}

std::vector<Message> VirtualInstrument::answer(std::uint32_t address, std::uint32_t size) const {
    const std::uint32_t first = device::linear7(address);
    const std::uint32_t count = device::linear7(size);
    // Only the first address decides whether there is an answer at all; holes further on are left
    // out of the packets.
    if (count == 0 || !memory_.contains(first)) {
        return {};
    }
    std::vector<Message> packets;
    std::vector<std::uint8_t> data;
    std::uint32_t dataStart = first;
    // Closes the current run as one packet. dataStart is linear, so it is packed again by
    // advancing from address 0; data is emptied for the next run.
    const auto send = [&] {
        if (data.empty()) {
            return;
        }
        packets.push_back(dataSet(device::advance7(0, dataStart), data));
        data.clear();
    };
    // Summed in 64 bits, so a request near the top of the 32-bit range cannot wrap round to a
    // small end.
    const std::uint64_t end = std::uint64_t{first} + count;
    for (auto it = memory_.lower_bound(first); it != memory_.end() && it->first < end; ++it) {
        // A packet carries consecutive addresses only: a hole in memory starts the next one.
        if (!data.empty() &&
            (it->first != dataStart + data.size() || data.size() == maxPacketData_)) {
            // A full packet is sent only when another byte follows: with a limit of 256, 600
            // consecutive bytes leave as 256, 256 and, after the loop, 88.
            send();
        }
        if (data.empty()) {
            dataStart = it->first;
        }
        data.push_back(it->second);
    }
    // The loop sends a run only on meeting the byte after it, so the last run is still pending
    // here.
    send();
    return packets;
}

std::optional<std::uint8_t> VirtualInstrument::controller(std::uint8_t number) const {
    // Numbers from 128 up have no entry and give nothing, as does a controller that was never
    // received.
    return number < controllers_.size() ? controllers_[number] : std::nullopt;
}

} // namespace halyard::test
