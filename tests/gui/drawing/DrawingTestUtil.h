#pragma once
// A null-device GUI with one full-screen window to hang drawing glyphs on, and TGA files on disk.

#include "gui/windows/guiWindow.h"
#include "platform/gfx/CallLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/support/render/ImageWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bftest {

class DrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.StartNull());
        window = new guiWindow("screen", guiCoord(0, 0), guiCoord(800, 600), 9);
        scene.AddWindow(window);
    }

    // A 32-bit TGA; alpha 0 on the left half when halfClear, else opaque; grey.
    std::string WriteTga(const std::string& name, int width, int height, bool halfClear = false)
    {
        TgaSpec spec;
        spec.width = static_cast<std::uint16_t>(width);
        spec.height = static_cast<std::uint16_t>(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                spec.pixels.insert(spec.pixels.end(),
                                   {0x80, 0x80, 0x80, static_cast<std::uint8_t>(halfClear && x < width / 2 ? 0 : 255)});
        return dir.Write(name, MakeTga(spec)).string();
    }

    // The log lines of one operation since the last clear.
    std::vector<std::string> Lines(gfx::Op op) { return scene.Log().Lines(op); }

    TempDir dir;
    GuiScene scene;
    guiWindow* window = nullptr; // owned by its host
};

} // namespace bftest
