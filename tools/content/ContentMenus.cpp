#include "tools/content/ContentMenus.h"
#include "tools/content/LayoutFiles.h"

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/core/guiCreateParams.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

namespace content {
namespace {

guiRectangle* Fill(float x, float y, float w, float h, const qwColor& colour)
{
    auto* fill = new guiRectangle(Rel(x, y), Rel(w, h));
    fill->SetFillColor(colour);
    return fill;
}

// A button's face: a fill over the whole button and, on a button wide enough for it, its caption.
template <class Button> Button* MakeButton(const MenuButtonBox& box, const qwColor& colour)
{
    auto* button = new Button(Rel(box.x, box.y), Rel(box.width, box.height));
    button->SetName(box.name);
    button->AddChild(Fill(0, 0, 1, 1, colour));
    if (box.width >= 0.1f)
        AddLabel(*button, CaptionFor(box.name));
    return button;
}

const qwColor kButtonColour(0.75f, 0.75f, 0.75f, 1.0f);
const qwColor kPageColour(0.25f, 0.25f, 0.3f, 1.0f);

// The frame covers the screen but for the page area, where the door and the pages show through.
std::unique_ptr<guiWindow> MainMenu()
{
    auto window = std::make_unique<guiWindow>("Main Window", Rel(0, 0), Rel(1, 1), 9);
    const float left = 0.2568f, top = 0.302f, right = left + 0.752f, bottom = top + 0.6836f;
    window->AddChild(Fill(0, 0, 1, top, kMenuFrameColour));
    window->AddChild(Fill(0, top, left, 1 - top, kMenuFrameColour));
    window->AddChild(Fill(right, top, 1 - right, 1 - top, kMenuFrameColour));
    window->AddChild(Fill(left, bottom, right - left, 1 - bottom, kMenuFrameColour));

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
    window->AddChild(MakeButton<guiButton>(kMenuButtons[5], qwColor(0.75f, 0.125f, 0.125f, 1.0f)));
    return window;
}

std::unique_ptr<guiWindow> Intro()
{
    auto window = std::make_unique<guiWindow>("Intro Window", Rel(0.2568f, 0.302f), Rel(0.752f, 0.6836f), 9);
    window->AddChild(Fill(0, 0, 1, 1, kIntroColour));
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

// A horizontal slider with a thumb on a sub-page, kSliderWidth x 20 pixels at 800 x 600; the thumb
// and its track scale with it.
guiSlider* Slider(const char* name, float x, float y)
{
    auto inSlider = [](float px, float py) { return Scaled(px, py, kSliderWidth, 20); };
    guiImageParams thumb;
    thumb._Size = inSlider(16, 20);
    thumb._ForeColor = kButtonColour;
    auto* slider = new guiSlider(thumb, true);
    slider->SetName(name);
    slider->SetPosition(Rel(x, y));
    slider->SetSize(Scaled(kSliderWidth, 20, kSubPageWidth, kSubPageHeight));
    slider->SetRange(inSlider(kSliderTrackFrom, 0), inSlider(kSliderTrackTo, 0));
    return slider;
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
    page->AddChild(Slider("resolution slider", 0.02f, 0.05f));
    page->AddChild(Field("resolution text", 0.6f, 0.05f, 0.35f, 0.1f));
    page->AddChild(NamedButton<guiCheckBox>("fullscreen checkbox", 0.02f, 0.3f, 0.05f, 0.08f));
    page->AddChild(Slider("detail slider", 0.02f, 0.55f));
    page->AddChild(Field("detail text", 0.6f, 0.55f, 0.35f, 0.1f));
    return page;
}

std::unique_ptr<guiGroup> AudioOptions()
{
    auto page = SubPage();
    page->AddChild(Slider("effects volume slider", 0.02f, 0.05f));
    page->AddChild(NamedButton<guiCheckBox>("sound on checkbox", 0.6f, 0.05f, 0.05f, 0.08f));
    page->AddChild(Slider("music volume slider", 0.02f, 0.3f));
    page->AddChild(NamedButton<guiCheckBox>("music on checkbox", 0.6f, 0.3f, 0.05f, 0.08f));
    page->AddChild(NamedButton<guiCheckBox>("interface music checkbox", 0.6f, 0.55f, 0.05f, 0.08f));
    return page;
}

std::unique_ptr<guiGroup> ControlsOptions()
{
    auto page = SubPage();
    auto* category = new guiDropDown(Rel(0.02f, 0.02f), Rel(0.5f, 0.1f));
    category->SetName("control category dropdown");
    page->AddChild(category);
    // Column 0 the control's name, column 1 its input.
    auto* list = new guiListBox(Rel(0.02f, 0.15f), Rel(0.96f, 0.83f));
    list->SetName("controls list");
    list->AddColumn();
    page->AddChild(list);
    return page;
}

std::unique_ptr<guiWindow> Credits()
{
    auto window = MenuPage("Credits Window");
    // The frame kCreditsFrameHeight pixels high and the panel kCreditsPanelHeight at 800 x 600; the
    // page scrolls the panel through the frame by their heights at the mode.
    constexpr float kFrame = kCreditsFrameHeight, kPanel = kCreditsPanelHeight;
    auto* frame = new guiGroup(Rel(0.05f, 0.05f), guiCoord(0.9f, 1, Scaled(0, kFrame, 1, kPageHeight).y, 1));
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
        button->AddChild(Fill(0, 0, 1, 1, kButtonColour));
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
