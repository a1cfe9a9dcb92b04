// Seeds for the font file fuzzer: small fonts with plain and compressed pages.

#include <sstream>

#include "render/fonts/qwFontBuilder.h"
#include "services/base/qwArchive.h"
#include "tests/support/SeedWriter.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    // This makes two seeds that differ only in the compress flag given to WriteFontFile.
    for (bool compress : {false, true}) {
        qwFontPage page;
        page.data.lineHeight = 12;
        page.data.pageWidth = page.data.pageHeight = 16;
        page.texels.resize(16 * 16);
        // Texel i takes its index cut to 8 bits, so the 256 texels hold each value from 0 to 255
        // once.
        for (std::size_t i = 0; i < page.texels.size(); ++i)
            page.texels[i] = GlyphTexel(static_cast<std::uint8_t>(i));
        for (int i = 0; i < qwFontData::GlyphCount; ++i)
            page.data.glyphs[i] = {0, 0, 0.5f, 0.5f, 5, 0, 8};
        qwTgaImage image;
        MakePageImage(page, image);
        std::stringbuf buffer;
        // The archive writes into buffer, and that buffer's string becomes the seed.
        qwOutArchive archive(&buffer);
        WriteFontFile(archive, page.data, image, compress);
        out.Add(buffer.str());
    }
    return out.Finish();
}
