#pragma once

// The host's side of the VST 3 binary interface, for the programs that load the plug-in the way
// a host does (halyard-host, the module tests): a byte stream for states, event and parameter
// change lists for blocks, the host's context, a component handler, a run loop and a frame for
// the editor. None of it is part of a plug-in: these objects allocate as they grow.
//
// Every object here belongs to the program that made it and lives longer than any plug-in call
// that sees it, so its addRef and release count nothing (as hosts do for such objects).
// Threads: each object is used by one thread at a time, the program's.

#include "vst3/Interfaces.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace halyard::vst3::host {

// An interface object owned by the host program: it answers for I and FUnknown only, and its
// reference count is the program's business.
template <class I> class Owned : public I {
public:
    tresult HALYARD_VST3CALL queryInterface(const TUID* iid, void** out) noexcept override;
    std::uint32_t HALYARD_VST3CALL addRef() noexcept override { return 1; }
    std::uint32_t HALYARD_VST3CALL release() noexcept override { return 1; }

protected:
    Owned() = default;
    ~Owned() = default;
    Owned(const Owned&) = default;
    Owned& operator=(const Owned&) = default;
};

// Bytes in memory with one position for reading and writing, as a host's state stream.
class ByteStream final : public Owned<IBStream> {
public:
    ByteStream() = default;
    explicit ByteStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    tresult HALYARD_VST3CALL read(void* buffer, std::int32_t bytes,
                                  std::int32_t* bytesRead) noexcept override;
    tresult HALYARD_VST3CALL write(const void* buffer, std::int32_t bytes,
                                   std::int32_t* bytesWritten) noexcept override;
    tresult HALYARD_VST3CALL seek(std::int64_t position, SeekMode mode,
                                  std::int64_t* newPosition) noexcept override;
    tresult HALYARD_VST3CALL tell(std::int64_t* position) noexcept override;

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
    // Each read delivers at most this many bytes (0: all asked), as some hosts' streams do.
    void limitReads(std::int32_t bytes) noexcept { readLimit_ = bytes; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::int32_t readLimit_ = 0;
};

// A block's events. An output list may hold a limited number, refusing the rest as some hosts
// do. The bytes a data event points at are not copied: copy them after the block (see sysEx).
class EventQueue final : public Owned<IEventList> {
public:
    // `capacity`: events addEvent takes before it refuses (unlimited by default).
    explicit EventQueue(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}

    std::int32_t HALYARD_VST3CALL getEventCount() noexcept override;
    tresult HALYARD_VST3CALL getEvent(std::int32_t index, Event* event) noexcept override;
    tresult HALYARD_VST3CALL addEvent(const Event* event) noexcept override;

    [[nodiscard]] const std::vector<Event>& events() const noexcept { return events_; }
    void clear() noexcept { events_.clear(); }
    void reserve(std::size_t events) { events_.reserve(events); }
    // The host's own events of an input list.
    void add(const Event& event) { events_.push_back(event); }

private:
    std::size_t capacity_;
    std::vector<Event> events_;
};

// The bytes of an event as MIDI: a data event's whole message, three bytes of a controller
// event, a note's three bytes; empty for anything else.
std::vector<std::uint8_t> midiBytes(const Event& event);

// One parameter's points in a block.
class ValueQueue final : public Owned<IParamValueQueue> {
public:
    explicit ValueQueue(ParamID id) noexcept : id_(id) {}

    ParamID HALYARD_VST3CALL getParameterId() noexcept override { return id_; }
    std::int32_t HALYARD_VST3CALL getPointCount() noexcept override;
    tresult HALYARD_VST3CALL getPoint(std::int32_t index, std::int32_t* sampleOffset,
                                      ParamValue* value) noexcept override;
    tresult HALYARD_VST3CALL addPoint(std::int32_t sampleOffset, ParamValue value,
                                      std::int32_t* index) noexcept override;

    struct Point {
        std::int32_t offset;
        ParamValue value;
    };
    [[nodiscard]] const std::vector<Point>& points() const noexcept { return points_; }
    // Forgets the points and keeps their room.
    void clearPoints() noexcept { points_.clear(); }

private:
    ParamID id_;
    std::vector<Point> points_;
};

// A block's parameter changes: one queue per parameter, in the order they were added.
class ChangeList final : public Owned<IParameterChanges> {
public:
    std::int32_t HALYARD_VST3CALL getParameterCount() noexcept override;
    IParamValueQueue* HALYARD_VST3CALL getParameterData(std::int32_t index) noexcept override;
    IParamValueQueue* HALYARD_VST3CALL addParameterData(const ParamID* id,
                                                        std::int32_t* index) noexcept override;

    // The host's own changes of an input list.
    void add(ParamID id, std::int32_t offset, ParamValue value);
    [[nodiscard]] const std::vector<std::unique_ptr<ValueQueue>>& queues() const noexcept {
        return queues_;
    }
    void clear() noexcept { queues_.clear(); }
    // Forgets every point and keeps the queues with their room, so that a block that adds
    // points to known parameters allocates nothing.
    void clearPoints() noexcept {
        for (const auto& queue : queues_) {
            queue->clearPoints();
        }
    }

private:
    ValueQueue* find(ParamID id, std::int32_t* index);

    std::vector<std::unique_ptr<ValueQueue>> queues_;
};

// The host as the plug-in's initialize sees it.
class HostContext final : public Owned<IHostApplication> {
public:
    tresult HALYARD_VST3CALL getName(String128 name) noexcept override;
    tresult HALYARD_VST3CALL createInstance(const TUID* cid, const TUID* iid,
                                            void** out) noexcept override;
};

// A component handler that passes each call on to a function of the program's.
class EditHandler final : public Owned<IComponentHandler> {
public:
    enum class Call : std::uint8_t { Begin, Perform, End, Restart };
    // `value`: the value of Perform, the flags of Restart.
    using Listener = std::function<void(Call call, ParamID id, double value)>;

    explicit EditHandler(Listener listener) : listener_(std::move(listener)) {}

    tresult HALYARD_VST3CALL beginEdit(ParamID id) noexcept override;
    tresult HALYARD_VST3CALL performEdit(ParamID id, ParamValue normalized) noexcept override;
    tresult HALYARD_VST3CALL endEdit(ParamID id) noexcept override;
    tresult HALYARD_VST3CALL restartComponent(std::int32_t flags) noexcept override;

private:
    tresult tell(Call call, ParamID id, double value) noexcept;

    Listener listener_;
};

// A user-interface loop's timers and file handlers, run by the program's own loop: `run` calls
// what is due. It refuses a timer of 0 ms and a second handler for a descriptor, like hosts do.
class RunLoop final : public Owned<IRunLoop> {
public:
    tresult HALYARD_VST3CALL registerEventHandler(IEventHandler* handler, int fd) noexcept override;
    tresult HALYARD_VST3CALL unregisterEventHandler(IEventHandler* handler) noexcept override;
    tresult HALYARD_VST3CALL registerTimer(ITimerHandler* handler,
                                           std::uint64_t milliseconds) noexcept override;
    tresult HALYARD_VST3CALL unregisterTimer(ITimerHandler* handler) noexcept override;

    // Calls every timer whose time came, given the time now in milliseconds, and every handler
    // whose descriptor `readable` answers true for.
    void run(std::uint64_t nowMilliseconds, const std::function<bool(int fd)>& readable = {});
    // Handlers still registered (none may be left once a view is removed).
    [[nodiscard]] std::size_t registered() const noexcept {
        return timers_.size() + handlers_.size();
    }

private:
    struct Timer {
        ITimerHandler* handler;
        std::uint64_t period;
        std::uint64_t due;
    };
    struct Handler {
        IEventHandler* handler;
        int fd;
    };
    std::vector<Timer> timers_;
    std::vector<Handler> handlers_;
    std::uint64_t now_ = 0;
};

// The host's side of an attached view: it answers the run loop it is given, and records each
// size the view asks for, then tells the view with onSize, as hosts do.
class Frame final : public IPlugFrame {
public:
    explicit Frame(RunLoop* loop) noexcept : loop_(loop) {}

    tresult HALYARD_VST3CALL queryInterface(const TUID* iid, void** out) noexcept override;
    std::uint32_t HALYARD_VST3CALL addRef() noexcept override { return 1; }
    std::uint32_t HALYARD_VST3CALL release() noexcept override { return 1; }
    tresult HALYARD_VST3CALL resizeView(IPlugView* view, ViewRect* newSize) noexcept override;

    [[nodiscard]] const std::vector<ViewRect>& resizes() const noexcept { return resizes_; }

private:
    RunLoop* loop_;
    std::vector<ViewRect> resizes_;
};

} // namespace halyard::vst3::host
