/*
 * Turns an outline font into a table of 256 glyph bitmaps for one pixel height, and measures and
 * draws text from that table. Font reads the font data once; rasterize then fills a GlyphCache,
 * which needs the font no more. The cache has to be filled before it measures or draws, and
 * filling it again replaces what it held. Text is Windows-1252, one byte a character, so a byte is
 * also the index of its glyph.
 */
#include "editor/Font.h"

// stb_truetype (Debian's libstb-dev) is compiled here only, its functions internal to this file.
// Its directory is a system include path, so its code does not meet our warning flags.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <cmath>
#include <stdexcept>

namespace halyard::editor {

// Outside 0x80-0x9F the byte is its own code point: 0xE9 stays 0xE9, while 0x80 becomes 0x20AC.
std::uint32_t codePointOf(unsigned char c) noexcept {
    // 0x80-0x9F of Windows-1252; 0 where the code page has no character.
    static constexpr std::array<std::uint16_t, 32> kHigh = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0) {
        return kHigh[c - 0x80U];
    }
    return c;
}

// Defined here so that the stb_truetype type stays out of the header.
struct Font::Info {
    stbtt_fontinfo font{};
};

// stb_truetype keeps a pointer into the data and copies nothing, so the bytes must outlive the
// Font.
Font::Font(std::span<const unsigned char> data) : info_(std::make_unique<Info>()) {
    if (stbtt_InitFont(&info_->font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) ==
        0) {
        throw std::runtime_error("the editor font cannot be read");
    }
}

// Defaulted here, where Info is complete, because unique_ptr needs that to delete it.
Font::~Font() = default;

void Font::rasterize(int pixelHeight, GlyphCache& cache) const {
    const stbtt_fontinfo& font = info_->font;
    // The pixel height is the size of the em square, so ascent and descent together may come out
    // larger.
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, static_cast<float>(pixelHeight));
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    cache.pixelHeight_ = pixelHeight;
    // Both are rounded up so that no partial pixel row is lost: 9.2 becomes 10. The font gives the
    // descent as a negative number, hence the sign change.
    cache.ascent_ = static_cast<int>(std::ceil(static_cast<float>(ascent) * scale));
    cache.descent_ = static_cast<int>(std::ceil(static_cast<float>(-descent) * scale));

    // First the boxes, so the coverage block is allocated once.
    std::array<int, 256> glyphIndex{};
    std::size_t total = 0;
    for (unsigned c = 0; c < 256; ++c) {
        GlyphCache::Glyph& g = cache.glyphs_[c];
        g = {};
        const std::uint32_t code = codePointOf(static_cast<unsigned char>(c));
        // Index 0 is the font's missing glyph. Control codes and gaps in the code page are sent
        // there too, and keep an empty box.
        const int index = code < 0x20 ? 0 : stbtt_FindGlyphIndex(&font, static_cast<int>(code));
        glyphIndex[c] = index;
        if (index == 0) {
            continue;
        }
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
        g.advance = static_cast<std::int16_t>(std::lround(static_cast<float>(advance) * scale));
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetGlyphBitmapBox(&font, index, scale, scale, &x0, &y0, &x1, &y1);
        // The box is relative to the pen and the baseline with y growing downwards, so a top above
        // the baseline is negative.
        g.left = static_cast<std::int16_t>(x0);
        g.top = static_cast<std::int16_t>(y0);
        g.width = static_cast<std::int16_t>(x1 - x0);
        g.height = static_cast<std::int16_t>(y1 - y0);
        // Bitmaps lie end to end in one block: a first glyph of 6 by 8 starts at 0, the next at
        // 48.
        g.offset = static_cast<std::uint32_t>(total);
        total += static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
    }
    cache.coverage_.assign(total, 0);
    cache.coverage_.shrink_to_fit();
    for (unsigned c = 0; c < 256; ++c) {
        const GlyphCache::Glyph& g = cache.glyphs_[c];
        // A space has an advance but no box, so there is nothing to render.
        if (g.width > 0 && g.height > 0) {
            stbtt_MakeGlyphBitmap(&font, cache.coverage_.data() + g.offset, g.width, g.height,
                                  g.width, scale, scale, glyphIndex[c]);
        }
    }
    // A character the font lacks shows as nothing but still takes the width of a space.
    for (unsigned c = 0x20; c < 256; ++c) {
        if (glyphIndex[c] == 0) {
            cache.glyphs_[c].advance = cache.glyphs_[' '].advance;
        }
    }
}

// Adds the same advances draw moves its pen by, so both agree on the width of uncut text.
int GlyphCache::measure(std::string_view text) const noexcept {
    int width = 0;
    for (const char ch : text) {
        width += glyphs_[static_cast<unsigned char>(ch)].advance;
    }
    return width;
}

int GlyphCache::draw(Canvas& canvas, int x, int baseline, std::string_view text,
                     std::uint32_t color, int maxWidth) const noexcept {
    constexpr unsigned char kEllipsis = 0x85; // U+2026 in Windows-1252
    std::size_t count = text.size();
    bool cut = false;
    if (measure(text) > maxWidth) {
        // The ellipsis gets its room first: with a limit of 50, an ellipsis of 10 and characters
        // of 8, five fit and the total is 50.
        const int room = maxWidth - glyphs_[kEllipsis].advance;
        int width = 0;
        count = 0;
        while (count < text.size() &&
               width + glyphs_[static_cast<unsigned char>(text[count])].advance <= room) {
            width += glyphs_[static_cast<unsigned char>(text[count])].advance;
            ++count;
        }
        cut = true;
    }
    const Rect& clip = canvas.clip();
    int pen = x;
    auto put = [&](unsigned char c) {
        const Glyph& g = glyphs_[c];
        const int left = pen + g.left;
        const int top = baseline + g.top;
        // Skips only glyphs wholly outside the clip. The pen advances all the same, so later
        // characters keep their places.
        if (left + g.width > clip.x && left < clip.x + clip.width && top + g.height > clip.y &&
            top < clip.y + clip.height) {
            const std::uint8_t* cover = coverage(g);
            for (int row = 0; row < g.height; ++row) {
                for (int col = 0; col < g.width; ++col) {
                    canvas.blend(left + col, top + row, color, cover[row * g.width + col]);
                }
            }
        }
        pen += g.advance;
    };
    for (std::size_t i = 0; i < count; ++i) {
        put(static_cast<unsigned char>(text[i]));
    }
    if (cut) {
        put(kEllipsis);
    }
    return pen - x;
}

} // namespace halyard::editor
