/*
 * Builds the free-play jobsite page and the vehicle page as widget trees and saves each as a
 * layout file. Page gives both the same window frame and backdrop. Button and Choices place their
 * widgets in page pixels at 800 x 600. WriteFreePlayLayouts builds each page, saves it, and
 * reports whether both saves succeeded.
 */
#include "tools/content/ContentFreePlay.h"
#include "tools/content/LayoutFiles.h"

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

#include <filesystem>
#include <iterator>
#include <memory>

namespace content {
namespace {

const qwColor kPageColour(0.3f, 0.25f, 0.2f, 1.0f);
const qwColor kButtonColour(0.75f, 0.75f, 0.75f, 1.0f);
const qwColor kChoiceColour(0.7f, 0.72f, 0.78f, 1.0f);
// The highlight FaceChoice gives the chosen box of each choice column.
const qwColor kChosenColour(0.95f, 0.72f, 0.25f, 1.0f);

// A 140 x 30 button at that place of the page.
guiButton* Button(const char* name, float x, float y)
{
    auto* button = new guiButton(OnPage(x, y), OnPage(140, 30));
    button->SetName(name);
    FaceButton(*button, kButtonColour);
    AddLabel(*button, CaptionFor(name));
    return button;
}

// A page of the main menu: in the page area (601 x 410 pixels at 800 x 600), on a plain fill.
std::unique_ptr<guiWindow> Page(const char* name)
{
    auto window = std::make_unique<guiWindow>(name, Rel(0.2568f, 0.302f), Rel(0.752f, 0.6836f), 9);
    window->AddChild(Backdrop(kPageColour));
    return window;
}

std::unique_ptr<guiWindow> Jobsite()
{
    auto window = Page("Select Jobsite Window");
    auto* preview = new guiImage(OnPage(150, 20), OnPage(300, 225));
    preview->SetName("jobsite preview");
    window->AddChild(preview);
    auto* name = new guiTextBox(OnPage(150, 260), OnPage(300, 30));
    name->SetName("jobsite name");
    name->SetEditable(false);
    window->AddChild(name);
    window->AddChild(Button("previous button", 20, 300));
    window->AddChild(Button("next button", 440, 300));
    window->AddChild(Button("continue button", 440, 360));
    return window;
}

// A column of boxes at that place of the page under its caption, one per choice, each 140 x 30
// pixels at 800 x 600; the chosen one stands out in the highlight colour.
template <std::size_t N>
guiOptionGroup* Choices(const char* name, const char* caption, float x, float y, const char* const (&names)[N])
{
    constexpr float kCaptionHeight = 26.0f;
    // A 26-pixel caption strip plus 34 pixels per box, so the vehicle column with six choices is
    // 26 + 6 * 34 = 230 pixels tall and each tool column 94.
    const float height = kCaptionHeight + 34.0f * static_cast<float>(N);
    auto* group = new guiOptionGroup(OnPage(x, y), OnPage(140, height));
    group->SetName(name);
    // The caption and boxes use Scaled against the group's own 140 x height, so they keep their
    // places however the group is scaled on the page.
    Caption(*group, caption, Scaled(0, 0, 140, height), Scaled(140, 22, 140, height));
    for (std::size_t i = 0; i < N; ++i) {
        // Boxes are 30 pixels tall on a 34-pixel step, leaving a 4-pixel gap; box i starts at 26 +
        // 34 * i.
        auto* box = new guiCheckBox(Scaled(0, kCaptionHeight + 34.0f * static_cast<float>(i), 140, height),
                                    Scaled(140, 30, 140, height));
        box->SetName(names[i]);
        FaceChoice(*box, kChoiceColour, kChosenColour);
        AddLabel(*box, CaptionFor(names[i]));
        group->AddChild(box);
    }
    return group;
}

std::unique_ptr<guiWindow> Vehicles()
{
    auto window = Page("Select Vehicle Window");
    // The three columns at x 20, 200 and 380, each 140 wide, leave 40-pixel gaps and end at 520 of
    // the page's 601.
    window->AddChild(Choices("vehicles group", "Machine", 20, 14, kVehicleChoices));
    window->AddChild(Choices("loader options", "Loader tool", 200, 14, kLoaderChoices));
    window->AddChild(Choices("crane options", "Crane tool", 380, 14, kCraneChoices));
    Caption(*window, "Pick a machine, then Begin.", OnPage(20, 322), OnPage(561, 24));
    window->AddChild(Button("back button", 20, 360));
    window->AddChild(Button("begin button", 440, 360));
    return window;
}

} // namespace

bool WriteFreePlayLayouts(const std::string& uiFolder)
{
    const std::filesystem::path ui(uiFolder);
    bool ok = SaveLayoutFile(*Jobsite(), ui / "freeplay/jobsite.qwb");
    // The call comes before "&& ok" so the vehicle page is still written when the jobsite page
    // failed.
    ok = SaveLayoutFile(*Vehicles(), ui / "common/select_vehicle.qwb") && ok;
    return ok;
}

} // namespace content
