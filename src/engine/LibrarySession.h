#pragma once

#include "device/PatchImage.h"
#include "editor/LibraryHost.h"
#include "engine/Engine.h"
#include "engine/PatchNames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::engine {

class EditorSession;

// A file name for a patch called `name` (without the extension), safe on every system: the
// characters a folder name cannot hold on Windows or Linux (/ \ : * ? " < > | and control
// characters) become '_', spaces and dots at either end go, a name Windows reserves (CON, NUL,
// COM1 ...) gets a '_' in front, and an empty name is "Patch".
[[nodiscard]] std::string patchFileName(std::string_view name);

// The librarian as the editor's Library view uses it: the names of the instrument's 512 user
// patches (fetched through the engine's Librarian, cached in the user's data folder), loading a
// user patch or a file into the patch parameters, writing the edited patch into a user patch,
// and saving it as a file.
//
// A patch is loaded the way the user would edit it: every parameter it changes is a host
// gesture (begin, change, end) through `edits`, the editor session, so the host hears each
// change and records it; then the whole patch is sent to the patch "Patch Select" chooses, so
// that what sounds is what the parameters show.
//
// Files live in the data folder (`$XDG_DATA_HOME/halyard/`, else `~/.local/share/halyard/`;
// `%APPDATA%\Halyard\` on Windows): the names in `user-patch-names.txt`, one "user:037 NAME"
// line each (the text of `halyard-sysex names`), and the patches in `patches/`, one .syx file
// each, addressed to Temp (Part 1) like a dump of the instrument's own.
//
// Threads: [editor thread] everything, file work included (it is short and the user asked for
// it); the fetches run on the audio thread's block step and are handed over by the Librarian.
// Nothing is read or written before the view first shows or the user acts.
class LibrarySession final : public editor::LibraryHost {
public:
    static constexpr std::string_view kNamesFile = "user-patch-names.txt";
    static constexpr std::string_view kPatchesFolder = "patches";
    static constexpr std::string_view kExtension = ".syx";

    // `engine` and `edits` must outlive the session.
    LibrarySession(Engine& engine, EditorSession& edits) noexcept
        : engine_(engine), edits_(edits) {}
    ~LibrarySession() override;
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;
    LibrarySession(LibrarySession&&) = delete;
    LibrarySession& operator=(LibrarySession&&) = delete;

    // [editor thread] Uses `folder` as the data folder instead of the user's (tests).
    void useFolder(std::string folder);

    void show() noexcept override;
    void poll() noexcept override;
    [[nodiscard]] std::uint32_t revision() const noexcept override { return revision_; }
    [[nodiscard]] std::string_view patchName(std::size_t slot) const noexcept override {
        return names_.trimmed(slot);
    }
    [[nodiscard]] bool nameKnown(std::size_t slot) const noexcept override {
        return names_.known(slot);
    }
    [[nodiscard]] std::size_t fileCount() const noexcept override { return files_.size(); }
    [[nodiscard]] std::string_view fileName(std::size_t file) const noexcept override;
    [[nodiscard]] std::string_view folder() const noexcept override { return patches_; }
    [[nodiscard]] std::string_view status() const noexcept override { return status_; }
    [[nodiscard]] bool busy() const noexcept override { return pending_ != Pending::None; }

    void refreshNames() noexcept override;
    void load(std::size_t slot) noexcept override;
    void write(std::size_t slot) noexcept override;
    void save() noexcept override;
    void open(std::size_t file) noexcept override;
    void cancel() noexcept override;

    [[nodiscard]] const PatchNames& names() const noexcept { return names_; }

private:
    enum class Pending : std::uint8_t { None, Names, Load };

    // The data folder and its files, from the user's environment the first time.
    bool findFolder();
    void readNames();
    void writeNames();
    void listFiles();
    void finishNames(FetchJob::State outcome);
    void finishLoad(FetchJob::State outcome);
    // Gives the patch parameters the values of `image`, each change a host gesture, and sends the
    // whole patch to the selected one.
    void apply(const device::PatchImage& image);
    device::PatchImage& image();
    // The edited patch's name as the parameters hold it, without the spaces at its end.
    [[nodiscard]] std::string editedName() const;
    void say(std::string_view text);
    void showProgress();

    Engine& engine_;
    EditorSession& edits_;
    std::string folder_;  // the data folder; empty until found
    std::string patches_; // its patch files' folder
    bool searched_ = false;
    bool namesRead_ = false;
    PatchNames names_;
    std::vector<std::string> files_;
    std::unique_ptr<device::PatchImage> image_; // for files, made at the first use
    std::string status_;
    std::uint32_t revision_ = 0;
    Pending pending_ = Pending::None;
    std::uint32_t pendingSlot_ = 0;
};

} // namespace halyard::engine
