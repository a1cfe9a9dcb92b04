// Any bytes as "Brickfall.cfg" through the graphics and font section readers and the graphics
// section's rewrite, which must keep every other line.
#include <cstdint>
#include <string>

#include "fuzz/control/FuzzScratch.h"
#include "render/manager/qwGraphicsManager.h"

namespace {

class CountingFonts : public qwFontHost
{
public:
    bool LoadFont(const std::string& file, const std::string& name, int) override
    {
        // Both parts are non-empty whenever the registry is asked.
        if (file.empty() || name.empty())
            __builtin_trap();
        return true;
    }
    bool MakeFont(const std::string&, int, const std::string&) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = bffuzz::WriteScratchFile("Brickfall.cfg", data, size);
    CountingFonts fonts;
    qwGraphicsManager m;
    m.SetFontHost(&fonts);
    m.ReadGraphicsConfig(path.c_str());
    m.ReadFontConfig(path.c_str());
    const auto& s = m.GetSettings();
    for (std::uint32_t v : {s.FSDisplayWidth, s.FSDisplayHeight, s.FS3DDisplayWidth, s.FS3DDisplayHeight})
        if (v < 320 || v > 8192)
            __builtin_trap();
    if (!m.WriteConfig(path.c_str()))
        __builtin_trap();
    // What was written reads back as the same numbers.
    qwGraphicsManager back;
    if (!back.ReadGraphicsConfig(path.c_str()))
        __builtin_trap();
    const auto& b = back.GetSettings();
    if (b.FullScreen != s.FullScreen || b.BitsPerPixel != s.BitsPerPixel || b.GfxDetail != s.GfxDetail ||
        b.FSDisplayWidth != m.GetCurrentWidth() || b.FS3DDisplayHeight != m.GetCurrentHeight())
        __builtin_trap();
    return 0;
}
