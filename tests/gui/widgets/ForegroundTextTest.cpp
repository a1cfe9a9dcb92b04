// The GUI manager's hidden foreground text box, drawn in the generated start-up font.

#include "gui/drawing/guiText.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "render/fonts/qwFont.h"
#include "tests/support/gui/GuiScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Needs the font file in the directory named by BF_GAME_DIR.
TEST(ForegroundText, InitializeBuildsAHiddenCentredBoxInTheStartUpFont)
{
    bftest::GuiScene scene;
    ASSERT_TRUE(scene.StartNull());
    const char* gameDir = std::getenv("BF_GAME_DIR");
    ASSERT_NE(gameDir, nullptr);
    // The application loads its fonts before it initialises the GUI.
    qwFont* font = qwFontRegistry::LoadFont(std::string(gameDir) + "/fg_dcn16.qwff", "fg_dcn16");
    ASSERT_NE(font, nullptr);
    scene.Gui().Initialize();

    guiTextBox* box = scene.Gui().GetForegroundText();
    ASSERT_NE(box, nullptr);
    guiWindow* foreground = scene.Gui().GetForegroundWindow();
    EXPECT_EQ(box->GetParent(), foreground);
    EXPECT_FALSE(box->IsVisible());
    // The 200 by 50 box at (300, 275) has its middle at (400, 300), the point the text is checked
    // against below.
    EXPECT_EQ(box->GetPosition(), guiCoord(300, 275));
    EXPECT_EQ(box->GetSize(), guiCoord(200, 50));
    EXPECT_EQ(box->GetAlignment(), 18);
    ASSERT_NE(box->GetInnerText(), nullptr);
    EXPECT_EQ(box->GetInnerText()->GetFont(), "fg_dcn16");
    const qwColor color = box->GetInnerText()->GetColor();
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 0.7f);
    EXPECT_FLOAT_EQ(color.b, 0.26f);
    EXPECT_FLOAT_EQ(color.a, 1.0f);
    scene.RunFrames(1);
    // Hidden and with no text, the box draws no quads.
    EXPECT_EQ(box->GetInnerText()->GetQuadCount(), 0);

    box->SetText("LOADING");
    box->SetVisible(true);
    scene.RunFrames(1);
    // Seven quads for the seven letters of "LOADING".
    EXPECT_EQ(box->GetInnerText()->GetQuadCount(), 7);
    const auto& listed = foreground->GetDrawList();
    // Once visible, the text glyph is in the foreground window's draw list.
    EXPECT_NE(std::find(listed.begin(), listed.end(), box->GetInnerText()), listed.end());
    // Centred both ways in the box: the text's middle is the box's.
    const gui::Rect local = box->GetInnerText()->GetLocalRect();
    const gui::Point at = box->GetInnerText()->GetDrawOrigin() + box->GetInnerText()->GetPixelPosition();
    // The text's screen place is its draw origin plus its pixel position. Half the local right
    // edge gives the horizontal middle, which must be within a pixel of 400.
    EXPECT_NEAR(at.x + local.right / 2, 400, 1);
    EXPECT_NEAR(at.y + (local.top + local.bottom) / 2, 300, 1);
}

} // namespace
