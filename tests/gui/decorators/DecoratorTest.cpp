// Borders, backgrounds and captions in a window on the null device: keeping in step with the
// wrapped widget, the frame, tiling, caption centring, records, kind queries and wrapping.

#include "gui/core/guiProperties.h"
#include "gui/decorators/guiBackground.h"
#include "gui/decorators/guiBorder.h"
#include "gui/decorators/guiCaption.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiPlaceholder.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <algorithm>

namespace {

// The glyph's position converted to pixels, as its owner's size resolves any relative parts.
gui::Point At(const guiGlyph* glyph)
{
    return glyph->ToPixels(glyph->GetPosition());
}

gui::Point SizeOf(const guiGlyph* glyph)
{
    return glyph->ToPixels(glyph->GetSize());
}

// Makes a named placeholder at an absolute position and size. The pointer is raw and passes to
// whatever glyph it is added to.
guiPlaceholder* Placeholder(const char* name, float x, float y, float w, float h)
{
    auto* p = new guiPlaceholder(guiCoord(x, y), guiCoord(w, h));
    p->SetName(name);
    return p;
}

// Builds on the drawing fixture, which provides a window and a scene on the null device.
class Decorators : public bftest::DrawingTest
{
protected:
    // The window written as a whole layout and added again: the records as a file gives them.
    guiWindow* Reload(gui::LayoutForm form = gui::LayoutForm::Text)
    {
        // The whole window is written, then added back as a new window. The written text is kept
        // so that later writes can be compared with it.
        written = gui::WriteLayout(*window, form);
        return scene.AddWindowText(written);
    }
    // Looks up a named child of kind T in the window. A failed look-up is reported with the name,
    // and null is returned.
    template <typename T> T* Find(guiWindow* w, const char* name)
    {
        T* out = nullptr;
        EXPECT_TRUE(w->GetChild(name, out)) << name;
        return out;
    }
    // Whether the window's draw list of its last pass holds the glyph.
    bool Listed(guiWindow* w, const guiGlyph* glyph)
    {
        const auto& list = w->GetDrawList();
        return std::find(list.begin(), list.end(), glyph) != list.end();
    }
    std::string written;
};

// Width is the border's width. Inset is how far the border's top-left moves out from the widget's,
// and grow is how much its size gains: 2 gives 2 and 4, while 1.5 gives 1 and 3.
struct BorderCase
{
    float width;
    int inset;
    int grow;
};

class BorderAround : public Decorators, public ::testing::WithParamInterface<BorderCase>
{
};

TEST_P(BorderAround, ALoadedBorderWrapsItsWidgetAndFramesItsInside)
{
    const BorderCase& c = GetParam();
    // A record whose border has its widget's rectangle, as a layout tool may save it.
    guiBorder border;
    border.SetName("frame");
    border.SetWidget(Placeholder("inside", 50, 60, 100, 40));
    border.SetWidth(c.width);
    EXPECT_EQ(SizeOf(&border), (gui::Point{100, 40}));
    // The border is written while it still has the widget's 100x40 rectangle. Everything after the
    // record's first line is placed as the holder window's one child.
    const std::string record = gui::WriteLayout(border, gui::LayoutForm::Text);
    bftest::GlyphFields holder;
    holder.name = "holder";
    holder.size[0] = 800;
    holder.size[2] = 600;
    holder.numChildren = 1;
    const std::string text = bftest::LayoutText()
                                 .Section("[Window]")
                                 .Window({})
                                 .Widget(true, "")
                                 .Glyph(holder)
                                 .Raw(record.substr(record.find('\n') + 1))
                                 .Str();

    guiWindow* loaded = scene.AddWindowText(text);
    ASSERT_NE(loaded, nullptr);
    scene.RunFrames();
    auto* b = Find<guiBorder>(loaded, "frame");
    auto* inside = Find<guiPlaceholder>(loaded, "inside");
    ASSERT_TRUE(b && inside);
    EXPECT_EQ(b->GetWidget(), inside);
    EXPECT_EQ(At(inside), (gui::Point{50, 60}));
    EXPECT_EQ(SizeOf(inside), (gui::Point{100, 40}));
    // After the frames run, the border surrounds the widget. With width 2, that is (48, 58) and
    // 104x44, while the widget keeps (50, 60) and 100x40.
    EXPECT_EQ(At(b), (gui::Point{50 - c.inset, 60 - c.inset}));
    EXPECT_EQ(SizeOf(b), (gui::Point{100 + c.grow, 40 + c.grow}));

    // Four bands of Width centred half a Width inside the border's rectangle.
    const guiLines* frame = b->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), c.width);
    // With width 2, x=48, y=58, w=104, h=44 and d=1. The bands are (48,59)-(152,59),
    // (151,58)-(151,102), (48,101)-(152,101) and (49,58)-(49,102).
    const float x = 50.0f - c.inset, y = 60.0f - c.inset, w = 100.0f + c.grow, h = 40.0f + c.grow;
    const float d = c.width / 2;
    const std::vector<guiCoord> expected{{x, y + d},     {x + w, y + d},     {x + w - d, y}, {x + w - d, y + h},
                                         {x, y + h - d}, {x + w, y + h - d}, {x + d, y},     {x + d, y + h}};
    EXPECT_EQ(frame->GetPoints(), expected);
    EXPECT_EQ(frame->GetSegmentsWritten(), 4);
    // The window draws the widget and the frame, never the border.
    EXPECT_TRUE(Listed(loaded, inside));
    EXPECT_TRUE(Listed(loaded, frame));
    EXPECT_FALSE(Listed(loaded, b));
    EXPECT_TRUE(inside->IsDeviceReady());
}

INSTANTIATE_TEST_SUITE_P(Widths, BorderAround,
                         ::testing::Values(BorderCase{2.0f, 2, 4}, BorderCase{1.5f, 1, 3}, BorderCase{3.0f, 3, 6}));

TEST_F(Decorators, ALoadedBorderAroundARelativeWidgetWrapsItOnceItsOwnersAreKnown)
{
    // The widget inside is relative: half of the 400x200 holder, which is 200x100 at (10, 10).
    auto* holder = Placeholder("holder", 0, 0, 400, 200);
    window->AddChild(holder);
    auto* border = new guiBorder();
    border->SetName("frame");
    border->SetWidget(new guiPlaceholder(guiCoord(10, 10), guiCoord(0.5f, 0.5f, 1)));
    holder->AddChild(border);
    guiWindow* loaded = Reload();
    ASSERT_NE(loaded, nullptr);
    auto* b = Find<guiBorder>(loaded, "frame");
    ASSERT_NE(b, nullptr);
    // As the file has it until the first update, which sizes it in its owner.
    EXPECT_EQ(SizeOf(b), SizeOf(border));
    // Once the first update resolves the owner's size, a width of 2 makes the border 204x104 at
    // (8, 8).
    scene.RunFrames();
    EXPECT_EQ(SizeOf(b), (gui::Point{204, 104}));
    EXPECT_EQ(At(b), (gui::Point{8, 8}));
}

TEST_F(Decorators, ABordersInnerColourIsKeptNotDrawnAndItsFrameNeverSaved)
{
    auto* border = new guiBorder();
    border->SetName("frame");
    border->SetWidget(Placeholder("inside", 10, 10, 60, 30));
    window->AddChild(border);
    scene.RunFrames();
    const std::vector<guiCoord> before = border->GetFrame()->GetPoints();
    // Changing the inner colour leaves the frame's points as they were and does not mark the frame
    // dirty.
    border->SetInner(qwColor(0, 0, 1, 1));
    scene.RunFrames();
    EXPECT_EQ(border->GetFrame()->GetPoints(), before);
    EXPECT_FALSE(border->GetFrame()->IsDirty());

    for (const gui::LayoutForm form : {gui::LayoutForm::Text, gui::LayoutForm::Binary}) {
        guiWindow* loaded = Reload(form);
        ASSERT_NE(loaded, nullptr);
        if (form == gui::LayoutForm::Text) {
            // The frame is rebuilt from the border and never written. The border record carries
            // its width, its two colours in r g b a order and the nested widget record.
            EXPECT_EQ(written.find("[Lines]"), std::string::npos);
            EXPECT_NE(written.find("[Border]\nWidth 2\nInner 0 0 1 1\nOuter 1 1 1 1\nWidget true\n[Placeholder]\n"),
                      std::string::npos);
        }
        auto* b = Find<guiBorder>(loaded, "frame");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetChildCount(), 1u);
        // Inner 0 0 1 1 read back gives alpha FF and blue FF, which is 0xFF0000FF.
        EXPECT_EQ(b->GetInner().GetARGB(), 0xFF0000FFu);
        // Writing the reloaded window again gives the same text or bytes, so a round trip loses
        // nothing.
        EXPECT_EQ(gui::WriteLayout(*loaded, form), written);
    }
}

TEST_F(Decorators, ABordersWidthColourAndPropertiesReachTheFrame)
{
    auto* border = new guiBorder();
    border->SetWidget(Placeholder("inside", 10, 10, 60, 30));
    window->AddChild(border);
    // A relative width still sets an absolute width of 3, and the border's size stays absolute on
    // x.
    border->SetWidthRelative(3.0f);
    EXPECT_EQ(border->GetWidth(), 3.0f);
    EXPECT_EQ(border->GetSize().xRelative, 0);
    EXPECT_EQ(border->GetFrame()->GetWidth(), 3.0f);
    gui::PropertyList change;
    // The Color property sets the outer colour, which the frame also takes. Width 4 reaches the
    // frame too.
    change.Add("Color", "1 0 0 1", std::string());
    change.Add("Width", "4", std::string());
    border->SetProperties(change);
    EXPECT_EQ(border->GetOuter().GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(border->GetFrame()->GetColor().GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(border->GetFrame()->GetWidth(), 4.0f);
    gui::PropertyList list;
    border->GetProperties(list);
    // The properties are listed in the order Color, then Width, with the width as text.
    EXPECT_EQ(list.Entries()[0].name, "Color");
    EXPECT_EQ(list.Entries()[1].name, "Width");
    EXPECT_EQ(list.Entries()[1].text, "4");

    // Moving or sizing the border moves or sizes the widget inside it.
    border->SetPosition(guiCoord(100, 100));
    border->SetSize(guiCoord(80, 50));
    EXPECT_EQ(At(border->GetWidget()), (gui::Point{104, 104}));
    EXPECT_EQ(SizeOf(border->GetWidget()), (gui::Point{72, 42}));
}

TEST_F(Decorators, ATiledBackgroundRepeatsItsTextureAtItsOwnPixelSize)
{
    const std::string path = WriteTga("tile.tga", 64, 64);
    guiImageParams params;
    params._Filename = path;
    params._Tiling = true;
    auto* tiled = new guiBackground(Placeholder("area", 0, 0, 256, 64), params);
    window->AddChild(tiled);
    ASSERT_NE(tiled->GetImage(), nullptr);
    // A 64x64 texture over 256x64 repeats 256/64 = 4 times across and 64/64 = 1 time down.
    EXPECT_EQ(tiled->GetImage()->GetTexRect()[2], 4.0f);
    EXPECT_EQ(tiled->GetImage()->GetTexRect()[3], 1.0f);
    // The image is sized relative to the background at full size, so it follows any resize.
    EXPECT_EQ(tiled->GetImage()->GetSize(), guiCoord(1, 1, 1));

    gui::PropertyList change;
    change.Add("Tile", "false", false);
    // Turning tiling off stretches the texture once over the area: 1 by 1.
    tiled->SetProperties(change);
    EXPECT_EQ(tiled->GetImage()->GetTexRect()[2], 1.0f);
    EXPECT_EQ(tiled->GetImage()->GetTexRect()[3], 1.0f);
    tiled->SetTiling(true);
    tiled->SetSize(guiCoord(128, 128));
    // At 128x128 the 64-pixel texture repeats 2 by 2, and the widget inside is resized to match.
    EXPECT_EQ(tiled->GetImage()->GetTexRect()[2], 2.0f);
    EXPECT_EQ(tiled->GetImage()->GetTexRect()[3], 2.0f);
    EXPECT_EQ(SizeOf(tiled->GetWidget()), (gui::Point{128, 128}));

    // The image covers the background from its top-left, drawn under the widget.
    tiled->SetPosition(guiCoord(30, 40));
    scene.RunFrames();
    EXPECT_EQ(At(tiled->GetWidget()), (gui::Point{30, 40}));
    // The image is drawn from (30, 40) to 30+128 and 40+128, one layer under the widget.
    EXPECT_EQ(tiled->GetImage()->GetDrawnRect(), (gui::Rect{30, 40, 158, 168}));
    EXPECT_EQ(tiled->GetImage()->GetLayer() + 1, tiled->GetWidget()->GetLayer());
}

TEST_F(Decorators, ABackgroundRecordHasTheOldCoordinateOnlyUpToVersion101)
{
    bftest::GlyphFields glyph;
    glyph.withId = false;
    glyph.name = "back";
    const auto record = [&](const char* version, bool extra) {
        bftest::LayoutText text(version);
        text.Section("[Background]").Line("Tiling", "true");
        if (extra)
            text.Line("Offset", "0 0 0 0");
        return text.Line("Image", "false").Line("Widget", "false").Widget(true, "").Glyph(glyph).Str();
    };
    // The Offset line is expected only up to version 1.01. At 1.02, a record without it ends
    // cleanly, but the same line makes the read end unclean.
    for (const auto& [version, extra, clean] :
         {std::tuple{"1.01", true, true}, {"1.02", false, true}, {"1.02", true, false}}) {
        SCOPED_TRACE(std::string(version) + (extra ? " with" : " without"));
        const std::string text = record(version, extra);
        gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "background");
        EXPECT_EQ(result.ok && result.endsClean, clean) << result.context.Reason();
        ASSERT_NE(result.root, nullptr);
        auto* back = static_cast<guiBackground*>(gui::DynamicCast(result.root, guiBackground::TypeRecord()));
        ASSERT_NE(back, nullptr);
        // No image and no widget: nothing to tile or follow, and nothing breaks.
        EXPECT_EQ(back->GetImage(), nullptr);
        window->AddChild(back);
        back->SetTiling(true);
        back->SetSize(guiCoord(50, 50));
        scene.RunFrames();
    }
}

TEST_F(Decorators, ACaptionMadeInCodeCentresItsTextOnceAndALoadedOneKeepsItsPlace)
{
    guiTextParams label;
    label._Text = "Ok";
    auto* caption = new guiCaption(Placeholder("ok button", 100, 100, 50, 30), label);
    caption->SetName("label");
    window->AddChild(caption);
    ASSERT_NE(caption->GetText(), nullptr);
    EXPECT_EQ(caption->GetText()->GetText(), "Ok");
    const gui::Rect local = caption->GetText()->GetLocalRect();
    // Centring within the 50x30 widget halves the space left over on each axis, using integer
    // division.
    const gui::Point centred{(50 - (local.right - local.left)) / 2, (30 - (local.bottom - local.top)) / 2};

    guiWindow* loaded = Reload();
    scene.RunFrames();
    // The caption made in code is centred. The loaded caption keeps its text at (0, 0), the place
    // the file gives it, and is not centred again.
    EXPECT_EQ(At(caption->GetText()), centred);
    EXPECT_TRUE(caption->IsCentred());
    auto* back = Find<guiCaption>(loaded, "label");
    ASSERT_TRUE(back && back->GetText());
    EXPECT_EQ(back->GetText()->GetText(), "Ok");
    EXPECT_EQ(At(back->GetText()), (gui::Point{0, 0}));
    // Drawn from the caption's top-left, over the widget.
    EXPECT_EQ(back->GetText()->GetDrawOrigin(), (gui::Point{100, 100}));
    // The text draws from the caption's top-left, two layers above the widget.
    EXPECT_EQ(back->GetText()->GetLayer(), back->GetWidget()->GetLayer() + 2);

    auto* other = new guiCaption();
    window->AddChild(other);
    // With no text given, the caption reads "Caption". Wrapping a widget replaces the text with
    // the widget's name and takes on the widget's 40x20 size.
    EXPECT_EQ(other->GetText()->GetText(), "Caption");
    other->SetWidget(Placeholder("ok button", 0, 0, 40, 20));
    EXPECT_EQ(other->GetText()->GetText(), "ok button");
    EXPECT_EQ(SizeOf(other), (gui::Point{40, 20}));
}

TEST_F(Decorators, AKindQueryAndANamedLookUpPassThroughADecorator)
{
    auto* border = new guiBorder();
    border->SetName("frame");
    auto* box = new guiDisplayBox(guiCoord(10, 10), guiCoord(100, 50));
    box->SetName("story");
    border->SetWidget(box);
    window->AddChild(border);
    // A kind query on the border for the scrollable kind returns the wrapped display box, because
    // [DisplayBox] descends from [Scrollable]. Asking for the border's own kind returns the
    // border.
    EXPECT_EQ(gui::DynamicCast(border, guiScrollable::TypeRecord()), box);
    EXPECT_EQ(gui::DynamicCast(border, guiBorder::TypeRecord()), border);
    guiDisplayBox* found = nullptr;
    // A look-up by the border's name answers with whichever of the pair matches the kind asked
    // for. A kind that matches neither fails and leaves the output null.
    EXPECT_TRUE(window->GetChild("frame", found));
    EXPECT_EQ(found, box);
    guiBorder* frame = nullptr;
    EXPECT_TRUE(window->GetChild("frame", frame));
    EXPECT_EQ(frame, border);
    guiButton* wrongKind = nullptr;
    EXPECT_FALSE(window->GetChild("frame", wrongKind));
    EXPECT_EQ(wrongKind, nullptr);

    // A screen's list is usually named on its background.
    auto* back = new guiBackground();
    back->SetName("player list");
    auto* list = new guiListBox(guiCoord(0, 100), guiCoord(100, 80));
    back->SetWidget(list);
    window->AddChild(back);
    guiListBox* players = nullptr;
    // The list is found under its background's name and not its own, and only as a list box.
    EXPECT_TRUE(window->GetChild("player list", players));
    EXPECT_EQ(players, list);
    EXPECT_FALSE(window->GetChild("player list", wrongKind));
    found = nullptr;
    EXPECT_TRUE(window->GetChild("story", found));
    EXPECT_EQ(found, box);
    // An id no glyph carries finds nothing. Once the box is given 33, it is found through the
    // border.
    EXPECT_EQ(window->FindById(-7), nullptr);
    box->SetID(33);
    EXPECT_EQ(window->FindById(33), box);
}

TEST_F(Decorators, WrappingTheSameWidgetAgainKeepsItAndAnotherReleasesTheOld)
{
    auto* caption = new guiCaption();
    window->AddChild(caption);
    guiPlaceholder* first = Placeholder("first", 0, 0, 10, 10);
    // The extra reference keeps the first widget alive after the caption lets it go. It is dropped
    // again by Release at the end.
    first->AddRef();
    caption->SetWidget(first);
    EXPECT_EQ(first->GetRefCount(), 2);
    // Wrapping the same widget again leaves its count, owner and window unchanged.
    caption->SetWidget(first);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(caption->GetWidget(), first);
    EXPECT_EQ(first->GetParent(), caption);
    EXPECT_EQ(first->GetWindow(), window);
    // Wrapping another widget drops the caption's reference to the first, and detaches the first
    // from its owner and window.
    caption->SetWidget(Placeholder("second", 0, 0, 10, 10));
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(first->GetWindow(), nullptr);
    first->Release();
    scene.RunFrames();
}

TEST_F(Decorators, ANestedRecordOfAGlyphThatIsNoWidgetLeavesTheDecoratorEmpty)
{
    bftest::GlyphFields glyph;
    glyph.name = "picture";
    guiImageParams image;
    gui::TextWriter params;
    params.UseBoolWords();
    image.WriteText(params);
    bftest::GlyphFields border;
    border.name = "frame";
    // The border's nested record is an [Image], which is a glyph but not a widget. The read still
    // succeeds, but the border keeps no widget, and it keeps its name.
    const std::string text = bftest::LayoutText()
                                 .Section("[Border]")
                                 .Line("Width", "2")
                                 .Line("Inner", "1 1 1 1")
                                 .Line("Outer", "1 1 1 1")
                                 .Line("Widget", "true")
                                 .Section("[Image]")
                                 .Raw(params.Text())
                                 .Line("", "0 0 1 1")
                                 .Glyph(glyph)
                                 .Widget(true, "")
                                 .Glyph(border)
                                 .Str();
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "border");
    EXPECT_TRUE(result.ok) << result.context.Reason() << " at " << result.context.Where();
    auto* b = static_cast<guiBorder*>(gui::DynamicCast(result.root, guiBorder::TypeRecord()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidget(), nullptr);
    EXPECT_EQ(b->GetName(), "frame");
    window->AddChild(b);
    scene.RunFrames();
}

TEST_F(Decorators, NestedDecoratorsCountTowardsTheDepthCap)
{
    guiWidget* inner = Placeholder("core", 0, 0, 10, 10);
    // Forty captions nested inside each other around one placeholder, each wrapping the one made
    // before it.
    for (int i = 0; i < 40; ++i) {
        auto* caption = new guiCaption();
        caption->SetWidget(inner);
        inner = caption;
    }
    window->AddChild(inner);
    const std::string text = gui::WriteLayout(*window, gui::LayoutForm::Text);
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "deep");
    // Reading the nested records back goes past the reader's depth cap, so the read fails with a
    // "nested deeper" reason. A root is still returned.
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.context.Reason().find("nested deeper"), std::string::npos);
    ASSERT_NE(result.root, nullptr);
    result.root->AddRef();
    result.root->Release();
}

} // namespace
