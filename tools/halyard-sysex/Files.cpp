/*
 * Reads a whole file into memory and writes messages back to back, both in binary mode, telling
 * failure by the return value.
 */
#include "Files.h"

#include <fstream>
#include <iterator>

namespace halyard::sysex {

std::optional<std::vector<std::uint8_t>> readFile(const char* path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        in.exceptions(std::ios::badbit);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        return bytes;
    } catch (const std::ios::failure&) {
        return std::nullopt;
    }
}

bool writeFile(const std::string& path, const std::vector<std::vector<std::uint8_t>>& messages) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& message : messages) {
        out.write(reinterpret_cast<const char*>(message.data()),
                  static_cast<std::streamsize>(message.size()));
    }
    // Closing flushes the buffered bytes and can itself fail, so the stream's state is read
    // afterwards; it then covers opening, writing and flushing.
    out.close();
    return static_cast<bool>(out);
}

} // namespace halyard::sysex
