#pragma once
// The pictures of the demo data tree: the three start-up splash images (each its own dominant
// colour, plain at the centre, with a title drawn in a system face) and the loading tire.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "render/fonts/qwFontBuilder.h"
#include "tools/content/ContentCanvas.h"

namespace content {

// A face rendered once at one pixel size by the font builder; text is drawn from its glyph page.
class TitleFace
{
public:
    bool Load(const std::string& pattern, std::uint32_t pixels)
    {
        std::string file;
        if (!MatchFontPattern(pattern, file) || !RenderFontPage(file, pixels, 0, 0, page_)) {
            std::fprintf(stderr, "make_content: no face for \"%s\" at %u pixels\n", pattern.c_str(), pixels);
            return false;
        }
        return true;
    }

    int TextWidth(std::string_view text) const
    {
        int width = 0;
        for (char c : text)
            if (const qwGlyphRecord* glyph = Glyph(c))
                width += glyph->advance;
        return width;
    }

    // Draws text centred on centreX with its baseline at baselineY.
    void DrawCentred(Canvas& canvas, std::string_view text, int centreX, int baselineY, Rgb colour) const
    {
        const qwFontData& d = page_.data;
        int pen = centreX - TextWidth(text) / 2;
        for (char c : text) {
            const qwGlyphRecord* glyph = Glyph(c);
            if (!glyph)
                continue;
            if (page_.placed[static_cast<std::size_t>(c - qwFontData::FirstChar)]) {
                const auto px = [&](float u, std::uint32_t side) {
                    return static_cast<int>(std::lround(u * static_cast<float>(side)));
                };
                const int u0 = px(glyph->uMin, d.pageWidth), u1 = px(glyph->uMax, d.pageWidth);
                const int v0 = px(glyph->vMin, d.pageHeight), v1 = px(glyph->vMax, d.pageHeight);
                const int left = pen + glyph->bearingX, top = baselineY - glyph->bearingY;
                for (int v = v0; v < v1; ++v)
                    for (int u = u0; u < u1; ++u) {
                        // The page keeps the upper four bits of coverage, as the texel's alpha.
                        const unsigned coverage =
                            (page_.texels[static_cast<std::size_t>(v) * d.pageWidth + u] >> 12) * 17u;
                        canvas.Blend(left + (u - u0), top + (v - v0), colour, coverage);
                    }
            }
            pen += glyph->advance;
        }
    }

private:
    const qwGlyphRecord* Glyph(char c) const
    {
        const int index = static_cast<unsigned char>(c) - qwFontData::FirstChar;
        if (index < 0 || index >= qwFontData::GlyphCount)
            return nullptr;
        return &page_.data.glyphs[static_cast<std::size_t>(index)];
    }

    qwFontPage page_;
};

// "UI/Penmark_splash.bmp" and "UI/BFlogo.bmp" (512 x 512), "UI/splash.bmp" (512 x 256) under
// folder. False, with a line on stderr, when no title face is found or a file cannot be written.
bool WriteSplashImages(const std::string& folder);

// "UI/common/Loading_Tire.tga": a 128 x 128 tire with an alpha channel, transparent around it.
bool WriteLoadingTire(const std::string& folder);

} // namespace content
