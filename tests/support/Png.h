/*
 * Builds a whole PNG in memory, as signature, IHDR, one IDAT and IEND, and writes it to disk in
 * one go. The pixel rows are wrapped in a zlib stream that stores them as they are.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace halyard::test {

// Writes 0x00RRGGBB pixels as an RGB PNG file, uncompressed (stored deflate blocks): enough for
// a screenshot a person looks at, with no image library to install.
inline bool writePng(const std::string& path, int width, int height,
                     const std::vector<std::uint32_t>& pixels) {
    auto crc32 = [](const std::vector<std::uint8_t>& bytes, std::size_t from) {
        std::uint32_t crc = 0xFFFFFFFFU;
        for (std::size_t i = from; i < bytes.size(); ++i) {
            // The mask is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc ^= bytes[i];
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
            }
        }
        return crc ^ 0xFFFFFFFFU;
    };
    // Highest byte first, as PNG wants: 258 becomes 00 00 01 02.
    auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(v >> static_cast<unsigned>(shift)));
        }
    };
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        // The length counts the data alone, while the checksum covers type and data.
        put32(file, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        file.insert(file.end(), body.begin(), body.end());
        put32(file, crc32(body, 0));
    };

    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    chunk("IHDR", header);

    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter on this row
        for (int x = 0; x < width; ++x) {
            // `pixels` must hold at least width * height entries, row by row from the top.
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            raw.insert(raw.end(),
                       {static_cast<std::uint8_t>(p >> 16U), static_cast<std::uint8_t>(p >> 8U),
                        static_cast<std::uint8_t>(p)});
        }
    }
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    // The largest length a stored block's 16-bit field can hold.
    constexpr std::size_t kBlock = 65535;
    // 100000 raw bytes give blocks of 65535 and 34465. The at == 0 test lets an empty image
    // through once, so the stream still gets its final block.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += kBlock) {
        const std::size_t n = std::min(kBlock, raw.size() - at);
        const bool last = at + n >= raw.size();
        zlib.push_back(last ? 1 : 0);
        // Length and its complement go lowest byte first, unlike the numbers of PNG itself.
        zlib.insert(zlib.end(),
                    {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8U),
                     static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8U)});
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (last) {
            break;
        }
    }
    // Adler-32 over the raw rows, not over the block headers; it closes the zlib stream.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521U;
        b = (b + a) % 65521U;
    }
    put32(zlib, (b << 16U) | a);
    chunk("IDAT", zlib);
    chunk("IEND", {});

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace halyard::test
