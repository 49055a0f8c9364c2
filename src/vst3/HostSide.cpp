/*
 * Implements in memory the objects a host hands to a plug-in. For a block, the program fills the
 * input lists through its own add calls, the plug-in reads them by index, and what the plug-in
 * adds through the interface stays in the same containers for the program to look at. The
 * interface methods are noexcept, so a failed allocation or a throwing listener is caught here and
 * becomes a result code or a null pointer. Nothing runs by itself: timers and descriptor handlers
 * are called only from inside run, whose time argument is also the clock that new timers are
 * measured from.
 */
#include "vst3/HostSide.h"

#include "vst3/InterfaceTable.h"
#include "vst3/Utf16.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace halyard::vst3::host {

template <class I>
tresult HALYARD_VST3CALL Owned<I>::queryInterface(const TUID* iid, void** out) noexcept {
    // The table lives on the stack for one query. Both entries lead to this same object, and an
    // interface of any other object here is not reachable from it.
    const InterfaceEntry entries[] = {entryFor<I>(this), entryFor<FUnknown>(this)};
    return answerInterface(entries, iid, out);
}

// The template's body is visible only in this source file, so other files link against these
// instantiations. A new class built on Owned with another interface needs its own line here, or
// its queryInterface stays undefined at link time.
template class Owned<IBStream>;
template class Owned<IEventList>;
template class Owned<IParamValueQueue>;
template class Owned<IParameterChanges>;
template class Owned<IHostApplication>;
template class Owned<IComponentHandler>;
template class Owned<IRunLoop>;

// ---- ByteStream

tresult HALYARD_VST3CALL ByteStream::read(void* buffer, std::int32_t bytes,
                                          std::int32_t* bytesRead) noexcept {
    // Zeroed before the checks, so a refused call also reports that no bytes moved.
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (buffer == nullptr || bytes < 0) {
        return kInvalidArgument;
    }
    // The inner min keeps the unsigned subtraction from wrapping when seek has put the position
    // past the end; the count is then 0. With 10 bytes stored, position 6 and 8 asked, 4 are
    // delivered.
    std::size_t count = std::min(static_cast<std::size_t>(bytes),
                                 bytes_.size() - std::min(position_, bytes_.size()));
    // The limit makes short reads while data remains: with a limit of 3, those 4 bytes take two
    // calls. The result is kResultOk either way, and also at the end of the data, so a reader has
    // to go by bytesRead.
    if (readLimit_ > 0) {
        count = std::min(count, static_cast<std::size_t>(readLimit_));
    }
    if (count > 0) {
        std::memcpy(buffer, bytes_.data() + position_, count);
    }
    position_ += count;
    if (bytesRead != nullptr) {
        *bytesRead = static_cast<std::int32_t>(count);
    }
    return kResultOk;
}

tresult HALYARD_VST3CALL ByteStream::write(const void* buffer, std::int32_t bytes,
                                           std::int32_t* bytesWritten) noexcept {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    if (buffer == nullptr || bytes < 0) {
        return kInvalidArgument;
    }
    try {
        const auto count = static_cast<std::size_t>(bytes);
        // Writes over what is there and grows only by what is lacking: 4 bytes at position 8 of 10
        // make 12. If the position lies past the end, resize fills the gap with zeros. The
        // position moves only after the resize has succeeded.
        if (bytes_.size() < position_ + count) {
            bytes_.resize(position_ + count);
        }
        std::memcpy(bytes_.data() + position_, buffer, count);
        position_ += count;
    } catch (...) {
        return kOutOfMemory;
    }
    if (bytesWritten != nullptr) {
        *bytesWritten = bytes;
    }
    return kResultOk;
}

// Moves the one position that read and write share. With 10 bytes stored, End and -4 give position
// 6. A target past the end is accepted and changes no bytes until a write; an unknown mode or a
// negative target leaves the position as it was.
tresult HALYARD_VST3CALL ByteStream::seek(std::int64_t position, SeekMode mode,
                                          std::int64_t* newPosition) noexcept {
    std::int64_t base = 0;
    if (mode == SeekMode::Current) {
        base = static_cast<std::int64_t>(position_);
    } else if (mode == SeekMode::End) {
        base = static_cast<std::int64_t>(bytes_.size());
    } else if (mode != SeekMode::Set) {
        return kInvalidArgument;
    }
    const std::int64_t target = base + position;
    if (target < 0) {
        return kInvalidArgument;
    }
    position_ = static_cast<std::size_t>(target);
    if (newPosition != nullptr) {
        *newPosition = target;
    }
    return kResultOk;
}

tresult HALYARD_VST3CALL ByteStream::tell(std::int64_t* position) noexcept {
    if (position == nullptr) {
        return kInvalidArgument;
    }
    *position = static_cast<std::int64_t>(position_);
    return kResultOk;
}

// ---- EventQueue

std::int32_t HALYARD_VST3CALL EventQueue::getEventCount() noexcept {
    return static_cast<std::int32_t>(events_.size());
}

tresult HALYARD_VST3CALL EventQueue::getEvent(std::int32_t index, Event* event) noexcept {
    if (event == nullptr || index < 0 || static_cast<std::size_t>(index) >= events_.size()) {
        return kInvalidArgument;
    }
    *event = events_[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult HALYARD_VST3CALL EventQueue::addEvent(const Event* event) noexcept {
    if (event == nullptr) {
        return kInvalidArgument;
    }
    // A full list answers kResultFalse, apart from the kOutOfMemory of a failed allocation, so the
    // two can be told apart. The program's own add does not look at the capacity.
    if (events_.size() >= capacity_) {
        return kResultFalse;
    }
    try {
        events_.push_back(*event);
    } catch (...) {
        return kOutOfMemory;
    }
    return kResultOk;
}

std::vector<std::uint8_t> midiBytes(const Event& event) {
    const auto byte = [](int value) { return static_cast<std::uint8_t>(value & 0xFF); };
    switch (event.type) {
    case EventType::Data:
        if (event.data.bytes == nullptr) {
            return {};
        }
        // Two pointers in the braces select the vector's range constructor, so this copies the
        // message. The bytes must still be valid at the time of the call.
        return {event.data.bytes, event.data.bytes + event.data.size};
    case EventType::LegacyMidiCcOut: {
        const LegacyMIDICCOutEvent& cc = event.midiCCOut;
        const int channel = cc.channel & 0x0F;
        if (cc.controlNumber < 128) {
            return {byte(0xB0 | channel), cc.controlNumber, byte(cc.value)};
        }
        // MIDI sends the low seven bits of a bend first, so value is the low part and value2 the
        // high one: 0 and 64 on channel 0 give E0 00 40, the centre.
        if (cc.controlNumber == static_cast<std::uint8_t>(kCtrlPitchBend)) {
            return {byte(0xE0 | channel), byte(cc.value), byte(cc.value2)};
        }
        return {};
    }
    case EventType::NoteOn: {
        // Maps 0..1 to 0..127, adding a half so that the cast rounds to nearest: 0.5 becomes 63.5,
        // then 64.0, and goes out as 64; 1.0 gives 127. Release velocity and poly pressure below
        // use the same rule.
        const auto velocity = static_cast<int>(event.noteOn.velocity * 127.0F + 0.5F);
        return {byte(0x90 | (event.noteOn.channel & 0x0F)), byte(event.noteOn.pitch),
                byte(velocity)};
    }
    case EventType::NoteOff: {
        const auto velocity = static_cast<int>(event.noteOff.velocity * 127.0F + 0.5F);
        return {byte(0x80 | (event.noteOff.channel & 0x0F)), byte(event.noteOff.pitch),
                byte(velocity)};
    }
    case EventType::PolyPressure: {
        const auto pressure = static_cast<int>(event.polyPressure.pressure * 127.0F + 0.5F);
        return {byte(0xA0 | (event.polyPressure.channel & 0x0F)), byte(event.polyPressure.pitch),
                byte(pressure)};
    }
    default:
        return {};
    }
}

// ---- ValueQueue and ChangeList

std::int32_t HALYARD_VST3CALL ValueQueue::getPointCount() noexcept {
    return static_cast<std::int32_t>(points_.size());
}

tresult HALYARD_VST3CALL ValueQueue::getPoint(std::int32_t index, std::int32_t* sampleOffset,
                                              ParamValue* value) noexcept {
    if (sampleOffset == nullptr || value == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= points_.size()) {
        return kInvalidArgument;
    }
    *sampleOffset = points_[static_cast<std::size_t>(index)].offset;
    *value = points_[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult HALYARD_VST3CALL ValueQueue::addPoint(std::int32_t sampleOffset, ParamValue value,
                                              std::int32_t* index) noexcept {
    try {
        // Points stay in the order of the calls; nothing is sorted or merged by offset.
        points_.push_back({sampleOffset, value});
    } catch (...) {
        return kOutOfMemory;
    }
    if (index != nullptr) {
        *index = static_cast<std::int32_t>(points_.size() - 1);
    }
    return kResultOk;
}

// Counts queues, not changes: after clearPoints the known parameters are still counted, each with
// no points.
std::int32_t HALYARD_VST3CALL ChangeList::getParameterCount() noexcept {
    return static_cast<std::int32_t>(queues_.size());
}

IParamValueQueue* HALYARD_VST3CALL ChangeList::getParameterData(std::int32_t index) noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= queues_.size()) {
        return nullptr;
    }
    return queues_[static_cast<std::size_t>(index)].get();
}

// Returns the parameter's queue, appending one if there is none, which keeps a single queue per
// id. The queues are held by pointer, so one already handed out keeps its address when the vector
// grows. May throw when it appends.
ValueQueue* ChangeList::find(ParamID id, std::int32_t* index) {
    for (std::size_t i = 0; i < queues_.size(); ++i) {
        if (queues_[i]->getParameterId() == id) {
            if (index != nullptr) {
                *index = static_cast<std::int32_t>(i);
            }
            return queues_[i].get();
        }
    }
    queues_.push_back(std::make_unique<ValueQueue>(id));
    if (index != nullptr) {
        *index = static_cast<std::int32_t>(queues_.size() - 1);
    }
    return queues_.back().get();
}

IParamValueQueue* HALYARD_VST3CALL ChangeList::addParameterData(const ParamID* id,
                                                                std::int32_t* index) noexcept {
    if (id == nullptr) {
        return nullptr;
    }
    try {
        return find(*id, index);
    } catch (...) {
        return nullptr;
    }
}

void ChangeList::add(ParamID id, std::int32_t offset, ParamValue value) {
    std::int32_t index = 0;
    find(id, &index)->addPoint(offset, value, nullptr);
}

// ---- HostContext and EditHandler

tresult HALYARD_VST3CALL HostContext::getName(String128 name) noexcept {
    if (name == nullptr) {
        return kInvalidArgument;
    }
    // The array parameter is really a pointer, so the room has to be given along with it.
    utf16FromUtf8({name, kString128Units}, "halyard-host");
    return kResultOk;
}

tresult HALYARD_VST3CALL HostContext::createInstance(const TUID* /*cid*/, const TUID* /*iid*/,
                                                     void** out) noexcept {
    if (out != nullptr) {
        *out = nullptr;
    }
    return kNotImplemented;
}

// Common path of the four handler calls. Without a listener, the call still succeeds. An exception
// must not leave this noexcept function, as that would end the program.
tresult EditHandler::tell(Call call, ParamID id, double value) noexcept {
    try {
        if (listener_) {
            listener_(call, id, value);
        }
    } catch (...) {
        return kInternalError;
    }
    return kResultOk;
}

tresult HALYARD_VST3CALL EditHandler::beginEdit(ParamID id) noexcept {
    return tell(Call::Begin, id, 0.0);
}

tresult HALYARD_VST3CALL EditHandler::performEdit(ParamID id, ParamValue normalized) noexcept {
    return tell(Call::Perform, id, normalized);
}

tresult HALYARD_VST3CALL EditHandler::endEdit(ParamID id) noexcept {
    return tell(Call::End, id, 0.0);
}

tresult HALYARD_VST3CALL EditHandler::restartComponent(std::int32_t flags) noexcept {
    // A double holds every 32-bit integer exactly, so the listener can cast the flags back without
    // loss.
    return tell(Call::Restart, kNoParameter, flags);
}

// ---- RunLoop and Frame

tresult HALYARD_VST3CALL RunLoop::registerEventHandler(IEventHandler* handler, int fd) noexcept {
    // Only the descriptor must be unique; one handler may watch several, and unregistering it
    // removes them all.
    if (handler == nullptr || std::any_of(handlers_.begin(), handlers_.end(),
                                          [fd](const Handler& h) { return h.fd == fd; })) {
        return kInvalidArgument;
    }
    try {
        handlers_.push_back({handler, fd});
    } catch (...) {
        return kOutOfMemory;
    }
    return kResultOk;
}

tresult HALYARD_VST3CALL RunLoop::unregisterEventHandler(IEventHandler* handler) noexcept {
    const auto removed =
        std::erase_if(handlers_, [handler](const Handler& h) { return h.handler == handler; });
    return removed > 0 ? kResultOk : kInvalidArgument;
}

tresult HALYARD_VST3CALL RunLoop::registerTimer(ITimerHandler* handler,
                                                std::uint64_t milliseconds) noexcept {
    if (handler == nullptr || milliseconds == 0) {
        return kInvalidArgument;
    }
    try {
        // The first call falls one period after the time last given to run, or after 0 if run was
        // not called yet: a 16 ms timer registered after run(100) is due at 116.
        timers_.push_back({handler, milliseconds, now_ + milliseconds});
    } catch (...) {
        return kOutOfMemory;
    }
    return kResultOk;
}

tresult HALYARD_VST3CALL RunLoop::unregisterTimer(ITimerHandler* handler) noexcept {
    const auto removed =
        std::erase_if(timers_, [handler](const Timer& t) { return t.handler == handler; });
    return removed > 0 ? kResultOk : kInvalidArgument;
}

void RunLoop::run(std::uint64_t nowMilliseconds, const std::function<bool(int fd)>& readable) {
    now_ = nowMilliseconds;
    // A handler may unregister itself (or another) from its call: walk copies.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) {
        if (readable && readable(h.fd)) {
            h.handler->onFDIsSet(h.fd);
        }
    }
    const std::vector<Timer> timers = timers_;
    for (const Timer& t : timers) {
        // Looks the timer up again in the live list, since an earlier call in this pass may have
        // removed it. Timers registered during the pass are not in the copy and wait for the next
        // run.
        const auto still = std::find_if(timers_.begin(), timers_.end(),
                                        [&t](const Timer& x) { return x.handler == t.handler; });
        if (still != timers_.end() && still->due <= now_) {
            // Set before the call, because onTimer may change timers_ and leave this iterator
            // invalid. Missed periods are not made up: a 16 ms timer due at 116 and run at 150 is
            // called once and is next due at 166.
            still->due = now_ + still->period;
            t.handler->onTimer();
        }
    }
}

tresult HALYARD_VST3CALL Frame::queryInterface(const TUID* iid, void** out) noexcept {
    // The run loop is a separate object answered through the frame, so it is handled before the
    // table, which can only list the frame's own interfaces. Without a loop, the query falls
    // through to the table.
    if (loop_ != nullptr && iid != nullptr && *iid == IRunLoop::kIid && out != nullptr) {
        *out = static_cast<IRunLoop*>(loop_);
        return kResultOk;
    }
    const InterfaceEntry entries[] = {entryFor<IPlugFrame>(this), entryFor<FUnknown>(this)};
    return answerInterface(entries, iid, out);
}

tresult HALYARD_VST3CALL Frame::resizeView(IPlugView* view, ViewRect* newSize) noexcept {
    if (view == nullptr || newSize == nullptr) {
        return kInvalidArgument;
    }
    try {
        // Recorded before the view is told, so the request is kept whatever onSize answers; that
        // answer becomes the result.
        resizes_.push_back(*newSize);
    } catch (...) {
        return kOutOfMemory;
    }
    return view->onSize(newSize);
}

} // namespace halyard::vst3::host
