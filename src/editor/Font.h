#pragma once

#include "editor/Canvas.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace halyard::editor {

// One font size, rasterized once: every glyph of the 8-bit character set the parameter texts use
// (Windows-1252) as anti-aliased coverage in one block of memory. Drawing copies coverage; it
// never rasterizes or allocates.
class GlyphCache {
public:
    struct Glyph {
        std::int16_t left = 0; // from the pen position to the bitmap's left edge
        std::int16_t top = 0;  // from the baseline to the bitmap's top edge (negative: above)
        std::int16_t width = 0;
        std::int16_t height = 0;
        std::int16_t advance = 0; // whole pixels, so texts measure the same as they draw
        std::uint32_t offset = 0; // into the coverage block
    };

    [[nodiscard]] int pixelHeight() const noexcept { return pixelHeight_; }
    [[nodiscard]] int ascent() const noexcept { return ascent_; }
    [[nodiscard]] int descent() const noexcept { return descent_; } // positive, below baseline
    [[nodiscard]] const Glyph& glyph(unsigned char c) const noexcept { return glyphs_[c]; }
    [[nodiscard]] const std::uint8_t* coverage(const Glyph& g) const noexcept {
        return coverage_.data() + g.offset;
    }
    [[nodiscard]] std::size_t bytes() const noexcept { return coverage_.capacity(); }

    // Width of the text in pixels.
    [[nodiscard]] int measure(std::string_view text) const noexcept;
    // Draws the text with its baseline at `baseline`; a text wider than `maxWidth` is cut and
    // ends in an ellipsis. Answers the width drawn.
    int draw(Canvas& canvas, int x, int baseline, std::string_view text, std::uint32_t color,
             int maxWidth = 1 << 20) const noexcept;

private:
    friend class Font;
    std::array<Glyph, 256> glyphs_{};
    std::vector<std::uint8_t> coverage_;
    int pixelHeight_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
};

// The embedded TrueType font, from which glyph caches of any size are made.
class Font {
public:
    // Throws std::runtime_error when the font data cannot be read.
    explicit Font(std::span<const unsigned char> data);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    Font(Font&&) = delete;
    Font& operator=(Font&&) = delete;

    // Rasterizes every glyph at this pixel height (the em size); allocates.
    void rasterize(int pixelHeight, GlyphCache& cache) const;

private:
    struct Info;
    std::unique_ptr<Info> info_;
};

// The Unicode code point of a Windows-1252 byte.
[[nodiscard]] std::uint32_t codePointOf(unsigned char c) noexcept;

} // namespace halyard::editor
