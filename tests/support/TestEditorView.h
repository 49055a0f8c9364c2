#pragma once

#include "editor/EditorHost.h"
#include "editor/EditorView.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::test {

// A test double of the editor: it draws a fixed pattern and one bar that shows the value of its
// parameter, records every input call as a line of text, and turns a press, the moves that
// follow it and the release into one edit gesture of its parameter (the value is the pointer's
// x across the width). The window under test calls it on the editor thread; the test reads the
// record from its own thread, hence the lock.
class TestEditorView final : public editor::EditorView {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;
    // The pattern: the left half red, the right half blue, and a bar in the top 20 rows, white
    // up to the value and black after it.
    static constexpr std::uint32_t kLeft = 0x00FF0000;
    static constexpr std::uint32_t kRight = 0x000000FF;
    static constexpr std::uint32_t kBar = 0x00FFFFFF;
    static constexpr std::uint32_t kBarBackground = 0x00000000;
    static constexpr int kBarHeight = 20;

    TestEditorView(editor::EditorHost& host, std::size_t parameter)
        : host_(host), parameter_(parameter), pixels_(static_cast<std::size_t>(kWidth) * kHeight) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                at(x, y) = x < kWidth / 2 ? kLeft : kRight;
            }
        }
    }

    [[nodiscard]] int width() const noexcept override { return kWidth; }
    [[nodiscard]] int height() const noexcept override { return kHeight; }
    [[nodiscard]] const std::uint32_t* pixels() const noexcept override { return pixels_.data(); }
    [[nodiscard]] int scalePercent() const noexcept override { return 100; }

    editor::Rect update() noexcept override {
        const int filled = static_cast<int>(host_.value(parameter_) * kWidth + 0.5F);
        if (filled == filled_) {
            return {};
        }
        filled_ = filled;
        for (int y = 0; y < kBarHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                at(x, y) = x < filled ? kBar : kBarBackground;
            }
        }
        return {0, 0, kWidth, kBarHeight};
    }

    void mouseDown(int x, int y, unsigned modifiers, bool doubleClick) noexcept override {
        record("down", x, y, modifiers, doubleClick ? " double" : "");
        dragging_ = true;
        host_.beginEdit(parameter_);
        host_.performEdit(parameter_, valueAt(x));
    }
    void mouseMove(int x, int y, unsigned modifiers) noexcept override {
        if (dragging_) {
            record("drag", x, y, modifiers, "");
            host_.performEdit(parameter_, valueAt(x));
        }
    }
    void mouseUp(int x, int y, unsigned modifiers) noexcept override {
        record("up", x, y, modifiers, "");
        if (dragging_) {
            host_.performEdit(parameter_, valueAt(x));
            host_.endEdit(parameter_);
            dragging_ = false;
        }
    }
    void wheel(int x, int y, int steps, unsigned modifiers) noexcept override {
        record("wheel", x, y, modifiers, steps > 0 ? " up" : " down");
    }
    void key(editor::Key key, unsigned modifiers) noexcept override {
        record("key", static_cast<int>(key), 0, modifiers, "");
    }
    void text(std::string_view utf8) noexcept override {
        try {
            const std::lock_guard<std::mutex> guard(mutex_);
            events_.push_back("text " + std::string(utf8));
        } catch (...) {
        }
    }

    // [any thread]
    [[nodiscard]] std::vector<std::string> events() const {
        const std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }

private:
    std::uint32_t& at(int x, int y) noexcept {
        return pixels_[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
    }
    static float valueAt(int x) noexcept {
        const int clamped = x < 0 ? 0 : x >= kWidth ? kWidth - 1 : x;
        return static_cast<float>(clamped) / static_cast<float>(kWidth - 1);
    }
    void record(const char* what, int x, int y, unsigned modifiers, const char* extra) noexcept {
        try {
            const std::lock_guard<std::mutex> guard(mutex_);
            events_.push_back(std::string(what) + ' ' + std::to_string(x) + ' ' +
                              std::to_string(y) + " mod" + std::to_string(modifiers) + extra);
        } catch (...) {
        }
    }

    editor::EditorHost& host_;
    std::size_t parameter_;
    std::vector<std::uint32_t> pixels_;
    int filled_ = -1;
    bool dragging_ = false;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

} // namespace halyard::test
