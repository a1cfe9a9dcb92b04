// The slider on a running null-device GUI: thumb placement, values from clicks, drags that carry
// the GUI cursor with the thumb, the moved event, and its record.

#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiSlider.h"
#include "gui/windows/guiWindow.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kLeft = 100, kTop = 100; // the slider's place on the screen

// A null-device GUI with a full-screen window to hang widgets on.
class SliderTest : public bftest::DrawingTest
{
protected:
    // 200 x 20 at (100, 100), track (10, 0) to (190, 0), a 16 x 20 thumb; the callback records.
    guiSlider* AddSlider(bool thumb = true)
    {
        // Builds the slider with a 16 x 20 thumb image, or with no thumb at all. The track runs
        // from x 10 to 190, 180 long, and each change the slider reports is appended to values.
        guiSlider* slider = nullptr;
        if (thumb) {
            guiImageParams params;
            params._Size = guiCoord(16, 20);
            slider = new guiSlider(params, true);
            slider->SetPosition(guiCoord(kLeft, kTop));
            slider->SetSize(guiCoord(200, 20));
        } else
            slider = new guiSlider(guiCoord(kLeft, kTop), guiCoord(200, 20));
        slider->SetRange(guiCoord(10, 0), guiCoord(190, 0));
        slider->SetOnChange([this](float v) { values.push_back(v); });
        window->AddChild(slider);
        // One frame runs so the slider is placed before any press reaches it.
        scene.RunFrames(1);
        return slider;
    }
    static gui::MouseData At(int x, int y)
    {
        gui::MouseData data;
        data.position = {x, y};
        return data;
    }

    std::vector<float> values;
};

TEST_F(SliderTest, SetValuePlacesTheThumbCentreOnTheTrack)
{
    guiSlider* slider = AddSlider();
    EXPECT_EQ(slider->GetThumbSize(), (gui::Point{16, 20}));
    const std::pair<float, float> cases[] = {{0.5f, 92.0f}, {2.0f, 182.0f}, {-1.0f, 2.0f}, {0.25f, 47.0f}};
    for (const auto& [value, x] : cases) {
        slider->SetValue(value, true);
        EXPECT_EQ(slider->GetThumb()->GetPosition(), guiCoord(x, 0.0f)) << value;
    }
    EXPECT_TRUE(values.empty());
}

// A track from (190, 0) back to (10, 0): values run right to left, the thumb where a click there
// would report the same value.
TEST_F(SliderTest, ABackwardTrackPlacesTheThumbWhereItsClicksMeasure)
{
    // Reversed, the centre sits at 190 - value × 180: 0 gives 182, 0.25 gives 145 - 8 = 137, and 1
    // or more gives 2. A click at x 145 measures (190 - 145) / 180 = 0.25.
    guiSlider* slider = AddSlider();
    slider->SetRange(guiCoord(190, 0), guiCoord(10, 0));
    const std::pair<float, float> cases[] = {
        {0.0f, 182.0f}, {0.25f, 137.0f}, {1.0f, 2.0f}, {2.0f, 2.0f}, {-1.0f, 182.0f}};
    for (const auto& [value, x] : cases) {
        slider->SetValue(value, true);
        EXPECT_EQ(slider->GetThumb()->GetPosition(), guiCoord(x, 0.0f)) << value;
    }
    scene.RunFrames(1);
    window->OnMouseButton(0, At(kLeft + 145, kTop + 10));
    EXPECT_EQ(values, std::vector<float>{0.25f});
}

// Clicks at 55, 5 and 195 measure (55 - 10) / 180 = 0.25, then 0 before the start and 1 past the
// end. The thumb only moves through SetValue, so it stays at 92, and no click lands on the thumb's
// 92 to 108, so no drag starts.
TEST_F(SliderTest, AClickOnTheTrackReportsItsValueAndLeavesTheThumb)
{
    guiSlider* slider = AddSlider();
    slider->SetValue(0.5f, false);
    scene.RunFrames(1);
    for (const int x : {55, 5, 195})
        EXPECT_TRUE(window->OnMouseButton(0, At(kLeft + x, kTop + 10)));
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.0f, 1.0f}));
    EXPECT_EQ(slider->GetThumb()->GetPosition(), guiCoord(92.0f, 0.0f));
    EXPECT_FALSE(slider->IsDragging());
}

// Three moves over the slider raise three moved events but report no value.
TEST_F(SliderTest, EveryMoveOverItRaisesTheMovedEvent)
{
    guiSlider* slider = AddSlider();
    int moved = 0;
    slider->AddEventHandler(guiWidgetEvent::EVENT_SLIDER_MOVED, [&](guiWidgetEvent) {
        ++moved;
        return true;
    });
    for (const int x : {20, 21, 40})
        window->OnMouseMove(At(kLeft + x, kTop + 5));
    EXPECT_EQ(moved, 3);
    EXPECT_TRUE(values.empty());
}

// The change handler sets the value, so the thumb follows the drag. The thumb spans 92 to 108 with
// its centre at 100, so the press at 103 grips 3 right of the centre. That offset must hold for
// every move, including moves clamped at the ends. For example, +400 stops the centre at 190,
// which pulls the cursor back to 293, and the last moves leave the thumb at 2.
TEST_F(SliderTest, ADragCarriesTheCursorWithTheThumbAndStopsAtTheEnds)
{
    guiSlider* slider = AddSlider();
    slider->SetOnChange([slider](float v) { slider->SetValue(v, true); });
    slider->SetValue(0.5f, false);
    scene.RunFrames(1);
    guiManager& gui = scene.Gui();
    gui.UpdateScreenBounds();
    // The press on the thumb, 3 pixels right of its centre.
    const gui::Point grip{kLeft + 103, kTop + 10};
    // The GUI cursor is set to the press point so the drag starts from where the cursor is.
    gui.SetCursorPos(grip.x, grip.y);
    EXPECT_TRUE(window->OnMouseButton(0, At(grip.x, grip.y)));
    ASSERT_TRUE(slider->IsDragging());

    const auto offset = [&] {
        const gui::Point cursor = gui.GetCursorPos();
        return cursor.x - (kLeft + static_cast<int>(slider->GetThumb()->GetPosition().x) + 8);
    };
    for (const int dx : {20, -35, 400, 10, -120, -100, -5}) {
        // As the manager does: the cursor moves by the motion (kept on the screen), then the move
        // is dispatched with the motion the cursor made.
        const gui::Point before = gui.GetCursorPos();
        gui.MoveCursorBy(dx, 2);
        const gui::Point at = gui.GetCursorPos();
        gui::MouseData move = At(at.x, at.y);
        move.moved = true;
        move.buttons[0] = true;
        move.motion[0] = static_cast<float>(at.x - before.x);
        move.motion[1] = static_cast<float>(at.y - before.y);
        slider->OnMouseMove(move);
        EXPECT_EQ(offset(), 3) << dx;
        const float x = slider->GetThumb()->GetPosition().x;
        EXPECT_GE(x, 2.0f);
        EXPECT_LE(x, 182.0f);
    }
    EXPECT_EQ(slider->GetThumb()->GetPosition().x, 2.0f);

    // A release that reaches the slider ends the drag, and so does leaving it.
    EXPECT_TRUE(window->OnMouseRelease(0, At(grip.x, grip.y)));
    EXPECT_FALSE(slider->IsDragging());
    scene.RunFrames(1);
    // At value 0 the thumb spans 2 to 18, so a press at 10 grabs it again, and leaving the slider
    // then ends that drag.
    EXPECT_TRUE(window->OnMouseButton(0, At(kLeft + 10, kTop + 10)));
    EXPECT_TRUE(slider->IsDragging());
    slider->OnMouseLeave();
    EXPECT_FALSE(slider->IsDragging());
}

// A track from 50 to 50 has no length, so a click anywhere reports 0. flat covers the same place
// as bare, so it is hidden before the click meant for bare. With no thumb, a click reports nothing
// and starts no drag.
TEST_F(SliderTest, AZeroLengthTrackReportsZeroAndNoThumbMeansNothing)
{
    guiSlider* flat = AddSlider();
    flat->SetRange(guiCoord(50, 0), guiCoord(50, 0));
    flat->SetValue(1.0f, false);
    scene.RunFrames(1);
    window->OnMouseButton(0, At(kLeft + 150, kTop + 10));
    EXPECT_EQ(values, std::vector<float>{0.0f});

    values.clear();
    flat->SetVisible(false);
    guiSlider* bare = AddSlider(false);
    EXPECT_EQ(bare->GetThumbSize(), (gui::Point{0, 0}));
    bare->SetValue(0.5f, true);
    EXPECT_TRUE(window->OnMouseButton(0, At(kLeft + 55, kTop + 10)));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(bare->IsDragging());
}

// 0.125 and 0.875 of the 200 width give ends at 25 and 175. At 0.5 the centre is at 100, and the
// thumb starts at 100 - 8 = 92.
TEST_F(SliderTest, RelativeTrackPointsResolveAgainstTheSlidersOwnSize)
{
    guiSlider* slider = AddSlider();
    slider->SetRange(guiCoord(0.125f, 1, 0.0f, 0), guiCoord(0.875f, 1, 0.0f, 0));
    slider->SetValue(0.5f, false);
    EXPECT_EQ(slider->GetThumb()->GetPosition(), guiCoord(92.0f, 0.0f));
}

// The track runs along y from 20 to 120 with a 20 x 10 thumb. At 0.5 the centre is at 70 and the
// thumb starts at 65. A click at y 45 measures (45 - 20) / 100 = 0.25.
TEST_F(SliderTest, AVerticalSliderRunsAlongY)
{
    guiImageParams params;
    params._Size = guiCoord(20, 10);
    auto* slider = new guiSlider(params, false);
    slider->SetPosition(guiCoord(kLeft, kTop));
    slider->SetSize(guiCoord(20, 200));
    slider->SetRange(guiCoord(0, 20), guiCoord(0, 120));
    slider->SetOnChange([this](float v) { values.push_back(v); });
    window->AddChild(slider);
    slider->SetValue(0.5f, false);
    EXPECT_EQ(slider->GetThumb()->GetPosition(), guiCoord(0.0f, 65.0f));
    scene.RunFrames(1);
    window->OnMouseButton(0, At(kLeft + 5, kTop + 45));
    EXPECT_EQ(values, std::vector<float>{0.25f});
}

std::string SliderText(const char* thumbRef)
{
    // A vertical slider with two children, a placeholder at index 0 and the image "knob" at index
    // 1, whose "Thumb" line is thumbRef.
    bftest::LayoutText t("1.11");
    t.Section("[Slider]").Line("Horiz", "false").Line("From", "0 0 0.1 1").Line("To", "0 0 0.9 1");
    t.Line("Thumb", thumbRef).Widget(true, "");
    bftest::GlyphFields g;
    g.name = "volume";
    g.size[0] = 20;
    g.size[2] = 100;
    g.numChildren = 2;
    t.Glyph(g);
    bftest::GlyphFields p;
    t.Placeholder(p);
    t.Section("[Image]").Line("_Tiling", "false").Line("_Filename", "").Line("_BufferWidth", "0 0 0 0");
    t.Line("_Size", "20 0 10 0").Line("_Alpha", "false").Line("_AlphaHitTesting", "false").Line("_Filtering", "0");
    t.Line("_ForeColor", "1 1 1 1").Line("_Name", "knob").Line("_Position", "0 0 0 0");
    t.Raw("0 0 1 1\n");
    bftest::GlyphFields image;
    image.name = "knob";
    t.Glyph(image);
    return t.Str();
}

// Only "true 1" names the image and becomes the thumb. Index 0 is the placeholder, "false" names
// nothing, and -1 and 5 are out of range. Written back, the resolved thumb gives the same
// reference line.
TEST_F(SliderTest, TheRecordNamesTheThumbByIndexAndOnlyAnImageServes)
{
    const std::pair<const char*, bool> cases[] = {
        {"true 1", true}, {"true 0", false}, {"false", false}, {"true -1", false}, {"true 5", false}};
    for (const auto& [ref, hasThumb] : cases) {
        const std::string text = SliderText(ref);
        gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "slider.qwb");
        const qwRefPtr<guiGlyph> root(result.root);
        ASSERT_TRUE(result.ok) << ref << ": " << result.context.Reason() << " at " << result.context.Where();
        auto* slider = static_cast<guiSlider*>(gui::DynamicCast(root.Get(), guiSlider::TypeRecord()));
        ASSERT_NE(slider, nullptr);
        EXPECT_FALSE(slider->IsHorizontal());
        EXPECT_EQ(slider->GetTo(), guiCoord(0, 0, 0.9f, 1));
        EXPECT_EQ(slider->GetThumb() != nullptr, hasThumb) << ref;
        if (hasThumb) {
            EXPECT_EQ(slider->GetThumb()->GetName(), "knob");
            // Written back, the reference and the record are the same.
            const std::string again = gui::WriteLayout(*slider, gui::LayoutForm::Text);
            EXPECT_NE(again.find("Horiz false\nFrom 0 0 0.1 1\nTo 0 0 0.9 1\nThumb true 1\n"), std::string::npos)
                << again;
        }
    }
}

} // namespace
