// The Windows MIDI system through WinMM (winmm.dll, part of every Windows).
#if defined(_WIN32)

#include "platform/WideText.h"
#include "ports/MidiPorts.h"
#include "ports/Opening.h"
#include "ports/PortName.h"

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace halyard::ports {

namespace {

// The names of the devices `count` counts, as `capabilities(index, caps)` fills them in.
template <class Caps, class Capabilities>
std::vector<std::string> deviceNames(UINT count, Capabilities capabilities) {
    std::vector<std::string> names;
    for (UINT i = 0; i < count; ++i) {
        Caps caps{};
        names.push_back(capabilities(i, caps) == MMSYSERR_NOERROR
                            ? platform::utf8FromWide(caps.szPname)
                            : std::string());
    }
    return names;
}

std::vector<std::string> outputNames() {
    return deviceNames<MIDIOUTCAPSW>(midiOutGetNumDevs(), [](UINT i, MIDIOUTCAPSW& caps) {
        return midiOutGetDevCapsW(i, &caps, sizeof caps);
    });
}

std::vector<std::string> inputNames() {
    return deviceNames<MIDIINCAPSW>(midiInGetNumDevs(), [](UINT i, MIDIINCAPSW& caps) {
        return midiInGetDevCapsW(i, &caps, sizeof caps);
    });
}

OpenStatus statusOf(MMRESULT result) {
    switch (result) {
    case MMSYSERR_NOERROR:
        return OpenStatus::Open;
    case MMSYSERR_ALLOCATED:
        return OpenStatus::Busy;
    case MMSYSERR_BADDEVICEID:
    case MMSYSERR_NODRIVER:
        return OpenStatus::NoSuchPort;
    default:
        return OpenStatus::Error;
    }
}

// The length of a channel or system message from its status byte; 0 for a system-exclusive
// start or a byte that starts no message.
std::size_t shortLength(std::uint8_t status) {
    if (status < 0x80) {
        return 0;
    }
    if (status < 0xF0) {
        const std::uint8_t kind = status & 0xF0U;
        return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
    case 0xF7:
        return 0;
    default:
        return 1; // tune request and real-time messages
    }
}

class WinMmOutput final : public MidiOutput {
public:
    explicit WinMmOutput(std::string name) : name_(std::move(name)) {}
    ~WinMmOutput() override {
        if (handle_ != nullptr) {
            midiOutReset(handle_); // hands back a header the driver still holds
            release();
            midiOutClose(handle_);
        }
        if (done_ != nullptr) {
            CloseHandle(done_);
        }
    }
    WinMmOutput(const WinMmOutput&) = delete;
    WinMmOutput& operator=(const WinMmOutput&) = delete;
    WinMmOutput(WinMmOutput&&) = delete;
    WinMmOutput& operator=(WinMmOutput&&) = delete;

    OpenStatus open(UINT device) {
        // The driver sets this event when it is done with a long message (and on open/close).
        done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (done_ == nullptr) {
            return OpenStatus::Error;
        }
        return statusOf(
            midiOutOpen(&handle_, device, reinterpret_cast<DWORD_PTR>(done_), 0, CALLBACK_EVENT));
    }

    // Every call's result is checked: a message the driver refuses (busy, not ready, a header
    // it would not prepare) answers false, and the caller keeps it for a later try.
    bool send(std::span<const std::uint8_t> message) noexcept override {
        if (message.empty()) {
            return true;
        }
        const std::size_t length = shortLength(message[0]);
        if (length != 0 && message.size() == length) {
            DWORD packed = 0;
            for (std::size_t i = 0; i < length; ++i) {
                packed |= static_cast<DWORD>(message[i]) << (8 * i);
            }
            return midiOutShortMsg(handle_, packed) == MMSYSERR_NOERROR;
        }
        return sendLong(message);
    }

    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

private:
    // Hands the driver a prepared header over a copy of the bytes (it wants a writable buffer)
    // and waits until it is done with them. The header and buffer are members: should the
    // driver not give them back, they stay valid for it, and no new message uses them before
    // it has.
    bool sendLong(std::span<const std::uint8_t> message) noexcept {
        if (!release()) {
            return false; // the driver still holds the last one
        }
        try {
            buffer_.assign(message.begin(), message.end());
        } catch (const std::exception&) {
            return false;
        }
        header_ = MIDIHDR{};
        header_.lpData = reinterpret_cast<LPSTR>(buffer_.data());
        header_.dwBufferLength = static_cast<DWORD>(buffer_.size());
        header_.dwBytesRecorded = header_.dwBufferLength;
        if (midiOutPrepareHeader(handle_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
            return false;
        }
        prepared_ = true;
        if (midiOutLongMsg(handle_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
            release();
            return false;
        }
        // A driver that stops (a device pulled out) never marks it done: after a few times the
        // message's own cable time, it is made to hand the header back, and the message counts
        // as not sent.
        const auto cableMilliseconds = static_cast<DWORD>(buffer_.size() * 1000 / 3125);
        const DWORD patience = kLeastPatienceMilliseconds + 4 * cableMilliseconds;
        const DWORD start = GetTickCount();
        bool done = (header_.dwFlags & MHDR_DONE) != 0;
        while (!done && GetTickCount() - start < patience) {
            WaitForSingleObject(done_, kDonePollMilliseconds);
            done = (header_.dwFlags & MHDR_DONE) != 0;
        }
        if (!done) {
            midiOutReset(handle_);
        }
        release();
        return done;
    }

    // Takes the header back from the driver; false while the driver still holds it.
    bool release() noexcept {
        if (prepared_ &&
            midiOutUnprepareHeader(handle_, &header_, sizeof header_) == MMSYSERR_NOERROR) {
            prepared_ = false;
        }
        return !prepared_;
    }

    // The event may have been taken by an earlier message's signal: look at the flag again now
    // and then rather than trusting one wake-up.
    static constexpr DWORD kDonePollMilliseconds = 50;
    static constexpr DWORD kLeastPatienceMilliseconds = 2000;

    std::string name_;
    HMIDIOUT handle_ = nullptr;
    HANDLE done_ = nullptr;
    MIDIHDR header_{};                 // [port thread]
    bool prepared_ = false;            // [port thread] the driver may hold `header_`
    std::vector<std::uint8_t> buffer_; // [port thread]
};

class WinMmInput final : public MidiInput {
public:
    WinMmInput(std::string name, MessageHandler handler)
        : name_(std::move(name)), handler_(std::move(handler)) {}
    ~WinMmInput() override {
        if (handle_ == nullptr) {
            return;
        }
        closing_.store(true, std::memory_order_release);
        midiInStop(handle_);
        midiInReset(handle_); // hands every buffer back, marked done
        for (MIDIHDR& header : headers_) {
            midiInUnprepareHeader(handle_, &header, sizeof header);
        }
        midiInClose(handle_);
    }
    WinMmInput(const WinMmInput&) = delete;
    WinMmInput& operator=(const WinMmInput&) = delete;
    WinMmInput(WinMmInput&&) = delete;
    WinMmInput& operator=(WinMmInput&&) = delete;

    OpenStatus open(UINT device) {
        const OpenStatus status =
            statusOf(midiInOpen(&handle_, device, reinterpret_cast<DWORD_PTR>(&WinMmInput::event),
                                reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION));
        if (status != OpenStatus::Open) {
            handle_ = nullptr;
            return status;
        }
        for (std::size_t i = 0; i < kBuffers; ++i) {
            MIDIHDR& header = headers_[i];
            header.lpData = buffers_[i].data();
            header.dwBufferLength = static_cast<DWORD>(buffers_[i].size());
            if (midiInPrepareHeader(handle_, &header, sizeof header) != MMSYSERR_NOERROR ||
                midiInAddBuffer(handle_, &header, sizeof header) != MMSYSERR_NOERROR) {
                return OpenStatus::Error;
            }
        }
        return midiInStart(handle_) == MMSYSERR_NOERROR ? OpenStatus::Open : OpenStatus::Error;
    }

    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

private:
    static constexpr std::size_t kBuffers = 4;
    static constexpr std::size_t kBufferBytes = 1024;
    // A system-exclusive message that grows past this without its end is dropped: a broken or
    // hostile sender must not take all memory.
    static constexpr std::size_t kLongestSysEx = 1 << 20;

    // [WinMM's thread]
    static void CALLBACK event(HMIDIIN /*handle*/, UINT kind, DWORD_PTR self, DWORD_PTR first,
                               DWORD_PTR /*second*/) {
        auto& input = *reinterpret_cast<WinMmInput*>(self);
        if (kind == MIM_DATA) {
            input.shortMessage(static_cast<DWORD>(first));
        } else if (kind == MIM_LONGDATA) {
            input.longMessage(*reinterpret_cast<MIDIHDR*>(first));
        }
    }

    void shortMessage(DWORD packed) {
        std::array<std::uint8_t, 3> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>((packed >> (8 * i)) & 0xFFU);
        }
        const std::size_t length = shortLength(bytes[0]);
        if (length != 0) {
            handler_(std::span<const std::uint8_t>(bytes.data(), length));
        }
    }

    // A system-exclusive message arrives in one or more buffers; it is handed on whole, once
    // its end has come.
    void longMessage(MIDIHDR& header) {
        if (closing_.load(std::memory_order_acquire)) {
            return; // handed back by midiInReset: keep it out of the driver
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.lpData);
        try {
            for (DWORD i = 0; i < header.dwBytesRecorded; ++i) {
                const std::uint8_t byte = bytes[i];
                if (byte == 0xF0) {
                    sysEx_.clear();
                }
                if (sysEx_.size() < kLongestSysEx) {
                    sysEx_.push_back(byte);
                } else {
                    sysEx_.clear(); // too long: drop it and wait for the next start
                }
                if (byte == 0xF7 && !sysEx_.empty() && sysEx_.front() == 0xF0) {
                    handler_(sysEx_);
                    sysEx_.clear();
                }
            }
        } catch (const std::exception&) {
            sysEx_.clear();
        }
        midiInAddBuffer(handle_, &header, sizeof header);
    }

    std::string name_;
    MessageHandler handler_;
    HMIDIIN handle_ = nullptr;
    std::atomic<bool> closing_{false};
    std::array<MIDIHDR, kBuffers> headers_{};
    std::array<std::array<char, kBufferBytes>, kBuffers> buffers_{};
    std::vector<std::uint8_t> sysEx_; // [WinMM's thread]
};

class WinMmPorts final : public MidiPorts {
public:
    std::vector<std::string> outputs() noexcept override {
        try {
            return outputNames();
        } catch (const std::exception&) {
            return {};
        }
    }
    std::vector<std::string> inputs() noexcept override {
        try {
            return inputNames();
        } catch (const std::exception&) {
            return {};
        }
    }

    Opened<MidiOutput> openOutput(std::string_view name) noexcept override {
        return openCatching<MidiOutput>(
            [&] { return openDevice<WinMmOutput>(outputNames(), name); });
    }

    Opened<MidiInput> openInput(std::string_view name, MessageHandler handler) noexcept override {
        if (!handler) {
            return {};
        }
        return openCatching<MidiInput>(
            [&] { return openDevice<WinMmInput>(inputNames(), name, std::move(handler)); });
    }

private:
    // Opens the device that `wanted` names among `names` (WinMM numbers devices in list order).
    template <class Port, class... Extra>
    static std::pair<OpenStatus, std::unique_ptr<Port>>
    openDevice(const std::vector<std::string>& names, std::string_view wanted, Extra&&... extra) {
        const std::optional<std::size_t> index = findPort(names, wanted);
        if (!index) {
            return {OpenStatus::NoSuchPort, nullptr};
        }
        auto port = std::make_unique<Port>(names[*index], std::forward<Extra>(extra)...);
        const OpenStatus status = port->open(static_cast<UINT>(*index));
        return {status, std::move(port)};
    }
};

} // namespace

std::unique_ptr<MidiPorts> openSystemPorts() noexcept {
    return std::unique_ptr<MidiPorts>(new (std::nothrow) WinMmPorts());
}

} // namespace halyard::ports

#endif
