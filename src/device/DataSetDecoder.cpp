/*
 * Cuts each incoming data set at patch boundaries and turns the pieces into parameter values or
 * reports of unused bytes. decode first settles a parameter held from the packet before, through
 * continuePending or flush, then hands pieces to decodeRegion, which walks the map entries the
 * bytes touch and passes whole ones to emit. Positions are linear inside and packed again for the
 * sink. pending_ carries over between calls, so packets must be decoded in the order they arrive.
 */
#include "device/DataSetDecoder.h"

#include "device/Address.h"
#include "device/RolandVSynthXT.h"

#include <algorithm>

namespace halyard::device {

namespace {

std::uint32_t packedAt(std::uint64_t position) noexcept {
    return advance7(0, static_cast<std::uint32_t>(position));
}

} // namespace

const char* unusedReasonText(UnusedReason reason) noexcept {
    switch (reason) {
    case UnusedReason::OutsideMap:
        return "address outside the map";
    case UnusedReason::Gap:
        return "gap between parameters";
    case UnusedReason::PartOfParameter:
        return "part of a parameter only";
    case UnusedReason::OtherPatch:
        return "a patch that is not selected";
    }
    // Reached only by a value that is none of the enumerators, since the switch has no default.
    return "unknown";
}

void DataSetDecoder::decode(const protocol::DataSet& message, std::uint32_t patchBase, DataSetSink& sink) noexcept {
    if (message.data.empty()) {
        return;
    }
    std::uint64_t position = linear7(message.address);
    std::span<const std::uint8_t> data = message.data;
    if (pending_.count > 0) {
        // Held bytes may grow only from the very next position and under the same patch base.
        // After a change of patch they belong to the old selection, so they are reported instead.
        if (pending_.next == position && pending_.patchBase == patchBase) {
            // This may use up the whole message: with 3 bytes missing and 1 arriving, the
            // parameter stays held and the loop below has nothing to do.
            const std::size_t taken = continuePending(data, sink);
            position += taken;
            data = data.subspan(taken);
        } else {
            flush(sink);
        }
    }
    // Patch bases are multiples of a patch's span, so cutting at those multiples gives pieces
    // that lie wholly in one patch or wholly outside every patch.
    const std::uint64_t selected = linear7(patchBase);
    while (!data.empty()) {
        if (position >= kAddressSpaceSize) {
            // Positions only grow, so once one is past the address space the rest is too, and it
            // goes out as one report.
            sink.unused(packedAt(position), data, UnusedReason::OutsideMap);
            return;
        }
        const std::uint64_t region = position - position % AddressMap::kPatchSpan;
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), region + AddressMap::kPatchSpan - position));
        const std::span<const std::uint8_t> piece = data.first(length);
        const bool last = length == data.size();
        if (region == selected) {
            // Patch entries count from the patch's own start, so the region is the origin here;
            // absolute entries use origin 0.
            decodeRegion(AddressSpace::Patch, static_cast<std::uint32_t>(region), position, piece, patchBase, last,
                         sink);
        } else if (RolandVSynthXT::patchSelectionAt(packedAt(region)) >= 0) {
            sink.unused(packedAt(position), piece, UnusedReason::OtherPatch);
        } else {
            decodeRegion(AddressSpace::Absolute, 0, position, piece, patchBase, last, sink);
        }
        position += length;
        data = data.subspan(length);
    }
}

void DataSetDecoder::decodeRegion(AddressSpace space, std::uint32_t origin, std::uint64_t first,
                                  std::span<const std::uint8_t> data, std::uint32_t patchBase, bool lastRegion,
                                  DataSetSink& sink) noexcept {
    const std::uint64_t begin = first - origin; // positions counted as the entries count them
    const std::uint64_t end = begin + data.size();
    const std::span<const MapEntry> all = map_.entries(space);
    const std::span<const MapEntry> hit = map_.overlapping(space, begin, data.size());
    const auto bytesBetween = [&](std::uint64_t from, std::uint64_t to) {
        return data.subspan(static_cast<std::size_t>(from - begin), static_cast<std::size_t>(to - from));
    };
    // Unused bytes between two parameters of this region (one patch, the setup area, the system
    // area) are a gap; before the region's first parameter or after its last they lie outside the
    // map.
    const std::uint64_t regionStart = begin - begin % AddressMap::kPatchSpan;
    // Index in `all` of the first entry hit. The subtraction needs `hit` to be a view into `all`.
    const std::size_t before = static_cast<std::size_t>(hit.data() - all.data());
    const auto inRegion = [&](std::size_t k) {
        return k < all.size() && all[k].start >= regionStart && all[k].start < regionStart + AddressMap::kPatchSpan;
    };
    // `next` is the index of the entry after the bytes. Neighbours are looked up in all entries,
    // not just those hit, so data lying wholly between two parameters still counts as a gap.
    const auto reportUnused = [&](std::uint64_t from, std::uint64_t to, std::size_t next) {
        if (to > from) {
            const bool gap = next > 0 && inRegion(next - 1) && inRegion(next);
            sink.unused(packedAt(origin + from), bytesBetween(from, to),
                        gap ? UnusedReason::Gap : UnusedReason::OutsideMap);
        }
    };
    std::uint64_t at = begin;
    for (std::size_t k = 0; k < hit.size(); ++k) {
        const MapEntry& entry = hit[k];
        // An entry that began before the data gives an empty range here, which reports nothing.
        reportUnused(at, std::max<std::uint64_t>(at, entry.start), before + k);
        at = std::max<std::uint64_t>(at, entry.start);
        const std::uint64_t stop = std::min<std::uint64_t>(entry.end(), end);
        if (entry.start < begin) {
            sink.unused(packedAt(origin + at), bytesBetween(at, stop), UnusedReason::PartOfParameter);
        } else if (entry.end() > end && lastRegion && entry.size <= kMaxParameterBytes) {
            // Cut by the end of the packet: held for the next one.
            const std::span<const std::uint8_t> head = bytesBetween(at, stop);
            // Fits because the entry is no longer than the store. Only the last piece gets here,
            // as an earlier one is followed by more of the same packet.
            std::copy(head.begin(), head.end(), pending_.bytes.begin());
            pending_.count = static_cast<std::uint8_t>(head.size());
            pending_.entry = entry;
            pending_.origin = origin;
            pending_.patchBase = patchBase;
            // `stop` is the end of the data here. A 4-byte entry at 10 in data that ends before 12
            // leaves 2 bytes held and `next` at 12, counted from the origin.
            pending_.next = origin + stop;
        } else if (entry.end() > end) {
            // Cut at the end of a piece that is not the last, or too long to be held.
            sink.unused(packedAt(origin + at), bytesBetween(at, stop), UnusedReason::PartOfParameter);
        } else {
            emit(entry, bytesBetween(at, stop), sink);
        }
        at = stop;
    }
    // With no entry hit, this reports the whole piece.
    reportUnused(at, end, before + hit.size());
}

// Takes no more than the parameter still lacks. Until it is whole, the count and `next` advance
// together, so a further packet can continue it.
std::size_t DataSetDecoder::continuePending(std::span<const std::uint8_t> data, DataSetSink& sink) noexcept {
    const std::size_t missing = pending_.entry.size - pending_.count;
    const std::size_t taken = std::min(missing, data.size());
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(taken), pending_.bytes.begin() + pending_.count);
    pending_.count = static_cast<std::uint8_t>(pending_.count + taken);
    pending_.next += taken;
    if (taken == missing) {
        emit(pending_.entry, {pending_.bytes.data(), pending_.count}, sink);
        pending_.count = 0;
    }
    return taken;
}

void DataSetDecoder::flush(DataSetSink& sink) noexcept {
    if (pending_.count == 0) {
        return;
    }
    const std::uint8_t count = pending_.count;
    // Only the count marks bytes as held, so clearing it leaves the bytes themselves readable for
    // the report.
    pending_.count = 0;
    // An entry is held only when its first byte was in the data, so the held bytes begin at the
    // entry's start.
    sink.unused(packedAt(pending_.origin + pending_.entry.start), {pending_.bytes.data(), count},
                UnusedReason::PartOfParameter);
}

// Needs the entry's complete bytes; callers report partial ones as unused instead.
void DataSetDecoder::emit(const MapEntry& entry, std::span<const std::uint8_t> bytes,
                          DataSetSink& sink) const noexcept {
    const params::ParameterValueBits& p = map_.device().bits(entry.index);
    sink.value(entry.index, p.clampToRange(p.decodeInteger(bytes)));
}

} // namespace halyard::device
