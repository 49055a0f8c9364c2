/*
 * Stands in for the effect's side of an editor test by turning edit calls into text lines that a
 * test can compare. The calls may come from one thread while the test reads from another: the
 * record sits behind a mutex and the current value is atomic. Readers work on a copy of the
 * record, so they hold the lock only while copying.
 */
#pragma once

#include "device/Layout.h"
#include "editor/EditorHost.h"
#include "params/ParameterValueBits.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace halyard::test {

// A test double of the effect's EditorHost: one parameter, and every notification recorded as
// a line ("begin 0", "perform 0 0.50", "end 0").
class RecordingEditorHost final : public editor::EditorHost {
public:
    [[nodiscard]] std::size_t parameterCount() const noexcept override { return 1; }
    [[nodiscard]] const params::ParameterValue&
    parameter(std::size_t /*index*/) const noexcept override {
        return parameter_;
    }
    [[nodiscard]] float value(std::size_t /*index*/) const noexcept override {
        return value_.load();
    }
    // One parameter of no instrument: no blocks and no groups.
    [[nodiscard]] const device::Layout& layout() const noexcept override { return layout_; }
    void beginEdit(std::size_t index) noexcept override { note("begin " + std::to_string(index)); }
    void performEdit(std::size_t index, float normalized) noexcept override {
        // Stored before the line is noted, so a test that sees the "perform" line reads this value
        // or a later one from value().
        value_.store(normalized);
        std::array<char, 32> text{};
        std::snprintf(text.data(), text.size(), "perform %zu %.2f", index,
                      static_cast<double>(normalized));
        note(text.data());
    }
    void endEdit(std::size_t index) noexcept override { note("end " + std::to_string(index)); }

    [[nodiscard]] std::vector<std::string> lines() const {
        const std::lock_guard<std::mutex> guard(mutex_);
        return lines_;
    }
    [[nodiscard]] bool ended(std::size_t count) const {
        std::size_t ends = 0;
        // lines() locks and returns a copy, so the loop runs without the mutex; locking here as
        // well would deadlock, as std::mutex is not recursive.
        for (const std::string& line : lines()) {
            // Searching backwards from position 0 can match only at the start of the line: "end 0"
            // counts, "begin 0" does not.
            ends += line.rfind("end", 0) == 0 ? 1U : 0U;
        }
        return ends >= count;
    }

private:
    void note(const std::string& line) noexcept {
        // push_back can throw when memory runs out, and an exception leaving a noexcept method
        // would end the program; the line is dropped instead.
        try {
            const std::lock_guard<std::mutex> guard(mutex_);
            lines_.push_back(line);
        } catch (...) {
        }
    }

    params::ParameterValueBits parameter_{
        params::kStatusNone, 0, 1, "Test", "", 0, nullptr, 7, 0, 0, 127};
    std::atomic<float> value_{0.0F};
    device::Layout layout_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace halyard::test
