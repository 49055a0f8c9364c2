/*
 * Plays a MIDI system in memory: opening a port yields an object that works on the one FakeWire
 * behind gWire, and a second system refuses every open. A test calls useWire first, since the
 * ports use the pointer without a null check, then opens ports by name, reads the wire's sent
 * messages and calls its input handler itself.
 */
#include "unit/FakePorts.h"

#include <string>
#include <string_view>
#include <utility>

namespace halyard::test {

namespace {

FakeWire* gWire = nullptr;

class FakeOutput final : public ports::MidiOutput {
public:
    // A stalled wire refuses before the lock is taken and stores nothing; otherwise the bytes are
    // copied under the mutex that sentCount() also takes.
    bool send(std::span<const std::uint8_t> message) noexcept override {
        if (gWire->stalled.load()) {
            return false;
        }
        const std::lock_guard<std::mutex> guard(gWire->mutex);
        gWire->sent.emplace_back(message.begin(), message.end());
        return true;
    }
    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

private:
    std::string name_ = "Fake Synth 1";
};

class FakeInput final : public ports::MidiInput {
public:
    ~FakeInput() override {
        // The flag falls before the handler is emptied, the reverse of openInput, so inputOpen is
        // not left true over an empty handler.
        gWire->inputOpen = false;
        gWire->input = nullptr;
    }
    [[nodiscard]] const std::string& name() const noexcept override { return name_; }

private:
    std::string name_ = "Fake Synth 1";
};

// Matches the short test names, not the listed one: opening "Fake Synth 1" gives NoSuchPort.
ports::OpenStatus statusOf(std::string_view name) {
    return name == "fake"   ? ports::OpenStatus::Open
           : name == "busy" ? ports::OpenStatus::Busy
                            : ports::OpenStatus::NoSuchPort;
}

class FakePorts final : public ports::MidiPorts {
public:
    std::vector<std::string> outputs() noexcept override { return {"Fake Synth 1"}; }
    std::vector<std::string> inputs() noexcept override { return {"Fake Synth 1"}; }
    ports::Opened<ports::MidiOutput> openOutput(std::string_view name) noexcept override {
        const ports::OpenStatus status = statusOf(name);
        if (status != ports::OpenStatus::Open) {
            return {status, nullptr};
        }
        return {status, std::make_unique<FakeOutput>()};
    }
    ports::Opened<ports::MidiInput> openInput(std::string_view name,
                                              ports::MessageHandler handler) noexcept override {
        const ports::OpenStatus status = statusOf(name);
        if (status != ports::OpenStatus::Open) {
            return {status, nullptr};
        }
        // The handler is in place before the atomic flag rises, so a test thread that sees
        // inputOpen true may call it.
        gWire->input = std::move(handler);
        gWire->inputOpen = true;
        return {status, std::make_unique<FakeInput>()};
    }
};

class AbsentPorts final : public ports::MidiPorts {
public:
    [[nodiscard]] const char* missing() const noexcept override {
        return "no MIDI server is running";
    }
    std::vector<std::string> outputs() noexcept override { return {}; }
    std::vector<std::string> inputs() noexcept override { return {}; }
    ports::Opened<ports::MidiOutput> openOutput(std::string_view /*name*/) noexcept override {
        return {ports::OpenStatus::NoMidiSystem, nullptr};
    }
    ports::Opened<ports::MidiInput> openInput(std::string_view /*name*/,
                                              ports::MessageHandler /*handler*/) noexcept override {
        return {ports::OpenStatus::NoMidiSystem, nullptr};
    }
};

} // namespace

// Only the pointer is kept; the caller still owns the wire.
void useWire(FakeWire* wire) noexcept {
    gWire = wire;
}

std::unique_ptr<ports::MidiPorts> fakeSystem() noexcept {
    return std::make_unique<FakePorts>();
}

std::unique_ptr<ports::MidiPorts> absentSystem() noexcept {
    return std::make_unique<AbsentPorts>();
}

} // namespace halyard::test
