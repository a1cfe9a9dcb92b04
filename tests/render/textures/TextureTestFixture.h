#pragma once
// A graphics manager over the null device with adjustable texture caps, and BMP files on disk.

#include <fstream>
#include <string>
#include <vector>

#include "render/textures/qwTextureCache.h"
#include "render/textures/qwTexturePage.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"

namespace bftest {

class TextureTest : public NullGraphicsTest
{
protected:
    // Starts a manager whose device reports these texture caps.
    bool StartWithCaps(std::uint32_t textureCaps, std::uint32_t maxSide)
    {
        gfx::null::Profile p = gfx::null::MakeProfile(gfx::null::NamedProfile::Default);
        for (auto& a : p.adapters) {
            a.caps.textureCaps = textureCaps;
            a.caps.maxTextureWidth = a.caps.maxTextureHeight = maxSide;
        }
        return Start(std::move(p));
    }
    void TearDown() override
    {
        qwTextureCache::ReleaseAll();
        qwImageList::ReleaseAll();
        DestroyTexturePages();
        NullGraphicsTest::TearDown();
    }

    // A 24-bit BMP of the given size, every pixel the same blue, green, red.
    std::string WriteBmp(const std::string& name, std::int32_t width, std::int32_t height, std::uint8_t value = 0x80)
    {
        BmpSpec spec;
        spec.width = width;
        spec.height = height;
        spec.pixels.assign(std::size_t(width) * height * 3, value);
        const auto bytes = MakeBmp(spec);
        const std::string path = (dir.Path() / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    TempDir dir;
};

} // namespace bftest
