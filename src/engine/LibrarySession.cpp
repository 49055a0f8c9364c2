/*
 * Runs the patch library behind the editor's view: it starts fetches from the instrument, moves
 * patches between files, parameters and the instrument, and caches the names on disk. refreshNames
 * and load only ask the engine's librarian and set pending_; repeated calls of poll then show
 * progress and, once the fetch is done, pass the result to finishNames or finishLoad before
 * releasing the librarian. A fetched patch and an opened file both reach the parameters through
 * apply. Messages go through say, which raises revision_ when the status text changes.
 */
#include "engine/LibrarySession.h"

#include "device/PatchFile.h"
#include "engine/EditorSession.h"
#include "params/ParameterValueBits.h"
#include "params/Text.h"
#include "platform/Files.h"
#include "platform/Settings.h"

#include <algorithm>
#include <array>
#include <exception>

namespace halyard::engine {

namespace {

using Device = device::RolandVSynthXT;

// The largest file Open reads: a patch is a few kilobytes; anything far larger is no patch.
constexpr std::size_t kLargestFile = 1U << 20U;
// How many numbered names Save tries ("PAD 2.syx" ...) before it gives up.
constexpr int kMostCopies = 999;

// Upper case only: reserved() folds the candidate's letters, not these.
constexpr std::array<std::string_view, 22> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// Compares what stands before the first dot, since Windows reserves a device name with an
// extension too: "Con.bass" gives the stem "Con", which folds to "CON" and matches. Without a dot
// the whole name is the stem.
bool reserved(std::string_view name) {
    const std::string_view stem = name.substr(0, name.find('.'));
    return std::any_of(kReservedNames.begin(), kReservedNames.end(), [stem](std::string_view r) {
        return stem.size() == r.size() &&
               std::equal(stem.begin(), stem.end(), r.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
               });
    });
}

// `slot` counts user patches from 0, while selections begin with the 16 temporary patches: slot 36
// is selection 52, user:037.
std::string selectionText(std::uint32_t slot) {
    return device::patchSelectionText(Device::kTempPatches + slot);
}

// Built by appending: GCC 12 for MinGW at -O3 takes the concatenation of a literal and a
// temporary for an overlapping copy (-Wrestrict), a false alarm that stops the Windows build.
std::string quoted(std::string_view name) {
    std::string text;
    text.reserve(name.size() + 2);
    text += '"';
    text += name;
    text += '"';
    return text;
}

} // namespace

// The order matters: characters are replaced first, then the ends trimmed, and the reserved names
// checked last, because trimming can uncover one (" CON" becomes "CON", then "_CON").
std::string patchFileName(std::string_view name) {
    std::string safe;
    for (const char c : name) {
        // Unsigned, so that bytes from 0x80 up are not taken for negative values below 0x20 and
        // replaced.
        const auto code = static_cast<unsigned char>(c);
        const bool refused = code < 0x20 || code == 0x7F ||
                             std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        safe += refused ? '_' : c;
    }
    const std::size_t first = safe.find_first_not_of(" .");
    if (first == std::string::npos) {
        return "Patch";
    }
    // Some character other than a space or dot exists here, so both searches succeed: "  A.B. "
    // has its first at 2 and last at 4, which keeps the three characters "A.B".
    safe = safe.substr(first, safe.find_last_not_of(" .") - first + 1);
    return reserved(safe) ? "_" + safe : safe;
}

LibrarySession::~LibrarySession() {
    cancel();
}

// Setting searched_ keeps findFolder from replacing this folder with the user's; clearing
// namesRead_ makes the next show read the names from here.
void LibrarySession::useFolder(std::string folder) {
    folder_ = std::move(folder);
    patches_ = platform::joinPath(folder_, kPatchesFolder);
    searched_ = true;
    namesRead_ = false;
}

// Asks the platform once and remembers a failure as well: folder_ then stays empty, and later
// calls answer false without another search.
bool LibrarySession::findFolder() {
    if (!searched_) {
        searched_ = true;
        if (const std::optional<std::string> folder = platform::userDataFolder()) {
            folder_ = *folder;
            patches_ = platform::joinPath(folder_, kPatchesFolder);
        }
    }
    return !folder_.empty();
}

void LibrarySession::show() noexcept {
    try {
        if (!namesRead_) {
            readNames();
        }
        listFiles();
        ++revision_;
    } catch (const std::exception&) {
        // Out of memory: the view shows what it had.
    }
}

void LibrarySession::readNames() {
    // Set before the work, so a missing folder or file is not tried again each time the view
    // shows.
    namesRead_ = true;
    if (!findFolder()) {
        return;
    }
    if (const auto text =
            platform::readFileBytes(platform::joinPath(folder_, kNamesFile), kLargestFile)) {
        // Only slots with a valid line in the file are set; the others keep what they held.
        names_.read({reinterpret_cast<const char*>(text->data()), text->size()});
    }
}

// The text is built from every known name, not just the one that changed, so a caller updates
// names_ first.
void LibrarySession::writeNames() {
    if (!findFolder() || !platform::makeFolders(folder_)) {
        return;
    }
    const std::string text = names_.text();
    platform::writeFileBytes(platform::joinPath(folder_, kNamesFile),
                             {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The file indices that fileName and open take refer to this list, so they hold only until it is
// built again.
void LibrarySession::listFiles() {
    files_ = findFolder() ? platform::listFiles(patches_, kExtension) : std::vector<std::string>();
}

// The view points into files_ and must not be kept across a listFiles.
std::string_view LibrarySession::fileName(std::size_t file) const noexcept {
    return file < files_.size() ? std::string_view(files_[file]) : std::string_view();
}

void LibrarySession::say(std::string_view text) {
    // The same text again needs no redraw; assigning into the string's own room allocates
    // nothing while a fetch's progress is shown.
    if (status_ != text) {
        status_.assign(text);
        ++revision_;
    }
}

// The order of the test matters: while a fetch of this session is unfinished, the librarian is not
// asked at all.
void LibrarySession::refreshNames() noexcept {
    try {
        if (pending_ != Pending::None || !engine_.librarian().askNames()) {
            say("The librarian is busy: wait for the fetch that runs, or cancel it");
            return;
        }
        // Set only once the librarian has accepted; from here poll carries the fetch to its end.
        pending_ = Pending::Names;
        showProgress();
    } catch (const std::exception&) {
    }
}

void LibrarySession::load(std::size_t slot) noexcept {
    try {
        if (slot >= PatchNames::kPatches) {
            return;
        }
        if (pending_ != Pending::None || !engine_.librarian().askPatch(static_cast<std::uint32_t>(
                                             Device::kTempPatches + slot))) {
            say("The librarian is busy: wait for the fetch that runs, or cancel it");
            return;
        }
        pending_ = Pending::Load;
        // Kept for the end of the fetch, when finishLoad needs it for its messages and for the
        // name's place in the cache.
        pendingSlot_ = static_cast<std::uint32_t>(slot);
        showProgress();
    } catch (const std::exception&) {
    }
}

// Only passes the wish on: pending_ stays set, and busy() true, until a later poll sees the
// librarian idle or done.
void LibrarySession::cancel() noexcept {
    if (pending_ != Pending::None) {
        engine_.librarian().cancel();
    }
}

// Call it only with a fetch pending: whatever is not Names is shown as a load of pendingSlot_.
void LibrarySession::showProgress() {
    const Librarian& librarian = engine_.librarian();
    const bool waiting = librarian.phase() == Librarian::Phase::Asked &&
                         engine_.receiver().state() == Receiver::State::Receiving;
    std::array<char, 96> text{};
    if (waiting) {
        params::copyText(text.size(), text.data(), "Waiting for Receive to end");
    } else if (pending_ == Pending::Names) {
        params::formatText(text.size(), text.data(), "Fetching names %u%%",
                           static_cast<unsigned>(librarian.percent()));
    } else {
        std::array<char, 16> slot{};
        device::formatPatchSelection(Device::kTempPatches + pendingSlot_, slot.size(), slot.data());
        params::formatText(text.size(), text.data(), "Loading %s %u%%", slot.data(),
                           static_cast<unsigned>(librarian.percent()));
    }
    say(text.data());
}

// One step of the fetch's life for each call: idle means it was cancelled, any phase but Done
// shows progress, and Done finishes it once.
void LibrarySession::poll() noexcept {
    if (pending_ == Pending::None) {
        return;
    }
    try {
        Librarian& librarian = engine_.librarian();
        if (librarian.phase() == Librarian::Phase::Idle) {
            pending_ = Pending::None; // cancelled before it began
            say("Cancelled");
            return;
        }
        if (librarian.phase() != Librarian::Phase::Done) {
            showProgress();
            return;
        }
        // Cleared before finishing, so that an exception while the messages are built cannot make
        // the next poll finish the same fetch again.
        const Pending finished = pending_;
        pending_ = Pending::None;
        if (finished == Pending::Names) {
            finishNames(librarian.outcome());
        } else {
            finishLoad(librarian.outcome());
        }
        // Last, because the finish functions read the fetch through a reference to the librarian's
        // result.
        librarian.release();
    } catch (const std::exception&) {
        engine_.librarian().release();
    }
}

void LibrarySession::finishNames(FetchJob::State outcome) {
    const LibraryFetch& fetch = engine_.librarian().result();
    const std::size_t came = fetch.namesArrived();
    // A partial answer is kept as well: names that came replace the cached ones, and the rest stay
    // as they were.
    fetch.copyNames(names_);
    // When nothing came, the file on disk is left untouched.
    if (came > 0) {
        writeNames();
    }
    std::array<char, 128> text{};
    switch (outcome) {
    case FetchJob::State::Received:
        params::formatText(text.size(), text.data(), "Fetched the names of %zu user patches", came);
        break;
    case FetchJob::State::Incomplete:
        params::formatText(text.size(), text.data(),
                           "Incomplete: %zu of %zu names came; fetch them again", came,
                           PatchNames::kPatches);
        break;
    case FetchJob::State::NoAnswer:
        params::copyText(text.size(), text.data(),
                         "No answer: check the cable and the instrument's Device ID 17");
        break;
    default:
        params::copyText(text.size(), text.data(), "Cancelled");
        break;
    }
    say(text.data());
}

// All or nothing: unless the whole patch came, it returns before apply and no parameter changes.
void LibrarySession::finishLoad(FetchJob::State outcome) {
    const LibraryFetch& fetch = engine_.librarian().result();
    const std::string slot = selectionText(pendingSlot_);
    if (outcome == FetchJob::State::NoAnswer) {
        say("No answer for " + slot +
            ": nothing changed; check the cable and the instrument's Device ID 17");
        return;
    }
    // Received alone is not enough: the image must also hold every part of the patch. Off is what
    // a cancelled fetch reports here.
    if (outcome != FetchJob::State::Received || !fetch.image().complete()) {
        say(outcome == FetchJob::State::Off
                ? std::string("Cancelled: nothing changed")
                : "Incomplete answer for " + slot + " (" + std::to_string(fetch.job().percent()) +
                      "%): nothing changed; load it again");
        return;
    }
    apply(fetch.image());
    // Read after apply, since the name is taken from the parameters the patch has just set.
    const std::string name = editedName();
    names_.set(pendingSlot_, name);
    writeNames();
    say("Loaded " + slot + " " + quoted(name));
}

void LibrarySession::apply(const device::PatchImage& image) {
    const Device& device = engine_.device();
    edits_.beginStep(); // the whole patch is one step of the history
    for (std::size_t index = device::kFirstPatchParameter; index < device::kFirstAppendedControl;
         ++index) {
        const std::optional<std::uint32_t> value = image.valueOf(index);
        const params::ParameterValueBits& parameter = device.bits(index);
        // A parameter the image has no value for, or that already holds it, gets no gesture, so
        // the host hears only real changes.
        if (!value || parameter.intValue() == *value) {
            continue;
        }
        edits_.beginEdit(index);
        edits_.performInteger(index, *value);
        edits_.endEdit(index);
    }
    edits_.takeReference(); // before the step closes: it ends a Compare, it edits nothing
    edits_.endStep();
    // Parameters skipped above go out too: they were compared with the values held here, not with
    // what the instrument holds.
    engine_.sendPatch(device.patchBase());
}

// Each character of the name is a parameter of its own, at the indices from `first` up to but not
// including `end`.
std::string LibrarySession::editedName() const {
    const Device& device = engine_.device();
    const device::TextGroup& group = device.layout().patchName();
    std::string name;
    for (std::size_t index = group.characters.first; index < group.characters.end; ++index) {
        name += static_cast<char>(device.bits(index).intValue());
    }
    // "PAD  " has its last other character at 2, so 3 are kept; for all spaces npos + 1 wraps to 0
    // and the name is empty.
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

// Sends the parameters to the user patch's own address, whatever "Patch Select" chooses. No answer
// is awaited, so the status says "Writing" and the cache takes the name at once.
void LibrarySession::write(std::size_t slot) noexcept {
    try {
        if (slot >= PatchNames::kPatches) {
            return;
        }
        engine_.sendPatch(
            Device::patchBaseFor(static_cast<std::uint32_t>(Device::kTempPatches + slot)));
        edits_.takeReference(); // what the user patch holds now
        const std::string name = editedName();
        names_.set(slot, name);
        writeNames();
        say("Writing " + quoted(name) + " to " + selectionText(static_cast<std::uint32_t>(slot)));
    } catch (const std::exception&) {
    }
}

// One image serves both save and open, and comes back with whatever its last use left in it.
device::PatchImage& LibrarySession::image() {
    if (!image_) {
        image_ = std::make_unique<device::PatchImage>(engine_.receiver().map());
    }
    return *image_;
}

void LibrarySession::save() noexcept {
    try {
        if (!findFolder() || !platform::makeFolders(patches_)) {
            say("Cannot save: there is no folder for Halyard's files (" +
                (patches_.empty() ? std::string("set HOME") : patches_) + ")");
            return;
        }
        device::PatchImage& patch = image();
        // Emptied first, so that nothing of a file opened earlier gets into this one.
        patch.clear();
        patch.takeParameters();
        const protocol::RolandFactory factory;
        const std::vector<std::uint8_t> bytes =
            device::patchFileBytes(patch, factory, Device::kFirstTempPatch);
        // A file never replaces another: a second save of the same name gets a number.
        const std::string stem = patchFileName(editedName());
        std::string file = stem + std::string(kExtension);
        // With the stem "PAD" it tries "PAD.syx", then "PAD 2.syx" up to "PAD 999.syx"; if that
        // exists too, `copy` is 1000 and the save gives up.
        for (int copy = 2; platform::pathExists(platform::joinPath(patches_, file)); ++copy) {
            if (copy > kMostCopies) {
                say("Cannot save: too many files named " + quoted(stem));
                return;
            }
            file = stem + " " + std::to_string(copy) + std::string(kExtension);
        }
        if (!platform::writeFileBytes(platform::joinPath(patches_, file), bytes)) {
            say("Cannot write " + platform::joinPath(patches_, file));
            return;
        }
        listFiles();
        say("Saved " + file);
    } catch (const std::exception&) {
    }
}

void LibrarySession::open(std::size_t file) noexcept {
    try {
        if (file >= files_.size()) {
            return;
        }
        const std::string name = files_[file];
        const auto bytes =
            platform::readFileBytes(platform::joinPath(patches_, name), kLargestFile);
        if (!bytes) {
            say("Cannot read " + name + ": nothing changed");
            return;
        }
        // The file is read into the image, not the parameters, so a refused one leaves the edited
        // patch as it was.
        device::PatchImage& patch = image();
        const device::PatchFileRead read = device::readPatchFile(*bytes, patch);
        if (!read.ok) {
            say("Refused " + name + ": " + read.reason + "; nothing changed");
            return;
        }
        apply(patch);
        // The selection shown is the one the file was addressed to; apply has sent the patch to
        // the one "Patch Select" chooses.
        say("Opened " + name + " (" +
            device::patchSelectionText(static_cast<std::uint32_t>(read.selection)) + " " +
            quoted(editedName()) + ")");
    } catch (const std::exception&) {
    }
}

} // namespace halyard::engine
