#pragma once

#include "device/Indices.h"
#include "device/RolandVSynthXT.h"
#include "editor/Editor.h"
#include "editor/EditorHost.h"
#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueBits.h"
#include "params/ParameterValueStatus.h"
#include "params/Text.h"
#include "platform/TickClock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halyard::test {

// A status the effect reports through a parameter's display (port state, receive progress): its
// text changes while its value stays.
class StatusParameter final : public params::ParameterValue {
public:
    explicit StatusParameter(std::string_view name)
        : params::ParameterValue(params::kStatusNone, 0xFFFFFFFFU, 1, name, "", 0, nullptr) {}
    int formatNormalized(std::size_t capacity, char* buffer,
                         float /*normalized*/) const noexcept override {
        return params::copyText(capacity, buffer, text);
    }
    std::string text;
};

// A state text the test sets, as the effect's receiver or ports report theirs.
class TestStatus final : public params::StatusText {
public:
    int write(std::size_t capacity, char* buffer) const noexcept override {
        return params::copyText(capacity, buffer, text);
    }
    std::string text;
};

// One call of the editor into its host.
struct EditCall {
    char kind; // 'b' begin, 'p' perform, 'e' end
    std::size_t index;
    float value; // for 'p'

    bool operator==(const EditCall&) const = default;
};

// An EditorHost over a real device model: performEdit stores the value the way the effect's
// setParameter does, and every call is recorded. With `appended` false it shows the list as a
// build without the control parameters appended after the map ("Int: MIDI Link" ...) would;
// `addControl` appends a control parameter of the plug-in after the list.
class FakeEditorHost final : public editor::EditorHost {
public:
    explicit FakeEditorHost(bool appended = true)
        : device_(clock_),
          own_(appended ? device_.parameterCount() : device::kFirstAppendedControl) {}

    [[nodiscard]] std::size_t parameterCount() const noexcept override {
        return own_ + extra_.size();
    }
    [[nodiscard]] const params::ParameterValue&
    parameter(std::size_t index) const noexcept override {
        return index < own_ ? device_.parameter(index) : *extra_[index - own_];
    }
    // Shows `source` as the text of the device's appended control `index`.
    void attachStatus(std::size_t index, const params::StatusText* source) {
        device_.attachStatus(index, source);
    }
    [[nodiscard]] float value(std::size_t index) const noexcept override {
        return parameter(index).getNormalized();
    }
    [[nodiscard]] const device::Layout& layout() const noexcept override {
        return device_.layout();
    }
    void beginEdit(std::size_t index) noexcept override { note({'b', index, 0.0F}); }
    void performEdit(std::size_t index, float normalized) noexcept override {
        note({'p', index, normalized});
        set(index, normalized);
    }
    void endEdit(std::size_t index) noexcept override { note({'e', index, 0.0F}); }

    // A change that does not come from the editor (automation, the instrument).
    void set(std::size_t index, float normalized) {
        if (index < own_) {
            device_.setNormalizedAt(index, normalized);
        } else {
            extra_[index - own_]->setNormalized(normalized);
        }
    }
    void setInteger(std::size_t index, std::int64_t n) {
        const auto& bits = dynamic_cast<const params::ParameterValueBits&>(parameter(index));
        set(index, static_cast<float>(static_cast<double>(n - bits.minimum()) /
                                      static_cast<double>(bits.maximum() - bits.minimum())));
    }
    [[nodiscard]] std::uint32_t integer(std::size_t index) const {
        return dynamic_cast<const params::ParameterValueBits&>(parameter(index)).intValue();
    }
    [[nodiscard]] std::size_t indexOf(std::string_view name) const {
        for (std::size_t i = 0; i < parameterCount(); ++i) {
            if (parameter(i).name() == name) {
                return i;
            }
        }
        return parameterCount();
    }

    // Appends a control parameter with named values (0..names-1).
    std::size_t addControl(std::string_view name,
                           const params::ParameterDisplayInteger::Names& names) {
        displays_.push_back(std::make_unique<params::ParameterDisplayInteger>(
            name, "%d", 0, static_cast<std::int32_t>(names.size() - 1), 1, names));
        extra_.push_back(std::make_unique<params::ParameterValueBits>(
            params::kStatusNone, 0xFFFFFFFFU, 1, name, "", 0, displays_.back().get(), 7, 0, 0,
            static_cast<std::uint32_t>(names.size() - 1)));
        return parameterCount() - 1;
    }

    // Appends a parameter that only reports a status text.
    StatusParameter& addStatus(std::string_view name) {
        auto status = std::make_unique<StatusParameter>(name);
        StatusParameter& result = *status;
        extra_.push_back(std::move(status));
        return result;
    }

    std::vector<EditCall> calls;
    // When false the calls are only counted: recording allocates, which an allocation check of
    // the editor must not see.
    bool record = true;
    std::size_t callCount = 0;

private:
    void note(const EditCall& call) noexcept {
        ++callCount;
        if (record) {
            calls.push_back(call);
        }
    }

    platform::ManualClock clock_;
    device::RolandVSynthXT device_;
    std::size_t own_;
    std::vector<std::unique_ptr<const params::ParameterDisplay>> displays_;
    std::vector<std::unique_ptr<params::ParameterValue>> extra_;
};

// The centre of a rectangle.
inline std::pair<int, int> centre(const editor::Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Writes the editor's pixels as an RGB PNG (stored, uncompressed deflate).
bool writePng(const std::string& path, const editor::EditorView& view);

// Writes a picture of the scene into the build folder, for a person to look at. The Windows test
// programs run under Wine, where the build folder has another path: they write none.
inline bool writePicture(const editor::EditorView& view, const std::string& file) {
#if defined(_WIN32)
    (void)view;
    (void)file;
    return true;
#else
    return writePng(std::string(HALYARD_BINARY_DIR) + "/" + file, view);
#endif
}

} // namespace halyard::test
