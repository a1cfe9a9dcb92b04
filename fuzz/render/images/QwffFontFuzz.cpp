// Any bytes as a bitmap font file: the glyph fields, then the page through the archive reader of
// the TGA image, as the font loader reads them.

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "render/qwFontFile.h"
#include "render/qwTgaImage.h"
#include "services/base/qwArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::stringbuf buffer(std::string(reinterpret_cast<const char*>(data), size));
    qwInArchive archive(&buffer);
    qwFontData font;
    if (!ReadFontData(archive, font))
        return 0;
    qwTgaImage page;
    if (page.ReadArchive(archive)) {
        volatile std::uint8_t last = page.GetPixels()[std::size_t{page.GetWidth()} * page.GetHeight() *
                                                          page.GetBitsPerPixel() / 8 - 1];
        (void)last;
    }
    return 0;
}
