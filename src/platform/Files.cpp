/*
 * Reads, writes, lists and creates files and folders, with most differences between Windows and
 * POSIX held in small helpers at the top. Building a path or growing a buffer can allocate, so the
 * noexcept functions catch the exception and answer with their ordinary failure result. Writing
 * goes through a temporary file that is renamed over the target, and missing folders are made from
 * the top down by recursion. No state is kept between calls.
 */
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>

#if defined(_WIN32)
#include "platform/WideText.h"

#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace halyard::platform {

namespace {

char lowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) noexcept {
    // The size test comes first because the iterator arithmetic would otherwise start before the
    // text. An empty `end` matches every name.
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

bool lessIgnoringCase(const std::string& a, const std::string& b) noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return lowerAscii(x) < lowerAscii(y);
    });
}

// C's stdio rather than C++ streams: a stream pulls the library's locale machinery into the
// statically linked Windows module.
std::FILE* openFile(const std::string& path, bool write) {
#if defined(_WIN32)
    // Binary mode in both directions, since Windows text mode would translate line ends and change
    // the bytes.
    return _wfopen(wideFromUtf8(path).c_str(), write ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

bool replaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    // Without the flag the move fails when the target exists; the POSIX rename replaces it by
    // itself.
    return MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

void removeFile(const std::string& path) {
#if defined(_WIN32)
    DeleteFileW(wideFromUtf8(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

bool makeFolder(const std::string& path) {
#if defined(_WIN32)
    return CreateDirectoryW(wideFromUtf8(path).c_str(), nullptr) != 0;
#else
    constexpr mode_t kFolderMode = 0755;
    return mkdir(path.c_str(), kFolderMode) == 0;
#endif
}

} // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gives the bare name, not a path at the root. '/' is tested as well because
    // Windows accepts it as a separator.
    if (!path.empty() && path.back() != kPathSeparator && path.back() != '/') {
        path += kPathSeparator;
    }
    path += name;
    return path;
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path,
                                                       std::size_t limit) noexcept {
    try {
        std::FILE* file = openFile(path, false);
        if (file == nullptr) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes;
        std::array<std::uint8_t, 4096> chunk{};
        std::size_t got = 0;
        bool fits = true;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
            // Tested before the insert, so the result never grows past the limit. With a limit of
            // 5000, a first chunk of 4096 fits; 904 more bytes still pass, 905 refuse the file.
            if (bytes.size() + got > limit) {
                fits = false;
                break;
            }
            bytes.insert(bytes.end(), chunk.begin(),
                         chunk.begin() + static_cast<std::ptrdiff_t>(got));
        }
        // fread answers 0 both at the end and on an error; only ferror tells them apart, and it
        // must be asked before the file is closed.
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (!fits || failed) {
            return std::nullopt;
        }
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt; // out of memory
    }
}

bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) noexcept {
    try {
        // In the same folder as the target, so the rename normally stays within one file system.
        const std::string partial = path + ".part";
        std::FILE* file = openFile(partial, true);
        if (file == nullptr) {
            return false;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Closing flushes what stdio still buffers, so a full disk may show only here. It runs
        // even after a short write, and before the rename, which needs the file closed on Windows.
        const bool closed = std::fclose(file) == 0;
        if (!written || !closed || !replaceFile(partial, path)) {
            removeFile(partial);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        return false; // out of memory for the path
    }
}

bool pathExists(const std::string& path) noexcept {
    try {
#if defined(_WIN32)
        return GetFileAttributesW(wideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
#endif
    } catch (const std::exception&) {
        return false;
    }
}

bool makeFolders(const std::string& path) noexcept {
    try {
        if (path.empty() || pathExists(path)) {
            return !path.empty();
        }
        // The folders above first; a separator at the very start is the root.
        const std::size_t cut = path.find_last_of(kPathSeparator == '/' ? "/" : "\\/");
        // "/a/b" makes "/a" first; there the cut is at 0 and the recursion ends.
        if (cut != std::string::npos && cut > 0) {
            // The result can be ignored: if a folder above is still missing, making this one fails
            // as well.
            makeFolders(path.substr(0, cut));
        }
        // The second test accepts a folder that appeared in the meantime, and a path such as
        // "a/b/", whose folder the recursion has just made.
        return makeFolder(path) || pathExists(path);
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> listFiles(const std::string& folder, std::string_view extension) noexcept {
    std::vector<std::string> names;
    try {
#if defined(_WIN32)
        WIN32_FIND_DATAW found{};
        // The search delivers its first entry on opening, hence the do-while below.
        HANDLE search = FindFirstFileW(wideFromUtf8(joinPath(folder, "*")).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return names;
        }
        struct CloseSearch {
            void operator()(void* search) const noexcept { FindClose(search); }
        };
        // Closes the search on every way out, including an exception from the list. The failure
        // value is not null, so it had to be ruled out before the pointer took the handle.
        const std::unique_ptr<void, CloseSearch> closer(search);
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                std::string name = utf8FromWide(found.cFileName);
                if (endsWithIgnoringCase(name, extension)) {
                    names.push_back(std::move(name));
                }
            }
        } while (FindNextFileW(search, &found) != 0);
#else
        struct CloseDir {
            void operator()(DIR* dir) const noexcept { closedir(dir); }
        };
        const std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
        if (!dir) {
            return names;
        }
        while (const dirent* entry = readdir(dir.get())) {
            std::string name = entry->d_name;
            struct stat info {};
            // The extension is compared first, which spares a stat for every other entry. readdir
            // gives bare names, so the folder is joined on again; stat follows links, so a link to
            // a regular file is listed.
            if (endsWithIgnoringCase(name, extension) &&
                stat(joinPath(folder, name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                names.push_back(std::move(name));
            }
        }
#endif
        // The system's listing order is not one to rely on, so the names are sorted here for both
        // platforms.
        std::sort(names.begin(), names.end(), lessIgnoringCase);
    } catch (const std::exception&) {
        names.clear(); // out of memory: no list rather than part of one
    }
    return names;
}

} // namespace halyard::platform
