// Any bytes as a bitmap font file, read by the font itself on the null device: the glyph fields,
// then the page uploaded through the archive reader of the TGA image.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>

#include "platform/gfx/null/NullFactory.h"
#include "render/qwFont.h"
#include "render/qwGraphicsManager.h"
#include "render/qwTexture.h"

namespace {

class Window : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static Window window;
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    static auto manager = std::make_unique<qwGraphicsManager>();
    qwGraphicsManager::Settings settings;
    manager->Initialize(&window, nullptr, &settings, false);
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
