/*
 * Drives the engine block by block against the simulated instrument, with a clock that follows the
 * samples processed. Each block() delivers the instrument's waiting answers, runs the engine,
 * feeds its messages to the instrument and keeps the new answers for the next block. Sent messages
 * and reported values accumulate across blocks for the test to examine.
 */
#include "unit/EngineRig.h"

#include "unit/Hex.h"

#include <gtest/gtest.h>

namespace halyard::test {

EngineRig::EngineRig(float sampleRate, std::size_t packet)
    : instrument(packet), sampleRate_(sampleRate) {
    engine.setSampleRate(sampleRate);
}

std::size_t EngineRig::index(std::string_view name) const {
    const std::size_t found = engine.device().indexOf(name);
    EXPECT_LT(found, engine.parameterCount()) << "no parameter " << name;
    return found;
}

void EngineRig::setInteger(std::string_view name, std::uint32_t value) {
    const std::size_t at = index(name);
    set(at, engine.device().bits(at).normalizedOf(value));
}

std::string EngineRig::display(std::size_t at) const {
    std::array<char, 64> text{};
    engine.device().parameter(at).getDisplay(text.size(), text.data());
    return text.data();
}

std::uint32_t EngineRig::intValue(std::string_view name) const {
    return engine.device().bits(index(name)).intValue();
}

bool EngineRig::input(const Message& message) {
    return engine.takeMidi(message);
}

std::vector<std::string> EngineRig::block(std::int32_t frames) {
    if (deliverAnswers) {
        // Taken out of the member before delivery, so the list is empty when this block's messages
        // add new answers below. With delivery off, answers stay queued.
        const std::vector<Message> arrived = std::move(answers);
        answers.clear();
        for (const Message& answer : arrived) {
            EXPECT_TRUE(input(answer)) << "the instrument's answer is consumed: " << hex(answer);
        }
    }
    const std::int64_t ticks = clock.now();
    const engine::HostMessages messages = engine.runBlock(frames, hostTakesMidi);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < messages.messages.size(); ++i) {
        const Message bytes(messages.messages[i].bytes().begin(),
                            messages.messages[i].bytes().end());
        lines.push_back(std::to_string(messages.frame(i)) + ": " + hex(bytes));
        // The time in seconds counts from the first sample: at 48000 Hz, frame 240 of a block
        // starting at sample 480 gives 0.015.
        sent.push_back({(samples_ + messages.frame(i)) / sampleRate_, ticks, bytes});
        for (Message& answer : instrument.receive(bytes)) {
            answers.push_back(std::move(answer));
        }
    }
    const std::span<const engine::ReportedValue> heard = engine.reported();
    reported.insert(reported.end(), heard.begin(), heard.end());
    samples_ += frames;
    // Computed from the total sample count, not added per block, so rounding to whole ticks does
    // not build up.
    clock.set(kStart + static_cast<std::int64_t>(samples_ * kTicksPerSecond / sampleRate_));
    return lines;
}

int EngineRig::drain(std::int32_t frames, int limit) {
    int blocks = 0;
    // The limit ends the loop even if the queue never empties, so a result equal to it does not
    // prove that everything was sent.
    while (engine.delivery().waiting() > 0 && blocks < limit) {
        block(frames);
        ++blocks;
    }
    return blocks;
}

} // namespace halyard::test
