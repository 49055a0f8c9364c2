#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halyard::editor {

// What the editor's Library view needs of the effect's librarian: the names of the instrument's
// user patches, the patch files of the user's folder, and the actions on them. An action answers
// at once; what it leads to (a fetch that runs, a patch loaded, a file refused) shows in
// `status`, and `revision` counts every change the view may have to redraw.
//
// Threads: every call comes on the editor thread.
class LibraryHost {
public:
    static constexpr std::size_t kUserPatches = 512;

    LibraryHost() = default;
    virtual ~LibraryHost() = default;
    LibraryHost(const LibraryHost&) = delete;
    LibraryHost& operator=(const LibraryHost&) = delete;
    LibraryHost(LibraryHost&&) = delete;
    LibraryHost& operator=(LibraryHost&&) = delete;

    // The view is shown: the cached names are read (the first time) and the files listed again.
    virtual void show() noexcept = 0;
    // Takes in what a fetch brought once it ended (the names listed, a patch loaded); the view
    // calls it with every update.
    virtual void poll() noexcept = 0;
    [[nodiscard]] virtual std::uint32_t revision() const noexcept = 0;

    // The name of user patch `slot` (0 for user:001) without the spaces at its end; empty when
    // it is not known.
    [[nodiscard]] virtual std::string_view patchName(std::size_t slot) const noexcept = 0;
    [[nodiscard]] virtual bool nameKnown(std::size_t slot) const noexcept = 0;
    [[nodiscard]] virtual std::size_t fileCount() const noexcept = 0;
    [[nodiscard]] virtual std::string_view fileName(std::size_t file) const noexcept = 0;
    // Where the files are, for a person to find them.
    [[nodiscard]] virtual std::string_view folder() const noexcept = 0;
    // What runs or last happened: "Fetching names 37%", "Loaded user:037 FAT BASS", "Refused
    // x.syx: it holds more than one patch ...".
    [[nodiscard]] virtual std::string_view status() const noexcept = 0;
    // A fetch of the instrument is asked or runs.
    [[nodiscard]] virtual bool busy() const noexcept = 0;

    // Fetches the names of all user patches again.
    virtual void refreshNames() noexcept = 0;
    // Fetches user patch `slot` into the patch parameters, each change told to the host, and
    // sends it to the patch "Patch Select" chooses.
    virtual void load(std::size_t slot) noexcept = 0;
    // Writes the edited patch into user patch `slot`, replacing what is there (the view asks the
    // user first).
    virtual void write(std::size_t slot) noexcept = 0;
    // Saves the edited patch as a file named after it.
    virtual void save() noexcept = 0;
    // Loads the patch of file `file` like `load`; a file that is not one complete patch is
    // refused and changes nothing.
    virtual void open(std::size_t file) noexcept = 0;
    // Ends the fetch that runs.
    virtual void cancel() noexcept = 0;
};

} // namespace halyard::editor
