// The cursor: its picture placed by the hotspot, the same from a layout record, and a missing
// picture.

#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiCursor.h"
#include "tests/gui/manager/ManagerTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/LayoutFixtures.h"
#include "tests/support/render/ImageWriters.h"

namespace {

using managertest::ManagerTest;

// Every test gets a 16 by 16 TGA with all bytes 0xFF in a temporary directory, and an 800 by 600
// window in the scene to hold the cursors.
class Cursor : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        bftest::TgaSpec spec;
        spec.width = 16;
        spec.height = 16;
        spec.pixels.assign(16 * 16 * 4, 0xFF);
        file = dir.Write("arrow.tga", bftest::MakeTga(spec)).string();
        window = new guiWindow("screen", guiCoord(0, 0), guiCoord(800, 600), 9);
        scene.AddWindow(window);
    }
    // Moved to (100, 100) and drawn: the picture's drawn rectangle.
    gui::Rect Place(guiCursor* cursor)
    {
        // The cursor joins the window before the frame, so it is updated and drawn with it.
        window->AddChild(cursor);
        cursor->SetPosition(guiCoord(100, 100));
        // One frame computes the rectangle that GetDrawnRect returns.
        scene.RunFrames(1);
        return cursor->GetImage()->GetDrawnRect();
    }

    bftest::TempDir dir;
    std::string file;
    guiWindow* window = nullptr;
};

TEST_F(Cursor, TheHotspotLandsOnThePointer)
{
    auto* cursor = new guiCursor(file, 3, 2);
    // The constructor's hotspot (3, 2) is stored negated, and the size comes from the 16 by 16
    // picture.
    EXPECT_EQ(cursor->GetHotspotOffset(), (gui::Point{-3, -2}));
    EXPECT_EQ(cursor->ToPixels(cursor->GetSize()), (gui::Point{16, 16}));
    // Placed at (100, 100) and moved by (-3, -2), the picture spans 97 to 113 across and 98 to 114
    // down.
    EXPECT_EQ(Place(cursor), (gui::Rect{97, 98, 113, 114}));
    EXPECT_TRUE(cursor->GetImage()->GetMaterial().blend);
    EXPECT_TRUE(cursor->GetImage()->GetMaterial().sorted);
}

TEST_F(Cursor, ARecordWithTheNegatedHotspotBehavesTheSame)
{
    bftest::GlyphFields g;
    g.name = "pointer";
    bftest::LayoutText text;
    // The record stores the offset itself, -3 -2, so it matches a constructor given 3 and 2.
    text.Section("[Cursor]").Line("Filename", file).Line("Hotspot", "-3 -2").Widget(true, "").Glyph(g);
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.Str().data()), text.Str().size()}, "cursor.qwb");
    ASSERT_TRUE(result.ok) << result.context.Reason();
    auto* cursor = static_cast<guiCursor*>(gui::DynamicCast(result.root, guiCursor::TypeRecord()));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetFilename(), file);
    EXPECT_EQ(Place(cursor), (gui::Rect{97, 98, 113, 114}));
}

TEST_F(Cursor, AMissingPictureHasNoSizeAndDrawsNothing)
{
    // A file that cannot be found leaves the picture with no size.
    auto* cursor = new guiCursor("no such cursor.tga", 0, 0);
    EXPECT_EQ(cursor->ToPixels(cursor->GetSize()), (gui::Point{0, 0}));
    Place(cursor);
    EXPECT_TRUE(cursor->GetImage()->IsCulled());
    // The log is cleared before a second frame, which must also draw nothing.
    scene.Log().Clear();
    scene.RunFrames(1);
    EXPECT_TRUE(cursor->GetImage()->GetDrawnRect().IsEmpty());
}

TEST_F(Cursor, TheManagersCursorFollowsTheMouse)
{
    // MoveTo feeds a mouse move; both the manager's position and its cursor's pixel position
    // follow it.
    input.MoveTo(123, 45);
    EXPECT_EQ(Gui().GetCursorPos(), (gui::Point{123, 45}));
    EXPECT_EQ(Gui().GetCursor()->GetPixelPosition(), (gui::Point{123, 45}));
}

} // namespace
