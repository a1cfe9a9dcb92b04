#include "tools/content/ContentMenus.h"
#include "tools/content/LayoutFiles.h"

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/core/guiCreateParams.h"
#include "gui/decorators/guiScroller.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <utility>

namespace content {
namespace {

guiRectangle* Fill(float x, float y, float w, float h, const qwColor& colour)
{
    auto* fill = new guiRectangle(Rel(x, y), Rel(w, h));
    fill->SetFillColor(colour);
    return fill;
}

const qwColor kButtonColour(0.75f, 0.75f, 0.75f, 1.0f);
const qwColor kChosenColour(0.95f, 0.72f, 0.25f, 1.0f);
const qwColor kPageColour(0.25f, 0.25f, 0.3f, 1.0f);

// A button's face in the colour and its caption; a check box (a menu entry, a tab) shows itself
// chosen in the highlight colour.
template <class Button> Button* MakeButton(const MenuButtonBox& box, const qwColor& colour)
{
    auto* button = new Button(Rel(box.x, box.y), Rel(box.width, box.height));
    button->SetName(box.name);
    if constexpr (std::is_same_v<Button, guiCheckBox>)
        FaceChoice(*button, colour, kChosenColour);
    else
        FaceButton(*button, colour);
    AddLabel(*button, CaptionFor(box.name));
    return button;
}

// The frame covers the screen but for the page area, where the door and the pages show through.
std::unique_ptr<guiWindow> MainMenu()
{
    auto window = std::make_unique<guiWindow>("Main Window", Rel(0, 0), Rel(1, 1), 9);
    const float left = 0.2568f, top = 0.302f, right = left + 0.752f, bottom = top + 0.6836f;
    guiRectangle* band = Fill(0, 0, 1, top, kMenuFrameColour);
    window->AddChild(band);
    window->AddChild(Fill(0, top, left, 1 - top, kMenuFrameColour));
    window->AddChild(Fill(right, top, 1 - right, 1 - top, kMenuFrameColour));
    window->AddChild(Fill(left, bottom, right - left, 1 - bottom, kMenuFrameColour));

    // The title above the page area, clear of the quit button in the corner; it hangs from the
    // band's rectangle, whose fill lies a layer above the rectangle, ordered after the fill.
    const float bandHeight = top * kDesignHeight;
    auto* title = new guiImage(Scaled(296, 45, kDesignWidth, bandHeight), Scaled(420, 100, kDesignWidth, bandHeight));
    title->SetName("title");
    title->SetFilename("UI/common/title.bmp");
    band->AddChild(title);
    title->SetChildOrder(1);

    auto* door = new guiGroup(Rel(left, -0.4f), Rel(0.752f, 0.6836f));
    door->SetName("garage door");
    door->AddChild(Fill(0, 0, 1, 1, kMenuDoorColour));
    window->AddChild(door);

    // The group covers the column of page buttons alone: a group takes the clicks in its whole
    // rectangle. Its buttons' boxes are the screen's, made relative to the group.
    const float gx = 0.02f, gy = 0.32f, gw = 0.2f, gh = 0.58f;
    auto* menu = new guiOptionGroup(Rel(gx, gy), Rel(gw, gh));
    menu->SetName("window checkboxes");
    for (const MenuButtonBox& box : kMenuButtons)
        if (std::string(box.name) != "quit button")
            menu->AddChild(MakeButton<guiCheckBox>(
                {box.name, (box.x - gx) / gw, (box.y - gy) / gh, box.width / gw, box.height / gh}, kButtonColour));
    window->AddChild(menu);
    // The pages behind the frame's opening take their own clicks.
    window->SetAlphaHitTesting(true);
    // The quit button's red face takes a light caption: a dark one reads too faintly on it.
    auto* quit =
        new guiButton(Rel(kMenuButtons[5].x, kMenuButtons[5].y), Rel(kMenuButtons[5].width, kMenuButtons[5].height));
    quit->SetName(kMenuButtons[5].name);
    FaceButton(*quit, qwColor(0.75f, 0.125f, 0.125f, 1.0f));
    AddLabel(*quit, CaptionFor(kMenuButtons[5].name), qwColor(1.0f, 1.0f, 1.0f, 1.0f));
    window->AddChild(quit);
    return window;
}

// The first page a player sees: a jobsite's picture and what the three ways to play offer.
std::unique_ptr<guiWindow> Intro()
{
    auto window = std::make_unique<guiWindow>("Intro Window", Rel(0.2568f, 0.302f), Rel(0.752f, 0.6836f), 9);
    window->AddChild(Backdrop(kIntroColour));
    Caption(*window, "Welcome to the jobsite", OnPage(20, 12), OnPage(561, 28), 2 | 16)->SetFont("fg_d20");
    auto* preview = new guiImage(OnPage(kIntroPreview.x, kIntroPreview.y), OnPage(320, 240));
    preview->SetName("preview");
    preview->SetFilename("Resources\\Previews\\jobsite_2.bmp");
    window->AddChild(preview);
    const char* const lines[] = {"Training: learn one machine at a time.",
                                 "Free Play: drive any machine on any jobsite.",
                                 "Career: take the ten contracts and earn your pay."};
    for (int i = 0; i < 3; ++i)
        Caption(*window, lines[i], OnPage(20, 300.0f + 28.0f * static_cast<float>(i)), OnPage(561, 24), 2 | 16);
    return window;
}

// A page window of the main menu: in the page area, on a plain fill.
std::unique_ptr<guiWindow> MenuPage(const char* name)
{
    auto window = std::make_unique<guiWindow>(name, Rel(0.2568f, 0.302f), Rel(0.752f, 0.6836f), 9);
    window->AddChild(Backdrop(kPageColour));
    return window;
}

template <class Button> Button* NamedButton(const char* name, float x, float y, float w, float h)
{
    return MakeButton<Button>(MenuButtonBox{name, x, y, w, h}, kButtonColour);
}

guiTextBox* Field(const char* name, float x, float y, float w, float h)
{
    auto* box = new guiTextBox(Rel(x, y), Rel(w, h));
    box->SetName(name);
    box->SetEditable(false);
    return box;
}

// The options' sub-pages fill the content group: the page's width, three quarters of its height.
constexpr float kSubPageWidth = kPageWidth, kSubPageHeight = 307.0f;

// A place or size in a sub-page's pixels at 800 x 600.
guiCoord OnSub(float x, float y)
{
    return Scaled(x, y, kSubPageWidth, kSubPageHeight);
}

// The columns of a sub-page's rows: the caption, the control, the value it shows.
constexpr float kCaptionX = 12.0f, kCaptionWidth = 140.0f, kControlX = 160.0f, kValueX = 472.0f;
// A row's caption ends where kCaptionX + kCaptionWidth does, its box reaching to the page's edge:
// a text keeps its pixels at every size, and at 640 x 480 the widest needs the room.
constexpr float kRowCaptionX = 2.0f, kRowCaptionWidth = kCaptionX + kCaptionWidth - kRowCaptionX;
constexpr float kRowHeight = 24.0f;
constexpr float kControlsDropWidth = 240.0f;

// A horizontal slider with a thumb and a track on a sub-page, kSliderWidth x 20 pixels at 800 x
// 600 with its caption on its left; the thumb and its track scale with it.
guiSlider* Slider(guiGroup& page, const char* name, const char* caption, float y)
{
    auto inSlider = [](float px, float py) { return Scaled(px, py, kSliderWidth, 20); };
    Caption(page, caption, OnSub(kRowCaptionX, y - 2), OnSub(kRowCaptionWidth, kRowHeight), 4 | 16);
    guiImageParams thumb;
    thumb._Size = inSlider(16, 20);
    thumb._ForeColor = kButtonColour;
    auto* slider = new guiSlider(thumb, true);
    slider->SetName(name);
    slider->SetPosition(OnSub(kControlX, y));
    slider->SetSize(OnSub(kSliderWidth, 20));
    slider->SetRange(inSlider(kSliderTrackFrom, 0), inSlider(kSliderTrackTo, 0));
    AddTrack(*slider, kSliderTrackFrom, kSliderTrackTo, kSliderWidth, 20);
    page.AddChild(slider);
    return slider;
}

// A tick box on a sub-page with its caption on its left.
void TickBox(guiGroup& page, const char* name, const char* caption, float y)
{
    Caption(page, caption, OnSub(kRowCaptionX, y - 2), OnSub(kRowCaptionWidth, kRowHeight), 4 | 16);
    auto* box = new guiCheckBox(OnSub(kControlX, y), OnSub(20, 20));
    box->SetName(name);
    FaceTickBox(*box);
    page.AddChild(box);
}

// The text a slider's value shows, right of it.
void Value(guiGroup& page, const char* name, float y)
{
    auto* box = new guiTextBox(OnSub(kValueX, y - 2), OnSub(120, kRowHeight));
    box->SetName(name);
    box->SetEditable(false);
    page.AddChild(box);
}

std::unique_ptr<guiGroup> SubPage()
{
    return std::make_unique<guiGroup>(Rel(0, 0), Rel(1, 1));
}

std::unique_ptr<guiWindow> Options()
{
    auto window = MenuPage("Options Window");
    auto* category = new guiOptionGroup(Rel(0, 0), Rel(1, 0.1f));
    category->SetName("option category");
    category->AddChild(NamedButton<guiCheckBox>("video tab", 0.0f, 0.0f, 0.3f, 1.0f));
    category->AddChild(NamedButton<guiCheckBox>("audio tab", 0.34f, 0.0f, 0.3f, 1.0f));
    category->AddChild(NamedButton<guiCheckBox>("controls tab", 0.68f, 0.0f, 0.3f, 1.0f));
    window->AddChild(category);
    auto* content = new guiGroup(Rel(0, 0.12f), Rel(1, 0.75f));
    content->SetName("options content group");
    window->AddChild(content);
    window->AddChild(NamedButton<guiButton>("ok button", 0.6f, 0.9f, 0.18f, 0.08f));
    window->AddChild(NamedButton<guiButton>("cancel button", 0.8f, 0.9f, 0.18f, 0.08f));
    return window;
}

std::unique_ptr<guiGroup> VideoOptions()
{
    auto page = SubPage();
    Slider(*page, "resolution slider", "Resolution", 20);
    Value(*page, "resolution text", 20);
    TickBox(*page, "fullscreen checkbox", "Full screen", 70);
    Slider(*page, "detail slider", "Detail", 120);
    Value(*page, "detail text", 120);
    Caption(*page, "A new resolution or full screen applies with OK.", OnSub(kCaptionX, 240), OnSub(577, kRowHeight));
    return page;
}

std::unique_ptr<guiGroup> AudioOptions()
{
    auto page = SubPage();
    Slider(*page, "effects volume slider", "Effects volume", 20);
    TickBox(*page, "sound on checkbox", "Sound on", 60);
    Slider(*page, "music volume slider", "Music volume", 120);
    TickBox(*page, "music on checkbox", "Music on", 160);
    TickBox(*page, "interface music checkbox", "Menu music", 200);
    return page;
}

std::unique_ptr<guiGroup> ControlsOptions()
{
    auto page = SubPage();
    Caption(*page, "Machine", OnSub(kCaptionX, 8), OnSub(100, kRowHeight), 4 | 16);
    auto* category = new guiDropDown(OnSub(120, 9), OnSub(kControlsDropWidth, kDropHeight));
    category->SetName("control category dropdown");
    LayOutDropDown(*category, kControlsDropWidth, kDropHeight, kDropPopupHeight);
    page->AddChild(category);
    // The line under the list also tells what the last key pressed in a capture did.
    Caption(*page, "Click a key, then press the new one (Esc keeps it).", OnSub(kCaptionX, 275), OnSub(577, kRowHeight))
        ->SetName("controls message");
    // Column 0 the control's name, column 1 its input. Rows keep their height at every size, so a
    // machine's list outgrows its room on a small screen: it scrolls, by its bar or the wheel.
    auto* list = new guiListBox(OnSub(kCaptionX, 44), OnSub(577, 226));
    list->SetName("controls list");
    list->SetDefaultRowHeight(kListRowHeight);
    list->AddColumn();
    list->SetColumnWidth(0, static_cast<std::int32_t>(0.65f * 577));
    list->SetColumnWidth(1, static_cast<std::int32_t>(0.35f * 577));
    guiScrollBarParams bars;
    bars._Position = OnSub(kCaptionX, 44);
    bars._Prefix = "UI_Scroll";
    bars.Orientations = guiScroller::kVertical;
    auto* scroller = new guiScroller(list, bars);
    scroller->SetName("controls scroller");
    page->AddChild(scroller);
    return page;
}

std::unique_ptr<guiWindow> Credits()
{
    auto window = MenuPage("Credits Window");
    // The frame kCreditsFrameHeight pixels high and the panel kCreditsPanelHeight at 800 x 600; the
    // page scrolls the panel through the frame by their heights at the mode.
    constexpr float kFrame = kCreditsFrameHeight, kPanel = kCreditsPanelHeight;
    Caption(*window, "Credits", OnPage(30, 6), OnPage(541, 28), 2 | 16)->SetFont("fg_d20");
    auto* frame = new guiGroup(Rel(0.05f, 0.09f), guiCoord(0.9f, 1, Scaled(0, kFrame, 1, kPageHeight).y, 1));
    frame->SetName("credits group");
    auto* panel = new guiGroup(guiCoord(0, 0), guiCoord(1.0f, 1, Scaled(0, kPanel, 1, kFrame).y, 1));
    panel->SetName("panel");
    const char* const lines[] = {"Brickfall", "Programming", "Quillon Works", "Thanks for playing"};
    for (int i = 0; i < 4; ++i) {
        auto* line =
            new guiTextBox(guiCoord(0.0f, 1, Scaled(0, 150.0f * static_cast<float>(i) + 20.0f, 1, kPanel).y, 1),
                           guiCoord(1.0f, 1, Scaled(0, 30, 1, kPanel).y, 1));
        line->SetEditable(false);
        line->SetText(lines[i]);
        panel->AddChild(line);
    }
    frame->AddChild(panel);
    window->AddChild(frame);
    window->AddChild(Field("version", 0.05f, 0.88f, 0.5f, 0.08f));
    return window;
}

// The console places and sizes itself in pixels when it opens; the layout gives the same.
std::unique_ptr<guiWindow> Console()
{
    auto window = std::make_unique<guiWindow>("Debug Window", guiCoord(464, 450), guiCoord(250, 125), 9);
    window->AddChild(Fill(0, 0, 1, 1, qwColor(0.0f, 0.0f, 0.0f, 0.75f)));
    auto* output = new guiDisplayBox(Rel(0, 0), Rel(1, 0.8f));
    output->SetName("OutputBox");
    window->AddChild(output);
    auto* input = new guiTextBox(Rel(0, 0.8f), Rel(1, 0.2f));
    input->SetName("InputBox");
    window->AddChild(input);
    return window;
}

// The GUI's message box: a caption bar over the text, and the four answer buttons as the window's own
// children, each with its label; the box places the ones it shows in a row itself.
std::unique_ptr<guiWindow> MessageBox()
{
    // 320 x 160 pixels at 800 x 600, centred on the screen.
    auto window = std::make_unique<guiWindow>("message box", Rel(0.5f, 0.5f), OnScreen(320, 160), 2 | 16);
    auto in = [](float x, float y) { return Scaled(x, y, 320, 160); };
    window->AddChild(Fill(0, 0, 1, 1, qwColor(0.1f, 0.12f, 0.2f, 0.9f)));
    window->AddChild(Fill(0, 0, 1, 0.17f, kMenuFrameColour));
    auto* caption = new guiTextBox(in(8, 2), in(304, 24));
    caption->SetName("caption bar");
    caption->SetEditable(false);
    window->AddChild(caption);
    auto* text = new guiDisplayBox(in(10, 34), in(300, 76));
    text->SetName("text box");
    window->AddChild(text);
    const std::pair<const char*, const char*> buttons[] = {
        {"ok button", "Ok"}, {"cancel button", "Cancel"}, {"yes button", "Yes"}, {"no button", "No"}};
    float x = 10.0f;
    for (const auto& [name, label] : buttons) {
        auto* button = new guiButton(in(x, 120), in(68, 28));
        button->SetName(name);
        FaceButton(*button, kButtonColour);
        AddLabel(*button, label);
        window->AddChild(button);
        x += 76.0f;
    }
    return window;
}

} // namespace

bool WriteMenuLayouts(const std::string& uiFolder)
{
    const std::filesystem::path ui(uiFolder);
    bool ok = SaveLayoutFile(*MainMenu(), ui / "common/main.qwb");
    ok = SaveLayoutFile(*Intro(), ui / "common/intro.qwb") && ok;
    ok = SaveLayoutFile(*Options(), ui / "common/options.qwb") && ok;
    ok = SaveLayoutFile(*VideoOptions(), ui / "common/video_options.qwb") && ok;
    ok = SaveLayoutFile(*AudioOptions(), ui / "common/audio_options.qwb") && ok;
    ok = SaveLayoutFile(*ControlsOptions(), ui / "common/controls_options.qwb") && ok;
    ok = SaveLayoutFile(*Credits(), ui / "common/credits.qwb") && ok;
    ok = SaveLayoutFile(*Console(), ui / "DebugWindow.qwb") && ok;
    ok = SaveLayoutFile(*MessageBox(), ui / "common/messagebox.qwb") && ok;
    return ok;
}

} // namespace content
