#pragma once

#include "device/AddressMap.h"
#include "device/FetchPlan.h"
#include "device/PatchImage.h"
#include "engine/FetchJob.h"
#include "engine/PatchNames.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"
#include "protocol/RolandParser.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard::engine {

// One fetch of the librarian, the same for the plug-in and halyard-sysex: the names of the 512
// user patches (a request for the first twelve bytes of each patch's common block), one patch
// (the patch blocks of a temporary or user patch) or the whole bank (the patch blocks of every
// user patch). A FetchJob counts the answers; what answers is kept here: the names, or the patch
// as a PatchImage. A bank is only counted: its caller keeps the data sets themselves.
//
// The requests leave a few at a time (kWindow waiting for their answers; see FetchJob::due), so
// that the instrument never has hundreds of answers to give at once.
//
// Storage is taken at construction; no operation after it allocates. Not thread-safe: one
// thread drives a fetch (the plug-in hands it between threads: see Librarian).
class LibraryFetch {
public:
    enum class Task : std::uint8_t { None, Names, Patch, Bank };
    // Requests that may wait for their answers at a time: enough to cover a round trip through a
    // host's blocks, few enough that the instrument has at most a few hundred bytes to answer.
    static constexpr std::size_t kWindow = 4;
    // How long a request's answer may keep the next request waiting: the instrument drops a
    // request now and then. The longest patch block takes about 60 ms on a 5-pin cable.
    static constexpr double kPatienceSeconds = 0.25;

    // With `bank` it has room for the requests of every user patch's blocks at once (halyard-sysex
    // receive --bank); without, for the names or one patch.
    LibraryFetch(const device::AddressMap& map, bool bank);

    // Each begins its fetch at `now`, forgetting any earlier one; false when it cannot (a bank
    // without the room, a selection outside the patches).
    bool startNames(std::int64_t now) noexcept;
    // `selection` is a "Patch Select" value: 0-15 the temporary patches, 16-527 the user patches.
    bool startPatch(std::uint32_t selection, std::int64_t now) noexcept;
    bool startBank(std::int64_t now) noexcept;
    void stop() noexcept;

    // Writes into `out` the data request that may leave at `now` (at most kWindow waiting, or
    // `patience` ticks without news); false, leaving it empty, when none may.
    bool nextRequest(std::int64_t now, std::int64_t patience,
                     const protocol::RolandFactory& factory,
                     protocol::OutgoingMessage& out) const noexcept;
    // The request `nextRequest` wrote has left at `now`.
    void requestSent(std::int64_t now) noexcept { job_.requestSent(now); }
    // A data set of the instrument's arrived at `now`: counted, and for names and a patch kept.
    // Answers the requested bytes it brought (see FetchJob::arrived).
    std::uint32_t take(const protocol::DataSet& message, std::int64_t now) noexcept;
    // Moves the state on at `now`: Received, or after `silence` ticks of silence Incomplete or
    // NoAnswer (see FetchJob::update).
    FetchJob::State update(std::int64_t now, std::int64_t silence) noexcept {
        return job_.update(now, silence);
    }

    [[nodiscard]] Task task() const noexcept { return task_; }
    // The "Patch Select" value of the patch a Patch fetch asks for.
    [[nodiscard]] std::uint32_t selection() const noexcept { return selection_; }
    [[nodiscard]] const FetchJob& job() const noexcept { return job_; }
    // The requests a bank asks for per patch, and in all.
    [[nodiscard]] std::size_t requestsPerPatch() const noexcept { return patchPlan_.count(); }

    // Names: whether every character of slot `slot`'s name came (0 for user:001).
    [[nodiscard]] bool nameArrived(std::size_t slot) const noexcept;
    // Sets in `names` every name that came.
    void copyNames(PatchNames& names) const noexcept;
    [[nodiscard]] std::size_t namesArrived() const noexcept;
    // Patch: what came of the patch, at its offsets.
    [[nodiscard]] const device::PatchImage& image() const noexcept { return image_; }

private:
    bool begin(Task task, std::size_t count, std::int64_t now) noexcept;
    void keepName(std::uint64_t first, std::span<const std::uint8_t> data) noexcept;

    device::FetchPlan patchPlan_; // the blocks of one patch
    std::uint32_t nameOffset_;    // linear, in the patch
    std::uint32_t nameLength_;
    std::vector<device::AddressBlock> requests_; // sized once
    FetchJob job_;
    Task task_ = Task::None;
    std::uint32_t selection_ = 0;

    // Names: the characters that came, and which of them did.
    std::array<std::array<char, PatchNames::kLength>, PatchNames::kPatches> names_{};
    std::array<std::bitset<PatchNames::kLength>, PatchNames::kPatches> nameChars_{};
    device::PatchImage image_;
};

} // namespace halyard::engine
