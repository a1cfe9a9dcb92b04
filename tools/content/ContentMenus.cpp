#include "tools/content/ContentMenus.h"

#include "gui/drawing/guiRectangle.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace content {
namespace {

guiCoord Rel(float x, float y)
{
    return guiCoord(x, y, 1);
}

guiRectangle* Fill(float x, float y, float w, float h, const qwColor& colour)
{
    auto* fill = new guiRectangle(Rel(x, y), Rel(w, h));
    fill->SetFillColor(colour);
    return fill;
}

// A button's face: a fill over the whole button.
template <class Button> Button* MakeButton(const MenuButtonBox& box, const qwColor& colour)
{
    auto* button = new Button(Rel(box.x, box.y), Rel(box.width, box.height));
    button->SetName(box.name);
    button->AddChild(Fill(0, 0, 1, 1, colour));
    return button;
}

bool Save(const guiGlyph& root, const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (gui::SaveLayout(root, gui::LayoutForm::Text, path.string()))
        return true;
    std::fprintf(stderr, "make_content: cannot write %s\n", path.string().c_str());
    return false;
}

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

    // The buttons' boxes are the screen's; the group spans the screen so they stay so.
    auto* menu = new guiOptionGroup(Rel(0, 0), Rel(1, 1));
    menu->SetName("window checkboxes");
    for (const MenuButtonBox& box : kMenuButtons)
        if (std::string(box.name) != "quit button")
            menu->AddChild(MakeButton<guiCheckBox>(box, qwColor(0.75f, 0.75f, 0.75f, 1.0f)));
    window->AddChild(menu);
    window->AddChild(MakeButton<guiButton>(kMenuButtons[5], qwColor(0.75f, 0.125f, 0.125f, 1.0f)));
    return window;
}

std::unique_ptr<guiWindow> Intro()
{
    auto window = std::make_unique<guiWindow>("Intro Window", Rel(0.2568f, 0.302f), Rel(0.752f, 0.6836f), 9);
    window->AddChild(Fill(0, 0, 1, 1, kIntroColour));
    return window;
}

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

} // namespace

bool WriteMenuLayouts(const std::string& uiFolder)
{
    const std::filesystem::path ui(uiFolder);
    bool ok = Save(*MainMenu(), ui / "common/main.qwb");
    ok = Save(*Intro(), ui / "common/intro.qwb") && ok;
    ok = Save(*Console(), ui / "DebugWindow.qwb") && ok;
    return ok;
}

} // namespace content
