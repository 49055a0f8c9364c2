// libFuzzer target: arbitrary bytes through the .syx splitter, the DT1 and RQ1 parsers and the
// data-set decoder. The first byte picks the selected patch; the rest is a stream of messages
// decoded one after another by one decoder, so packets cut a parameter and join again.
//
// Beyond the sanitizers it checks what the decoder promises: every value lies inside its
// parameter's range, and every data byte it is given comes out exactly once, as part of a value
// or as an unused byte.
#include "device/AddressMap.h"
#include "device/DataSetDecoder.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"
#include "protocol/SysExSplitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using namespace halyard;

class CheckingSink final : public device::DataSetSink {
public:
    explicit CheckingSink(const device::RolandVSynthXT& device) : device_(device) {}

    void value(std::size_t index, std::uint32_t value) noexcept override {
        if (index >= device_.parameterCount()) {
            std::abort();
        }
        const params::ParameterValueBits& p = device_.bits(index);
        if (p.status() != params::kStatusSysEx || value < p.minimum() || value > p.maximum()) {
            std::abort();
        }
        bytesOut += p.size();
    }

    void unused(std::uint32_t address, std::span<const std::uint8_t> bytes,
                device::UnusedReason /*reason*/) noexcept override {
        if (bytes.empty() || (address & 0x80808080U) != 0) {
            std::abort();
        }
        bytesOut += bytes.size();
    }

    std::size_t bytesOut = 0;

private:
    const device::RolandVSynthXT& device_;
};

struct Fixture {
    platform::ManualClock clock;
    device::RolandVSynthXT device{clock};
    device::AddressMap map{device};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fixture fixture;
    const std::span<const std::uint8_t> input(data, size);
    if (input.empty()) {
        return 0;
    }
    // The whole input as one message, too: the parsers must take any bytes.
    const protocol::DataRequestParse request = protocol::parseDataRequest(input);
    if (request.status == protocol::ParseStatus::Ok &&
        ((request.message.address | request.message.size) & 0x80808080U) != 0) {
        std::abort();
    }
    const std::uint32_t base =
        device::RolandVSynthXT::patchBaseFor(static_cast<std::uint32_t>(input[0]) * 5U % 528U);
    device::DataSetDecoder decoder(fixture.map);
    CheckingSink sink(fixture.device);
    std::size_t bytesIn = 0;
    std::vector<std::uint8_t> repaired;
    for (const auto& piece : protocol::splitSysEx(input.subspan(1))) {
        protocol::DataSetParse parsed = protocol::parseDataSet(piece.bytes);
        if (parsed.status == protocol::ParseStatus::BadChecksum) {
            // Random bytes rarely carry a right checksum: mend it, so the decoder gets to see
            // them and not only the parser.
            repaired.assign(piece.bytes.begin(), piece.bytes.end());
            const std::size_t at = repaired.size() - 2;
            repaired[at] = 0;
            repaired[at] = protocol::checksumOf(
                std::span<const std::uint8_t>(repaired).subspan(6, repaired.size() - 8));
            parsed = protocol::parseDataSet(repaired);
        }
        if (parsed.status != protocol::ParseStatus::Ok) {
            continue;
        }
        if ((parsed.message.address & 0x80808080U) != 0 || parsed.message.data.empty()) {
            std::abort();
        }
        bytesIn += parsed.message.data.size();
        decoder.decode(parsed.message, base, sink);
    }
    decoder.flush(sink);
    if (sink.bytesOut != bytesIn) {
        std::abort();
    }
    return 0;
}
