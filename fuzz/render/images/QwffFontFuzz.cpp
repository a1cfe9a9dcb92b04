// Any bytes as a bitmap font file, read by the font itself on the null device: the glyph fields,
// then the page uploaded through the archive reader of the TGA image.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>

#include "render/fonts/qwFont.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexture.h"
#include "tests/support/render/NullGraphics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    bftest::NullGraphicsManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    auto* font = new qwFont();
    font->Retain();
    if (font->ReadStream(in, size & 1)) {
        float u0, v0, u1, v1, w, h;
        int adv, bx, by;
        for (int c = 32; c < 127; ++c)
            font->GetGlyph(c, u0, v0, u1, v1, w, h, adv, bx, by);
        font->GetPage()->GetPixel(0.5f, 0.5f);
    }
    font->Release();
    return 0;
}
