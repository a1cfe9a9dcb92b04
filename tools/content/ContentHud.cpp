#include "tools/content/ContentHud.h"
#include "tools/content/LayoutFiles.h"

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <memory>

namespace content {
namespace {

// The help's content group at 800 x 600: 0.96 x 0.86 of the help window's 640 x 480 pixels.
constexpr float kHelpContentWidth = 614.0f, kHelpContentHeight = 412.0f;
constexpr float kHelpDropWidth = 260.0f;
constexpr float kCameraPanelWidth = 320.0f;

guiCoord Px(float x, float y)
{
    return guiCoord(x, y);
}

// Adds the glyph under its name unless it is the one left out; the glyph or null.
template <class T> T* Add(guiGlyph& parent, T* glyph, const char* name, std::string_view omit)
{
    if (omit == name) {
        delete glyph;
        return nullptr;
    }
    glyph->SetName(name);
    parent.AddChild(glyph);
    return glyph;
}

guiTextBox* Text(guiGlyph& parent, const char* name, const guiCoord& at, const guiCoord& size, std::string_view omit,
                 const std::string& text = {})
{
    auto* box = Add(parent, new guiTextBox(at, size), name, omit);
    if (box) {
        box->SetEditable(false);
        box->SetText(text);
    }
    return box;
}

// A button with its face and caption; null when it is the one left out.
guiButton* Button(guiGlyph& parent, const char* name, const guiCoord& at, const guiCoord& size, std::string_view omit,
                  const std::string& caption, const qwColor& colour = qwColor(0.75f, 0.75f, 0.75f, 1.0f))
{
    auto* button = Add(parent, new guiButton(at, size), name, omit);
    if (button) {
        FaceButton(*button, colour);
        AddLabel(*button, caption);
    }
    return button;
}

// A check box of the radio panel: grey, lit green while chosen, with its caption.
guiCheckBox* Switch(guiGlyph& parent, const std::string& name, const guiCoord& at, const guiCoord& size,
                    std::string_view omit, const std::string& caption)
{
    auto* box = Add(parent, new guiCheckBox(at, size), name.c_str(), omit);
    if (box) {
        FaceChoice(*box, qwColor(0.6f, 0.62f, 0.6f, 1.0f), qwColor(0.45f, 0.9f, 0.4f, 1.0f));
        AddLabel(*box, caption);
    }
    return box;
}

// A panel group: its pixel size with a fill, standing at its anchor with the alignment flags (1 left,
// 2 centre, 4 right; 8 top, 16 middle, 32 bottom). The display moves the anchors of some panels to
// the screen's edges and corners, so the flags decide which way those panels reach onto the screen.
guiGroup* Panel(guiGlyph& parent, const char* name, const guiCoord& at, const guiCoord& size, std::int32_t align,
                std::string_view omit)
{
    auto* group = Add(parent, new guiGroup(at, size), name, omit);
    if (group) {
        group->ApplyAlignment(align);
        group->AddChild(Backdrop(kHudPanelColour));
    }
    return group;
}

// Whatever a left-out group held goes straight into the window, so only that one widget is missing.
guiGlyph& Into(guiGlyph* group, guiGlyph& window)
{
    return group ? *group : window;
}

std::unique_ptr<guiWindow> GameWindowLayout(std::string_view omit)
{
    auto window = std::make_unique<guiWindow>("Game Window", Rel(0, 0), Rel(1, 1), 9);
    guiGlyph& w = *window;
    // Where the display puts the anchors of these panels on an 800 x 600 screen; it moves them
    // against the real screen size when it opens.

    // Anchored bottom-left, 19 pixels below the screen's bottom edge: its buttons sit in the part
    // above it.
    guiGlyph& vehicles = Into(Panel(w, "switch vehicle group", Px(-2, 619), Px(224, 100), 1 | 32, omit), w);
    Text(vehicles, "vehicle text", Px(32, 5), Px(160, 30), omit);
    Button(vehicles, "vehicle up", Px(197, 5), Px(20, 30), omit, ">");
    Button(vehicles, "vehicle down", Px(7, 5), Px(20, 30), omit, "<");
    Text(vehicles, "tool text", Px(32, 45), Px(160, 30), omit);
    Button(vehicles, "tool down", Px(7, 45), Px(20, 30), omit, "<");
    Button(vehicles, "tool up", Px(197, 45), Px(20, 30), omit, ">");

    // Near the bottom edge at every screen size; the display leaves it where the layout puts it:
    // right of the machine panel and left of the radio-in button, at 640 x 480 too.
    guiGlyph& radio = Into(Panel(w, "music radio group", guiCoord(0.36f, 1, 0.985f, 1), Px(300, 50), 1 | 32, omit), w);
    guiGlyph& stations = Into(Add(radio, new guiOptionGroup(Px(64, 5), Px(146, 20)), "music stations", omit), radio);
    for (int i = 0; i < 5; ++i)
        Switch(stations, "station " + std::to_string(i + 1), Px(30.0f * i, 0), Px(26, 20), {}, std::to_string(i + 1));
    Switch(radio, "music on/off", Px(5, 5), Px(54, 40), omit, "Music");
    Button(radio, "music down", Px(215, 5), Px(20, 20), omit, "<");
    Button(radio, "music up", Px(240, 5), Px(20, 20), omit, ">");
    Text(radio, "frequency", Px(64, 27), Px(146, 20), omit, "98.1");

    // Anchored top-right, 4 pixels past the right edge and 16 above the top.
    guiGlyph& cameras = Into(Panel(w, "camera group", Px(804, -16), Px(kCameraPanelWidth, 76), 4 | 8, omit), w);
    Text(cameras, "camera text", Px(5, 51), Px(kCameraPanelWidth - 14, 20), omit, "Orbit");
    const char* cameraButtons[] = {"orbit button", "static button", "watch button", "interior button", "free button"};
    const char* cameraCaptions[] = {"Orbit", "Static", "Watch", "Cab", "Free"};
    for (int i = 0; i < 5; ++i)
        Button(cameras, cameraButtons[i], Px(5.0f + 62.0f * i, 21), Px(58, 25), omit, cameraCaptions[i]);

    guiGlyph& message = Into(Panel(w, "get started group", Rel(0.5f, 0.45f), Px(300, 60), 2 | 16, omit), w);
    Text(message, "get started text", Px(10, 15), Px(280, 30), omit);

    // The clocks and the radio-in button hang from their right and bottom edges.
    guiGlyph& time = Into(Panel(w, "time group", Px(799, 527), Px(160, 40), 4 | 32, omit), w);
    Text(time, "time caption", Px(8, 8), Px(56, 24), {}, "Time");
    Text(time, "time", Px(64, 8), Px(90, 24), omit, "00:00:00");
    guiGlyph& remaining = Into(Panel(w, "time remaining group", Px(799, 454), Px(160, 40), 4 | 32, omit), w);
    Text(remaining, "time remaining caption", Px(8, 8), Px(56, 24), {}, "Left");
    Text(remaining, "time remaining", Px(64, 8), Px(90, 24), omit, "00:00:00");

    guiGlyph& radioGroup = Into(Panel(w, "radio group", Px(800, 600), Px(90, 60), 4 | 32, omit), w);
    Button(radioGroup, "radio button", Px(5, 5), Px(80, 50), omit, "Radio in", qwColor(0.9f, 0.42f, 0.36f, 1.0f));

    // The tip box wraps its text; the display makes it as tall as the tip needs. It stands just
    // below the camera panel, which keeps its pixel height at every size.
    guiGlyph& tips = Into(Panel(w, "tips group", guiCoord(0.5f, 1, 62.0f, 0), Px(kTipBoxWidth, 60), 2 | 8, omit), w);
    if (guiTextBox* tip = Text(tips, "tips", Px(10, 10), Px(kTipBoxWidth - 20, 40), omit)) {
        tip->SetMultiLine(true);
        tip->SetScrollable(false);
        tip->SetAlignment(1 | 8);
    }

    // The depth gauge moves its label in screen pixels, so the label sits in the window itself.
    Text(w, "depth", Px(10, 10), Px(80, 20), omit);
    guiGlyph& pressEsc = Into(Panel(w, "press esc", Rel(0.5f, 0.88f), Px(200, 30), 2 | 32, omit), w);
    Text(pressEsc, "press esc text", Px(5, 5), Px(190, 20), {}, "Press Esc to skip");
    // Above the quit popup, which opens in the middle of the screen while the job is paused.
    guiGlyph& paused = Into(Panel(w, "paused", Rel(0.5f, 0.3f), Px(100, 30), 2 | 16, omit), w);
    Text(paused, "paused text", Px(5, 5), Px(90, 20), {}, "Paused");
    return window;
}

std::unique_ptr<guiWindow> QuitPopupLayout()
{
    auto window = std::make_unique<guiWindow>("Quit Popup", Rel(0.3f, 0.4f), Rel(0.4f, 0.2f), 9);
    window->AddChild(Backdrop(qwColor(0.2f, 0.2f, 0.3f, 1.0f)));
    Text(*window, "question", Rel(0.05f, 0.05f), Rel(0.9f, 0.4f), {}, "Leave this job?");
    // The buttons' centres at kQuitYesX, kQuitNoX and kQuitButtonsY of the screen.
    const float w = 0.1f / 0.4f, h = 0.06f / 0.2f;
    const float y = (kQuitButtonsY - 0.4f) / 0.2f - h / 2;
    Button(*window, "yes", Rel((kQuitYesX - 0.3f) / 0.4f - w / 2, y), Rel(w, h), {}, "Yes");
    Button(*window, "no", Rel((kQuitNoX - 0.3f) / 0.4f - w / 2, y), Rel(w, h), {}, "No");
    return window;
}

guiImage* Image(guiGlyph& parent, const char* name, const guiCoord& at, const guiCoord& size, const qwColor& colour,
                std::string_view omit)
{
    auto* image = Add(parent, new guiImage(at, size), name, omit);
    if (image)
        image->SetColor(colour);
    return image;
}

// The result page covers the screen: the money column on the left, the scores with their bars on the
// right, the comments below and Continue at the bottom right. Laid out in the pixels of 800 x 600,
// it scales with the screen.
std::unique_ptr<guiWindow> MissionCompleteLayout(std::string_view omit)
{
    auto window = std::make_unique<guiWindow>("Mission Complete Window", Rel(0, 0), Rel(1, 1), 9);
    guiGlyph& w = *window;
    // Plain images rather than rectangles: a rectangle's fill lies one layer above it and would
    // hide the bars and the icon that hang beside it.
    if (guiImage* background = Image(w, "page background", Rel(0, 0), Rel(1, 1), kResultPageColour, omit))
        background->SetFilename(kResultBackground);
    Text(w, "results caption", OnScreen(30, 14), OnScreen(400, 30), {}, "Job results")->SetFont("fg_d20");
    Image(w, "money panel", OnScreen(30, 50), OnScreen(340, 210), kResultPanelColour, omit);
    Image(w, "score panel", OnScreen(390, 50), OnScreen(380, 210), kResultPanelColour, omit);
    const char* money[] = {"pay", "equipment cost", "damages", "money", "bonus"};
    const char* moneyCaptions[] = {"Pay", "Equipment cost", "Damages", "Money earned", "Bonus"};
    for (int i = 0; i < 5; ++i) {
        Text(w, (std::string(money[i]) + " label").c_str(), OnScreen(40, 60.0f + 40.0f * i), OnScreen(160, 30), {},
             moneyCaptions[i]);
        Text(w, money[i], OnScreen(210, 60.0f + 40.0f * i), OnScreen(150, 30), omit);
    }
    const char* scores[] = {"speed", "accuracy", "safety", "total"};
    const char* scoreCaptions[] = {"Speed", "Accuracy", "Safety", "Total"};
    for (int i = 0; i < 4; ++i) {
        const std::string score = std::string(scores[i]) + " score";
        const std::string bar = std::string(scores[i]) + " bar";
        // Wide enough for "Accuracy" and "100" at 640 x 480, where a text keeps its pixels.
        Text(w, (std::string(scores[i]) + " label").c_str(), OnScreen(400, 60.0f + 50.0f * i), OnScreen(100, 30), {},
             scoreCaptions[i]);
        Text(w, score.c_str(), OnScreen(500, 60.0f + 50.0f * i), OnScreen(52, 30), omit);
        Image(w, (bar + " frame").c_str(), OnScreen(556, 65.0f + 50.0f * i), OnScreen(kResultBarWidth, 20),
              kResultFrameColour, omit);
        Image(w, bar.c_str(), OnScreen(556, 65.0f + 50.0f * i), OnScreen(kResultBarWidth, 20), kResultBarColour, omit);
    }
    Image(w, "icon", OnScreen(620, 300), OnScreen(128, 128), qwColor(1.0f, 1.0f, 1.0f, 1.0f), omit);
    Image(w, "comments panel", OnScreen(30, 290), OnScreen(560, 220), kResultPanelColour, omit);
    Add(w, new guiDisplayBox(OnScreen(40, 300), OnScreen(540, 200)), "comments", omit);
    Button(w, "continue button", Rel(kContinueX - 0.075f, kContinueY - 0.04f), Rel(0.15f, 0.08f), omit, "Continue",
           qwColor(0.45f, 0.75f, 0.45f, 1.0f));
    return window;
}

// The help window: title, the two page buttons and the content group the pages go into.
std::unique_ptr<guiWindow> HelpLayout(std::string_view omit)
{
    auto window = std::make_unique<guiWindow>("Help Window", Rel(0.1f, 0.1f), Rel(0.8f, 0.8f), 9);
    guiGlyph& w = *window;
    w.AddChild(Backdrop(qwColor(0.1f, 0.15f, 0.25f, 0.95f)));
    if (guiTextBox* title = Text(w, "title", Rel(0.05f, 0.02f), Rel(0.5f, 0.08f), omit, "Help"))
        title->SetFont("fg_d20");
    Button(w, "controls button", Rel(0.6f, 0.02f), Rel(0.15f, 0.08f), omit, "Controls");
    Button(w, "mission button", Rel(0.8f, 0.02f), Rel(0.15f, 0.08f), omit, "Mission");
    Add(w, new guiGroup(Rel(0.02f, 0.12f), Rel(0.96f, 0.86f)), "content group", omit);
    Text(w, "keys caption", Rel(0.05f, 0.925f), Rel(0.9f, 0.06f), {}, "F1 turns the page, Esc goes back to the job.");
    return window;
}

// A place or size inside the help's content group, in its pixels at 800 x 600.
guiCoord InHelp(float x, float y)
{
    return Scaled(x, y, kHelpContentWidth, kHelpContentHeight);
}

// The page's choice field with its caption on its left.
void HelpDropDown(guiGroup& page, const char* name, const char* caption, std::string_view omit)
{
    Text(page, (std::string(name) + " caption").c_str(), InHelp(8, 8), InHelp(90, 24), {}, caption);
    if (auto* drop = Add(page, new guiDropDown(InHelp(100, 9), InHelp(kHelpDropWidth, kDropHeight)), name, omit))
        LayOutDropDown(*drop, kHelpDropWidth, kDropHeight, kDropPopupHeight);
}

std::unique_ptr<guiGroup> HelpControlsLayout(std::string_view omit)
{
    auto page = std::make_unique<guiGroup>(Rel(0, 0), Rel(1, 1));
    HelpDropDown(*page, "control category dropdown", "Show", omit);
    // Column 0 the control's name, column 1 its key.
    if (auto* list =
            Add(*page, new guiListBox(InHelp(8, 40), InHelp(kHelpContentWidth - 16, 330)), "controls list", omit)) {
        list->SetDefaultRowHeight(kListRowHeight);
        list->AddColumn();
        const float width = kHelpContentWidth - 16;
        list->SetColumnWidth(0, static_cast<std::int32_t>(0.65f * width));
        list->SetColumnWidth(1, static_cast<std::int32_t>(0.35f * width));
    }
    return page;
}

std::unique_ptr<guiGroup> HelpMissionLayout(std::string_view omit)
{
    auto page = std::make_unique<guiGroup>(Rel(0, 0), Rel(1, 1));
    HelpDropDown(*page, "mission category dropdown", "Show", omit);
    Add(*page, new guiDisplayBox(InHelp(8, 40), InHelp(kHelpContentWidth - 16, 330)), "mission description", omit);
    if (auto* list =
            Add(*page, new guiListBox(InHelp(8, 40), InHelp(kHelpContentWidth - 16, 330)), "objectives list", omit)) {
        list->SetDefaultRowHeight(kListRowHeight);
        list->SetColumnWidth(0, static_cast<std::int32_t>(kHelpContentWidth - 16));
    }
    return page;
}

} // namespace

bool WriteHudLayouts(const std::string& uiFolder, std::string_view omit)
{
    const std::filesystem::path folder(uiFolder);
    bool ok = SaveLayoutFile(*GameWindowLayout(omit), folder / "Hud" / "gamewindow.qwb");
    ok = SaveLayoutFile(*QuitPopupLayout(), folder / "Hud" / "quit_popup.qwb") && ok;
    ok = SaveLayoutFile(*MissionCompleteLayout(omit), folder / "career" / "mission_complete.qwb") && ok;
    ok = SaveLayoutFile(*HelpLayout(omit), folder / "Hud" / "help.qwb") && ok;
    ok = SaveLayoutFile(*HelpControlsLayout(omit), folder / "Hud" / "help_controls.qwb", kHelpContentWidth,
                        kHelpContentHeight) &&
         ok;
    ok = SaveLayoutFile(*HelpMissionLayout(omit), folder / "Hud" / "help_mission.qwb", kHelpContentWidth,
                        kHelpContentHeight) &&
         ok;
    return ok;
}

} // namespace content
