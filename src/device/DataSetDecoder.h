#pragma once

#include "device/AddressMap.h"
#include "protocol/RolandParser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::device {

// Why bytes of a data set gave no value.
enum class UnusedReason : std::uint8_t {
    OutsideMap,      // before the first or after the last parameter of its area, or in no area
    Gap,             // between two parameters of one area (a patch, the setup, the system settings)
    PartOfParameter, // only part of a parameter's bytes, and no neighbouring packet completed them
    OtherPatch,      // a patch other than the selected one
};

[[nodiscard]] const char* unusedReasonText(UnusedReason reason) noexcept;

// Where a decoder sends what it found, in the order of the bytes.
class DataSetSink {
public:
    DataSetSink() = default;
    virtual ~DataSetSink() = default;
    DataSetSink(const DataSetSink&) = delete;
    DataSetSink& operator=(const DataSetSink&) = delete;
    DataSetSink(DataSetSink&&) = delete;
    DataSetSink& operator=(DataSetSink&&) = delete;

    // Parameter `index` holds `value`, already inside the parameter's range.
    virtual void value(std::size_t index, std::uint32_t value) noexcept = 0;
    // `bytes` from packed `address` on were not used. The bytes are borrowed for the call.
    virtual void unused(std::uint32_t address, std::span<const std::uint8_t> bytes, UnusedReason reason) noexcept = 0;
};

// Turns the data sets the instrument sends into parameter values. Every parameter whose data
// bytes all arrived gives its integer, decoded with the parameter's own layout and moved into its
// range when the instrument sent a value outside it. Patch parameters are read only at the
// selected patch base. The instrument splits long answers into packets of 256 data bytes, which
// may cut a multi-byte parameter: the bytes of that one parameter are held until the next packet
// continues it at the next address, or reported unused when it does not.
//
// Allocates nothing and holds only a fixed store for that one parameter. [audio thread]
class DataSetDecoder {
public:
    explicit DataSetDecoder(const AddressMap& map) noexcept : map_(map) {}

    // `patchBase` is the selected patch's base, as RolandVSynthXT::patchBaseFor answers it (the
    // device's patchBase()); only patch data at that base gives values. An empty message changes
    // nothing.
    void decode(const protocol::DataSet& message, std::uint32_t patchBase, DataSetSink& sink) noexcept;
    // Reports the bytes of a parameter still waiting for its next packet, and forgets them.
    void flush(DataSetSink& sink) noexcept;
    [[nodiscard]] bool holdsPartial() const noexcept { return pending_.count > 0; }

private:
    static constexpr std::size_t kMaxParameterBytes = 8;

    struct Pending {
        std::uint64_t next = 0;      // position of the byte that would continue it
        std::uint32_t patchBase = 0; // the patch base it was read at
        std::uint32_t origin = 0;    // the position its entry's start counts from
        MapEntry entry{};
        std::uint8_t count = 0; // bytes held; 0 when nothing is held
        std::array<std::uint8_t, kMaxParameterBytes> bytes{};
    };

    // Decodes the bytes of one region (one patch's span) whose entries count from `origin`.
    void decodeRegion(AddressSpace space, std::uint32_t origin, std::uint64_t first, std::span<const std::uint8_t> data,
                      std::uint32_t patchBase, bool lastRegion, DataSetSink& sink) noexcept;
    // Continues the held parameter with the bytes at the front of `data`; answers how many it took.
    std::size_t continuePending(std::span<const std::uint8_t> data, DataSetSink& sink) noexcept;
    void emit(const MapEntry& entry, std::span<const std::uint8_t> bytes, DataSetSink& sink) const noexcept;

    const AddressMap& map_;
    Pending pending_;
};

} // namespace halyard::device
