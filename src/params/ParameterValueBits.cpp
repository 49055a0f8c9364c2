/*
 * Keeps a parameter as an unsigned integer beside the normalized float of its base class, and
 * converts between host values, typed text and message bytes. The integer leads: getNormalized,
 * the change test and encoding all work from it. setNormalized and setInteger update both forms,
 * whereas decodeData stores only the integer. Encoding and decoding share one layout of `size`
 * groups, reversed as a whole when the low group goes first.
 */
#include "params/ParameterValueBits.h"

#include "params/NearestStep.h"
#include "params/Numeric.h"
#include "params/ParameterDisplay.h"
#include "params/Text.h"
#include "params/TextRead.h"

namespace halyard::params {

namespace {

// Shifting a 64-bit number by 64 or more is undefined in C++, so that width is handled apart. For
// 7 bits the mask is 128 - 1 = 0x7F.
std::uint64_t groupMask(unsigned bits) noexcept {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// Long layouts can ask for shifts of 64 or more, for example the tenth group of 7 bits counted
// from the low end; those bits are simply zero.
std::uint64_t shiftRight(std::uint64_t value, unsigned shift) noexcept {
    return shift >= 64 ? 0 : value >> shift;
}

std::uint64_t shiftLeft(std::uint64_t value, unsigned shift) noexcept {
    return shift >= 64 ? 0 : value << shift;
}

} // namespace

// The device keeps one allocation per parameter, thousands of them: on a 64-bit system 56 bytes
// fill one 64-byte chunk of the allocator, and a member added or moved shows here first.
static_assert(sizeof(void*) != 8 || sizeof(ParameterValueBits) <= 56,
              "a parameter outgrows its allocation chunk");

// Takes groups from the low end and pushes each one into the result from the right. With two
// groups of 7 bits, 146 is the pair 1, 18; the loop yields 18 and then 18 * 128 + 1 = 2305. Bits
// above the `count` groups are dropped.
std::uint64_t reverseGroups(std::uint64_t value, unsigned count, unsigned bits) noexcept {
    const std::uint64_t mask = groupMask(bits);
    std::uint64_t result = 0;
    for (unsigned k = 0; k < count; ++k) {
        result = shiftLeft(result, bits) | (shiftRight(value, k * bits) & mask);
    }
    return result;
}

// A default outside the range moves to its nearer end: 200 in 0 to 127 becomes 127. default_ is
// read back from intValue_, so intValue_ must stay declared before it. The base class's float
// still holds its unset marker, so isUnset answers true although the integer already has a value.
ParameterValueBits::ParameterValueBits(std::uint8_t status, std::uint32_t address,
                                       std::uint8_t size, std::string_view name,
                                       std::string_view label, std::uint8_t flags,
                                       const ParameterDisplay* display, std::uint8_t bitsPerByte,
                                       std::uint32_t defaultValue, std::uint32_t minimum,
                                       std::uint32_t maximum)
    : ParameterValue(status, address, size, name, label, flags, display), bitsPerByte_(bitsPerByte),
      intValue_(defaultValue < minimum   ? minimum
                : defaultValue > maximum ? maximum
                                         : defaultValue),
      default_(intValue_.load(std::memory_order_relaxed)), minimum_(minimum), maximum_(maximum) {}

std::uint32_t ParameterValueBits::toInteger(float normalized) const noexcept {
    // The 0.5 added before cutting makes integer -> normalized -> integer exact for ranges
    // below 2^23; all arithmetic is double precision on the float the host gave.
    const double range = static_cast<double>(maximum_ - minimum_);
    // For a range of 0 to 127, 0.5 gives 63.5 + 0.5 = 64, so the integer is 64.
    const double v = static_cast<double>(normalized) * range + static_cast<double>(minimum_) + 0.5;
    if (step_ > 1) {
        // Multiples are counted from 0, not from the minimum; the product is 32-bit.
        return step_ * low32(truncSaturating<std::int64_t>(v / static_cast<double>(step_)));
    }
    return low32(truncSaturating<std::int64_t>(v));
}

float ParameterValueBits::getNormalized() const noexcept {
    return normalizedOf(intValue());
}

float ParameterValueBits::normalizedOf(std::uint32_t value) const noexcept {
    std::uint32_t q = value;
    // Cuts to the step as toInteger does, so the host sees the quantized value: 57 in 0 to 100
    // with step 10 becomes 50 and answers 0.5.
    if (step_ > 1) {
        q = (q / step_) * step_;
    }
    return static_cast<float>(static_cast<double>(q - minimum_) /
                              static_cast<double>(maximum_ - minimum_));
}

std::uint32_t ParameterValueBits::clampToRange(std::uint32_t value) const noexcept {
    return value < minimum_ ? minimum_ : value > maximum_ ? maximum_ : value;
}

// Without a display this must match the "%d" text of formatNormalized, including its cast to a
// signed int: the integer 4294967295 shows as -1, so the search has to compare against -1.
double ParameterValueBits::shownValue(float normalized) const noexcept {
    if (display() != nullptr) {
        return display()->shownValue(normalized);
    }
    return static_cast<double>(static_cast<int>(toInteger(normalized)));
}

bool ParameterValueBits::parseText(std::string_view text, float& normalized) const noexcept {
    double target = 0.0;
    bool named = false;
    if (display() != nullptr) {
        if (!display()->readValue(text, target, named)) {
            return false;
        }
    } else if (!readDecimal(trimmed(text), target)) {
        return false;
    }
    if (maximum_ <= minimum_) {
        return false; // a range of one value has no normalized scale to map onto
    }
    // Steps count from the minimum, so 0 stands for minimum_. In a range of 1 to 16, step 3 is the
    // integer 4 and normalized 3 / 15 = 0.2. Going through normalizedOf compares the number that
    // the display will show once the answer is set.
    const auto shown = [&](std::uint64_t step) {
        return shownValue(normalizedOf(minimum_ + static_cast<std::uint32_t>(step)));
    };
    const std::uint64_t step = nearestStep(maximum_ - minimum_, target, shown);
    if (named && !(shown(step) == target)) {
        return false; // the name belongs to a value this parameter cannot reach
    }
    normalized = normalizedOf(minimum_ + static_cast<std::uint32_t>(step));
    return true;
}

// The float is kept as the host gave it, but getNormalized answers from the integer: in 0 to 127,
// 0.5 is stored with the integer 64, which reads back as 64 / 127, about 0.504. The two stores are
// separate, so another thread may briefly see one without the other.
void ParameterValueBits::setNormalized(float normalized) noexcept {
    storeNormalized(normalized);
    intValue_.store(toInteger(normalized), std::memory_order_relaxed);
}

// The float is derived from the clamped integer so that both agree: 200 in 0 to 127 stores 127 and
// 1.0.
void ParameterValueBits::setInteger(std::uint32_t value) noexcept {
    const std::uint32_t inRange = clampToRange(value);
    intValue_.store(inRange, std::memory_order_relaxed);
    storeNormalized(normalizedOf(inRange));
}

int ParameterValueBits::formatNormalized(std::size_t capacity, char* buffer,
                                         float normalized) const noexcept {
    if (display() != nullptr) {
        return ParameterValue::formatNormalized(capacity, buffer, normalized);
    }
    return formatText(capacity, buffer, "%d", static_cast<int>(toInteger(normalized)));
}

// Compares integers where the base class compares floats, so small host movements are no change:
// in 0 to 127, both 0.5 and 0.501 map to 64.
bool ParameterValueBits::wouldChange(float normalized) const noexcept {
    return toInteger(normalized) != intValue();
}

int ParameterValueBits::encodeData(std::size_t capacity, std::uint8_t* buffer,
                                   std::uint32_t extra) const noexcept {
    return encodeValue(intValue(), capacity, buffer, extra);
}

int ParameterValueBits::encodeValue(std::uint32_t value, std::size_t capacity, std::uint8_t* buffer,
                                    std::uint32_t extra) const noexcept {
    switch (status()) {
    case kStatusSysEx:
        return encodeInteger(value, {buffer, capacity});
    case kStatusControlChange:
        if (capacity < 3) {
            return -1;
        }
        // MIDI data bytes must stay below 0x80, since the top bit marks a status byte; hence both
        // masks. `extra` supplies the controller number: controller 7 with value 100 becomes B0 07
        // 64.
        buffer[0] = kStatusControlChange;
        buffer[1] = static_cast<std::uint8_t>(extra & 0x7FU);
        buffer[2] = static_cast<std::uint8_t>(value & 0x7FU);
        return 3;
    default:
        return 0;
    }
}

int ParameterValueBits::encodeInteger(std::uint32_t value,
                                      std::span<std::uint8_t> out) const noexcept {
    if (out.size() < size()) {
        return -1;
    }
    std::uint64_t groups = value;
    // Reversing the groups beforehand lets one loop write both orders.
    if (hasFlag(kLeastSignificantFirst)) {
        groups = reverseGroups(groups, size(), bitsPerByte_);
    }
    const std::uint64_t mask = groupMask(bitsPerByte_);
    for (unsigned i = 0; i < size(); ++i) {
        // The first byte takes the highest group. For two bytes of 7 bits the shifts are 7 and 0,
        // so 146 is written as 1, 18, or as 18, 1 when the low group goes first.
        const unsigned shift = bitsPerByte_ * (size() - 1U - i);
        out[i] = static_cast<std::uint8_t>(shiftRight(groups, shift) & mask);
    }
    return size();
}

std::uint32_t ParameterValueBits::decodeInteger(std::span<const std::uint8_t> data) const noexcept {
    const std::size_t count = data.size() < size() ? data.size() : size();
    const std::uint64_t mask = groupMask(bitsPerByte_);
    std::uint64_t bits = 0;
    // Undoes encodeInteger: the bytes 1, 18 with 7 bits give 1 * 128 + 18 = 146. The mask ignores
    // bits of a byte above the group width.
    for (std::size_t i = 0; i < count; ++i) {
        bits = shiftLeft(bits, bitsPerByte_) | (data[i] & mask);
    }
    if (hasFlag(kLeastSignificantFirst)) {
        bits = reverseGroups(bits, size(), bitsPerByte_);
    }
    return static_cast<std::uint32_t>(bits);
}

int ParameterValueBits::decodeData(std::size_t length, const std::uint8_t* data,
                                   std::uint32_t /*extra*/) noexcept {
    // Extra bytes are left unread, and the count returned tells the caller how many were used. The
    // integer is stored as decoded, without clamping, and the stored float and isUnset stay as
    // they were.
    const std::size_t count = length < size() ? length : size();
    intValue_.store(decodeInteger({data, count}), std::memory_order_relaxed);
    return static_cast<int>(count);
}

std::string ParameterValueBits::describe() const {
    std::string line = ParameterValue::describe();
    // Four commas, up to three digits, three numbers of up to ten digits and the terminator need
    // at most 38 bytes.
    char numbers[64];
    // The range is unsigned: "%u" keeps the widest range (0 to 4294967295) readable.
    formatText(sizeof numbers, numbers, ",%d,%u,%u,%u", static_cast<int>(bitsPerByte_), minimum_,
               maximum_, step_);
    line += numbers;
    return line;
}

} // namespace halyard::params
