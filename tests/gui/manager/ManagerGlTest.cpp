// The foreground window on the headless OpenGL device, checked on read-back pixels: the black-out
// covers every window, and the cursor's picture lands by its hotspot above it.

#include "gui/drawing/guiImage.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiCursor.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/support/render/ImageWriters.h"

#include <array>

namespace {

class ForegroundGl : public bftest::GuiGlTest
{
protected:
    void SetUp() override
    {
        GuiGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scene.Gui().Initialize();
        auto* window = new guiWindow("screen", guiCoord(0, 0), guiCoord(800, 600), 9);
        guiImageParams white;
        white._Size = guiCoord(1, 1, 1);
        window->AddChild(new guiImage(white));
        scene.AddWindow(window);
    }
};

const std::array<int, 3> kBlack{0, 0, 0};
const std::array<int, 3> kWhite{255, 255, 255};
const std::array<int, 3> kRed{255, 0, 0};

TEST_F(ForegroundGl, TheBlackOutCoversTheWindowsAndTheCursorDrawsAboveIt)
{
    EXPECT_EQ(PixelRgb(Frame(), 400, 300), kWhite);

    // A red 16 x 16 picture with its hotspot at (3, 2), in the foreground above the fade.
    bftest::TempDir dir;
    bftest::TgaSpec spec;
    spec.width = 16;
    spec.height = 16;
    for (int i = 0; i < 16 * 16; ++i)
        spec.pixels.insert(spec.pixels.end(), {0x00, 0x00, 0xFF, 0xFF});
    auto* cursor = new guiCursor(dir.Write("red.tga", bftest::MakeTga(spec)).string(), 3, 2);
    scene.Gui().GetForegroundWindow()->AddChild(cursor);
    cursor->SetLayer(100);
    cursor->SetPosition(guiCoord(100, 100));

    scene.Gui().BlackOut(true);
    const auto bgr = Frame();
    EXPECT_EQ(PixelRgb(bgr, 400, 300), kBlack);
    EXPECT_EQ(PixelRgb(bgr, 97, 98), kRed);
    EXPECT_EQ(PixelRgb(bgr, 112, 113), kRed);
    EXPECT_EQ(PixelRgb(bgr, 96, 98), kBlack);
    EXPECT_EQ(PixelRgb(bgr, 97, 97), kBlack);
    EXPECT_EQ(PixelRgb(bgr, 113, 113), kBlack);

    scene.Gui().BlackOut(false);
    EXPECT_EQ(PixelRgb(Frame(), 400, 300), kWhite);
}

} // namespace
