/*
 * Supplies the default behaviour of a parameter: its packed texts, an atomic normalized value, and
 * formatting and parsing through an optional display. Without a display the normalized value
 * itself is written and read as a decimal number. With one, parseText inverts the display by
 * searching for the step whose shown number is nearest to the typed one. The message encoding and
 * decoding methods do nothing here and answer 0 until a derived class overrides them.
 */
#include "params/ParameterValue.h"

#include "params/NearestStep.h"
#include "params/ParameterDisplay.h"
#include "params/Text.h"
#include "params/TextRead.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace halyard::params {

namespace {

// The name's length leads the texts, in the machine's own byte order.
using NameLength = std::uint16_t;
constexpr std::size_t kLengthBytes = sizeof(NameLength);

// The extra 2 bytes are the terminators. For the name "Pan" and the label "dB" the block is 2 + 3
// + 2 + 2 = 9 bytes: the length 3, then "Pan" and "dB", each with its zero. The allocation starts
// uninitialized, so the copies below must fill every byte. A name above 65535 characters would not
// fit the length field and throws.
std::unique_ptr<char[]> joinTexts(std::string_view name, std::string_view label) {
    if (name.size() > std::numeric_limits<NameLength>::max()) {
        throw std::length_error("parameter name too long");
    }
    const auto length = static_cast<NameLength>(name.size());
    auto texts =
        std::make_unique_for_overwrite<char[]>(kLengthBytes + name.size() + label.size() + 2);
    char* out = texts.get();
    std::memcpy(out, &length, kLengthBytes);
    out += kLengthBytes;
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    out += name.size() + 1;
    std::memcpy(out, label.data(), label.size());
    out[label.size()] = '\0';
    return texts;
}

NameLength nameLength(const char* texts) noexcept {
    NameLength length = 0;
    std::memcpy(&length, texts, kLengthBytes);
    return length;
}

} // namespace

ParameterValue::ParameterValue(std::uint8_t status, std::uint32_t address, std::uint8_t size,
                               std::string_view name, std::string_view label, std::uint8_t flags,
                               const ParameterDisplay* display)
    : texts_(joinTexts(name, label)), display_(display), address_(address), status_(status),
      size_(size), flags_(flags) {}

// The texts are freed with their owner, but display_ is a plain pointer that is not deleted, so
// the display must outlive the parameter.
ParameterValue::~ParameterValue() = default;

std::string_view ParameterValue::name() const noexcept {
    return {texts_.get() + kLengthBytes, nameLength(texts_.get())};
}

// Only the name's length is stored. The label starts after the name's terminator and its length is
// found by scanning for the zero, so a label with an embedded zero reads back cut short.
std::string_view ParameterValue::label() const noexcept {
    return {texts_.get() + kLengthBytes + nameLength(texts_.get()) + 1};
}

// Answers 0 whatever has been stored; the stored float is read through storedNormalized. A derived
// class overrides this to report its real value.
float ParameterValue::getNormalized() const noexcept {
    return 0.0F;
}

void ParameterValue::setNormalized(float normalized) noexcept {
    storeNormalized(normalized);
}

// Both calls are virtual, so an override of either one changes this text too.
int ParameterValue::getDisplay(std::size_t capacity, char* buffer) const noexcept {
    return formatNormalized(capacity, buffer, getNormalized());
}

int ParameterValue::formatNormalized(std::size_t capacity, char* buffer,
                                     float normalized) const noexcept {
    if (display_ != nullptr) {
        return display_->formatNormalized(capacity, buffer, normalized);
    }
    return formatText(capacity, buffer, "%f", static_cast<double>(normalized));
}

bool ParameterValue::parseText(std::string_view text, float& normalized) const noexcept {
    double target = 0.0;
    if (display_ == nullptr) {
        // The text is the normalized value itself ("%f").
        if (!readDecimal(trimmed(text), target)) {
            return false;
        }
        // Numbers outside the scale move to its ends: "1.5" gives 1 and "-0.2" gives 0.
        normalized = static_cast<float>(target < 0.0 ? 0.0 : target > 1.0 ? 1.0 : target);
        return true;
    }
    bool named = false;
    if (!display_->readValue(text, target, named)) {
        return false;
    }
    // No integer range here: the search walks the 2^24 steps of a float's mantissa over 0..1.
    constexpr std::uint64_t kSteps = std::uint64_t{1} << 24U;
    // Every step from 0 to 2^24 converts to float without rounding, so distinct steps stay
    // distinct values; step 8388608 is exactly 0.5.
    const auto at = [](std::uint64_t step) {
        return static_cast<float>(static_cast<double>(step) / static_cast<double>(kSteps));
    };
    const auto shown = [&](std::uint64_t step) { return display_->shownValue(at(step)); };
    const std::uint64_t step = nearestStep(kSteps, target, shown);
    // A typed number may land on its nearest neighbour, but a name must be hit exactly, or another
    // value would be set under that name.
    if (named && !(shown(step) == target)) {
        return false;
    }
    normalized = at(step);
    return true;
}

bool ParameterValue::wouldChange(float normalized) const noexcept {
    // Written as "not equal" so that a NaN on either side counts as a change.
    return !(normalized == storedNormalized());
}

float ParameterValue::storedNormalized() const noexcept {
    return normalized_.load(std::memory_order_relaxed);
}

// Any negative value counts as unset, not just the marker -1, while a NaN does not because the
// comparison is false.
bool ParameterValue::isUnset() const noexcept {
    return storedNormalized() < 0.0F;
}

void ParameterValue::markUnset() noexcept {
    storeNormalized(kUnsetNormalized);
}

int ParameterValue::reservedOperation(std::size_t /*capacity*/, char* /*buffer*/,
                                      std::uint32_t /*extra*/) noexcept {
    return 0;
}

int ParameterValue::encodeData(std::size_t /*capacity*/, std::uint8_t* /*buffer*/,
                               std::uint32_t /*extra*/) const noexcept {
    return 0;
}

// Forwards to the virtual decodeData, so overriding that one method serves both entry points.
int ParameterValue::decodeBytes(std::span<const std::uint8_t> bytes, std::uint32_t extra) noexcept {
    return decodeData(bytes.size(), bytes.data(), extra);
}

int ParameterValue::decodeData(std::size_t /*length*/, const std::uint8_t* /*data*/,
                               std::uint32_t /*extra*/) noexcept {
    return 0;
}

std::string ParameterValue::describe() const {
    // The longest text is 15 characters: "0x", eight hex digits, up to three digits of size and
    // two commas.
    char numbers[32];
    formatText(sizeof numbers, numbers, "0x%08x,%d,", address_, static_cast<int>(size_));
    std::string line = numbers;
    line += name();
    line += ',';
    line += label();
    line += ',';
    // The comma before this field is already written, so a parameter without a display keeps the
    // same number of fields and derived classes can append theirs.
    if (display_ != nullptr) {
        line += display_->displayName();
    }
    return line;
}

} // namespace halyard::params
