/*
 * Hosts one VST 2 effect through its AEffect record: open() checks the record and sends effOpen,
 * start() sets up processing and the audio buffers, runBlock() processes, and close() shuts the
 * effect down. Queries and editor calls are dispatcher opcodes or reads of the record's fields,
 * turned into text for the reports. AudioBuffers owns the channel memory that the effect reads and
 * writes through pointer arrays.
 */
#include "Instance.h"

#include "HostCallback.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace halyard::host {

using namespace vst;

namespace {

// Text buffers well above the sizes the interface promises, so a plug-in that writes past its
// limit shows up as a long text instead of a broken host.
constexpr std::size_t kTextBuffer = 256;

// Takes the highest byte first and shows an unprintable one as a dot: 0x41420043 gives "AB.C". The
// loop leaves by break because `shift` is unsigned and would wrap below zero.
std::string fourChars(std::int32_t id) {
    std::string text;
    const auto bits = static_cast<std::uint32_t>(id);
    for (unsigned shift = 24;; shift -= 8) {
        const auto c = static_cast<char>((bits >> shift) & 0xFFU);
        text += c >= 0x20 && c <= 0x7E ? c : '.';
        if (shift == 0) {
            break;
        }
    }
    return text;
}

// Each named bit is cleared from `rest`, so whatever remains is printed as one unknown hex value.
// No bits at all gives "none".
std::string flagNames(std::int32_t flags) {
    struct Name {
        std::int32_t flag;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {effFlagsHasEditor, "editor"},
        {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "chunks"},
        {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "no sound in stop"},
        {effFlagsCanDoubleReplacing, "double replacing"},
    };
    std::string text;
    std::int32_t rest = flags;
    for (const Name& n : kNames) {
        if ((flags & n.flag) != 0) {
            text += text.empty() ? "" : ", ";
            text += n.name;
            rest &= ~n.flag;
        }
    }
    if (rest != 0) {
        std::array<char, 32> unknown{};
        std::snprintf(unknown.data(), unknown.size(), "unknown 0x%X", static_cast<unsigned>(rest));
        text += text.empty() ? "" : ", ";
        text += unknown.data();
    }
    return text.empty() ? "none" : text;
}

const char* categoryName(std::intptr_t category) {
    switch (category) {
    case kPlugCategUnknown:
        return "unknown";
    case kPlugCategEffect:
        return "effect";
    case kPlugCategSynth:
        return "synth";
    default:
        return "other";
    }
}

// Only the sign counts: 1 is yes, -1 is no, 0 is don't know.
const char* canDoName(std::intptr_t answer) {
    return answer > 0 ? "yes" : answer < 0 ? "no" : "don't know";
}

std::string number(std::intptr_t n) {
    return std::to_string(static_cast<long long>(n));
}

} // namespace

std::unique_ptr<Instance> Instance::open(std::unique_ptr<Module> module, EventLog& events,
                                         std::string& error) {
    const PluginEntryProc entry = module->findEntry(error);
    if (entry == nullptr) {
        error = "no entry point: " + error;
        return nullptr;
    }
    AEffect* record = entry(&hostCallback);
    if (record == nullptr) {
        error = "the entry point created no effect";
        return nullptr;
    }
    // Checked before anything is called through the record, as the rest of the class uses these
    // three pointers without testing them.
    if (record->magic != kEffectMagic || record->dispatcher == nullptr ||
        record->setParameter == nullptr || record->getParameter == nullptr) {
        error = "the entry point answered a record that is not a VST effect";
        return nullptr;
    }
    // Set before effOpen, so events the plug-in sends while opening already reach the log.
    record->user = &events;
    std::unique_ptr<Instance> instance{new Instance(std::move(module), record)};
    instance->dispatch(effOpen);
    instance->opened_ = true;
    return instance;
}

// Rate and block size go first, while the effect is still off; effMainsChanged with 1 then turns
// it on. runBlock() needs the buffers made here, so it may only follow this call.
void Instance::start(float sampleRate, std::int32_t frames) {
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, frames);
    dispatch(effMainsChanged, 0, 1);
    audio_ = std::make_unique<AudioBuffers>(effect_->numInputs, effect_->numOutputs, frames);
}

std::string Instance::text(std::int32_t opcode, std::int32_t index) const {
    // Zeroed, so a plug-in that writes nothing yields an empty text. The last byte is forced to
    // zero below, so a text that fills the buffer without a terminator ends after 255 characters.
    std::array<char, kTextBuffer> buffer{};
    dispatch(opcode, index, 0, buffer.data());
    buffer.back() = '\0';
    return buffer.data();
}

std::int32_t Instance::numParams() const {
    // A negative count becomes 0, so parameters() runs no round; identity() reports the raw number
    // instead.
    return std::max(effect_->numParams, 0);
}

std::string Instance::parameterName(std::int32_t index) const {
    return text(effGetParamName, index);
}

// Turns processing off before effClose, after which the record may no longer be touched. Clearing
// `effect_` makes a second call return at once; the other methods don't test it, so none may
// follow.
void Instance::close() {
    if (effect_ == nullptr) {
        return;
    }
    if (opened_) {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }
    effect_ = nullptr;
}

Identity Instance::identity() const {
    Identity identity;
    std::array<char, 32> id{};
    std::snprintf(id.data(), id.size(), "'%s' (0x%08X)", fourChars(effect_->uniqueID).c_str(),
                  static_cast<unsigned>(effect_->uniqueID));
    // Room enough for the longest case: all six names plus unknown bits come to 101 characters.
    std::array<char, 128> flags{};
    std::snprintf(flags.data(), flags.size(), "0x%X (%s)", static_cast<unsigned>(effect_->flags),
                  flagNames(effect_->flags).c_str());
    const std::intptr_t category = dispatch(effGetPlugCategory);
    identity.facts = {
        {"effect name", text(effGetEffectName)},
        {"vendor", text(effGetVendorString)},
        {"product", text(effGetProductString)},
        {"vendor version", number(dispatch(effGetVendorVersion))},
        {"unique id", id.data()},
        {"parameters", std::to_string(effect_->numParams)},
        {"programs", std::to_string(effect_->numPrograms)},
        {"inputs", std::to_string(effect_->numInputs)},
        {"outputs", std::to_string(effect_->numOutputs)},
        {"flags", flags.data()},
        {"category", number(category) + " (" + categoryName(category) + ")"},
        {"VST version", number(dispatch(effGetVstVersion))},
    };
    for (const char* capability : {"sendVstMidiEvent", "receiveVstMidiEvent"}) {
        // The dispatcher takes a pointer to mutable data, so the plug-in gets a copy and not the
        // literal.
        std::string question = capability;
        const std::intptr_t answer = dispatch(effCanDo, 0, 0, question.data());
        identity.capabilities.push_back(
            {capability, number(answer) + " (" + canDoName(answer) + ")"});
    }
    return identity;
}

std::vector<ParameterRow> Instance::parameters() const {
    std::vector<ParameterRow> rows;
    for (std::int32_t i = 0; i < numParams(); ++i) {
        rows.push_back({i, text(effGetParamName, i), text(effGetParamDisplay, i),
                        text(effGetParamLabel, i), getParameter(i)});
    }
    return rows;
}

void Instance::runBlock() {
    effect_->processReplacing(effect_, audio_->inputs(), audio_->outputs(), audio_->frames());
}

bool Instance::hasEditor() const {
    return (effect_->flags & effFlagsHasEditor) != 0;
}

// The effect answers by pointing `rect` at a rectangle of its own. On failure width and height
// keep the caller's values.
bool Instance::editorSize(int& width, int& height) {
    ERect* rect = nullptr;
    if (dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr) {
        return false;
    }
    // An empty or inverted rectangle becomes 1, since X refuses a window of zero size: left 10 and
    // right 10 give width 1.
    width = std::max(1, rect->right - rect->left);
    height = std::max(1, rect->bottom - rect->top);
    return true;
}

bool Instance::openEditor(void* parent) {
    return dispatch(effEditOpen, 0, 0, parent) != 0;
}

void Instance::idleEditor() {
    dispatch(effEditIdle);
}

void Instance::closeEditor() {
    dispatch(effEditClose);
}

// `frames_` must be declared before both channel lists, because members are initialised in
// declaration order and the lists are sized from it. The pointers taken here stay valid only while
// no channel is resized.
AudioBuffers::AudioBuffers(std::int32_t inputs, std::int32_t outputs, std::int32_t frames)
    : frames_{static_cast<std::size_t>(frames)}, inputs_{channels(inputs),
                                                         std::vector<float>(frames_)},
      outputs_{channels(outputs), std::vector<float>(frames_)} {
    for (auto& channel : inputs_) {
        inputPointers_.push_back(channel.data());
    }
    for (auto& channel : outputs_) {
        outputPointers_.push_back(channel.data());
    }
}

// Cleared on every call, not just once, because a plug-in may write into its input buffers and the
// next block must be silent again.
float** AudioBuffers::inputs() {
    for (auto& channel : inputs_) {
        std::fill(channel.begin(), channel.end(), 0.0F);
    }
    return inputPointers_.data();
}

float** AudioBuffers::outputs() {
    // Removes the previous block's samples, so a plug-in that leaves a channel unwritten or adds
    // to it starts from zero.
    for (auto& channel : outputs_) {
        std::fill(channel.begin(), channel.end(), 0.0F);
    }
    return outputPointers_.data();
}

// At least two channels exist whatever the effect declares: 0 or 1 gives 2, and 8 stays 8. Taking
// the maximum before the cast also keeps a negative count from turning into a huge size.
std::size_t AudioBuffers::channels(std::int32_t declared) {
    return static_cast<std::size_t>(std::max(declared, 2));
}

} // namespace halyard::host
