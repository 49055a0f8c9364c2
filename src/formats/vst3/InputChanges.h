#pragma once

#include "vst3/Interfaces.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

// The host's parameter changes of one block, in the order they happen: the host gives one queue
// per parameter, each in rising sample offset, and the points of all queues are merged by
// offset (equal offsets in queue order), so that a change that came first in the block reaches
// the engine first (a "Patch Select" before the patch values that follow it).
//
// [audio thread] The merge works in arrays sized once; it allocates nothing per block.
class InputChanges {
public:
    // Room to merge `queues` queues at once (allocates; throws std::bad_alloc). A block with more
    // queues hands the rest on after the merge, queue after queue.
    explicit InputChanges(std::size_t queues) : heap_(queues) {}

    // Calls `apply(id, value)` for every point of `changes` in the order above.
    template <class Apply> void forEach(abi::IParameterChanges& changes, Apply&& apply) noexcept {
        const std::int32_t queues = std::max(changes.getParameterCount(), 0);
        const auto merged =
            static_cast<std::int32_t>(std::min(static_cast<std::size_t>(queues), heap_.size()));
        std::size_t size = 0;
        for (std::int32_t q = 0; q < merged; ++q) {
            Cursor cursor{};
            if (start(changes, q, cursor)) {
                heap_[size++] = cursor;
                std::push_heap(heap_.begin(), heap_.begin() + static_cast<std::ptrdiff_t>(size),
                               later);
            }
        }
        while (size > 0) {
            std::pop_heap(heap_.begin(), heap_.begin() + static_cast<std::ptrdiff_t>(size), later);
            Cursor& cursor = heap_[size - 1];
            apply(cursor.id, cursor.value);
            if (next(cursor)) {
                std::push_heap(heap_.begin(), heap_.begin() + static_cast<std::ptrdiff_t>(size),
                               later);
            } else {
                --size;
            }
        }
        for (std::int32_t q = merged; q < queues; ++q) {
            Cursor cursor{};
            for (bool more = start(changes, q, cursor); more; more = next(cursor)) {
                apply(cursor.id, cursor.value);
            }
        }
    }

private:
    struct Cursor {
        abi::IParamValueQueue* queue;
        abi::ParamID id;
        std::int32_t queueIndex;
        std::int32_t points;
        std::int32_t point;
        std::int32_t offset;
        abi::ParamValue value;
    };

    // The heap keeps the earliest point on top.
    static bool later(const Cursor& a, const Cursor& b) noexcept {
        return a.offset != b.offset ? a.offset > b.offset : a.queueIndex > b.queueIndex;
    }

    // Reads point `cursor.point` of the cursor's queue; false when there is none.
    static bool read(Cursor& cursor) noexcept {
        while (cursor.point < cursor.points) {
            if (cursor.queue->getPoint(cursor.point, &cursor.offset, &cursor.value) ==
                abi::kResultOk) {
                return true;
            }
            ++cursor.point; // a point the host cannot give is skipped
        }
        return false;
    }

    static bool start(abi::IParameterChanges& changes, std::int32_t q, Cursor& cursor) noexcept {
        abi::IParamValueQueue* queue = changes.getParameterData(q);
        if (queue == nullptr) {
            return false;
        }
        cursor = {queue, queue->getParameterId(), q, queue->getPointCount(), 0, 0, 0.0};
        return read(cursor);
    }

    static bool next(Cursor& cursor) noexcept {
        ++cursor.point;
        return read(cursor);
    }

    std::vector<Cursor> heap_;
};

} // namespace halyard::formats::vst3
