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

guiCoord Px(float x, float y)
{
    return guiCoord(x, y);
}

guiRectangle* Fill(const qwColor& colour)
{
    auto* fill = new guiRectangle(Rel(0, 0), Rel(1, 1));
    fill->SetFillColor(colour);
    return fill;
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

guiButton* Button(guiGlyph& parent, const char* name, const guiCoord& at, const guiCoord& size, std::string_view omit,
                  const qwColor& colour = qwColor(0.75f, 0.75f, 0.75f, 1.0f))
{
    auto* button = Add(parent, new guiButton(at, size), name, omit);
    if (button)
        button->AddChild(Fill(colour));
    return button;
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
        group->AddChild(Fill(kHudPanelColour));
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
    Button(vehicles, "vehicle up", Px(197, 5), Px(20, 30), omit);
    Button(vehicles, "vehicle down", Px(7, 5), Px(20, 30), omit);
    Text(vehicles, "tool text", Px(32, 45), Px(160, 30), omit);
    Button(vehicles, "tool down", Px(7, 45), Px(20, 30), omit);
    Button(vehicles, "tool up", Px(197, 45), Px(20, 30), omit);

    // Near the bottom edge at every screen size; the display leaves it where the layout puts it.
    guiGlyph& radio = Into(Panel(w, "music radio group", guiCoord(0.3f, 1, 0.985f, 1), Px(300, 50), 1 | 32, omit), w);
    guiGlyph& stations = Into(Add(radio, new guiOptionGroup(Px(60, 5), Px(150, 20)), "music stations", omit), radio);
    for (int i = 0; i < 5; ++i) {
        auto* station = new guiCheckBox(Px(30.0f * i, 0), Px(25, 20));
        station->SetName("station " + std::to_string(i + 1));
        station->AddChild(Fill(qwColor(0.9f, 0.9f, 0.5f, 1.0f)));
        stations.AddChild(station);
    }
    if (auto* onOff = Add(radio, new guiCheckBox(Px(5, 5), Px(40, 40)), "music on/off", omit))
        onOff->AddChild(Fill(qwColor(0.3f, 0.8f, 0.3f, 1.0f)));
    Button(radio, "music down", Px(215, 5), Px(20, 20), omit);
    Button(radio, "music up", Px(240, 5), Px(20, 20), omit);
    Text(radio, "frequency", Px(60, 27), Px(150, 20), omit, "98.1");

    // Anchored top-right, 4 pixels past the right edge and 16 above the top.
    guiGlyph& cameras = Into(Panel(w, "camera group", Px(804, -16), Px(240, 76), 4 | 8, omit), w);
    Text(cameras, "camera text", Px(5, 51), Px(226, 20), omit, "Orbit");
    const char* cameraButtons[] = {"orbit button", "static button", "watch button", "interior button", "free button"};
    for (int i = 0; i < 5; ++i)
        Button(cameras, cameraButtons[i], Px(5.0f + 46.0f * i, 21), Px(40, 25), omit);

    guiGlyph& message = Into(Panel(w, "get started group", Rel(0.5f, 0.45f), Px(300, 60), 2 | 16, omit), w);
    Text(message, "get started text", Px(10, 15), Px(280, 30), omit);

    // The clocks and the radio-in button hang from their right and bottom edges.
    guiGlyph& time = Into(Panel(w, "time group", Px(799, 527), Px(160, 40), 4 | 32, omit), w);
    Text(time, "time", Px(10, 8), Px(140, 24), omit, "00:00:00");
    guiGlyph& remaining = Into(Panel(w, "time remaining group", Px(799, 454), Px(160, 40), 4 | 32, omit), w);
    Text(remaining, "time remaining", Px(10, 8), Px(140, 24), omit, "00:00:00");

    guiGlyph& radioGroup = Into(Panel(w, "radio group", Px(800, 600), Px(90, 60), 4 | 32, omit), w);
    if (guiButton* radioIn =
            Button(radioGroup, "radio button", Px(5, 5), Px(80, 50), omit, qwColor(0.8f, 0.2f, 0.2f, 1.0f)))
        AddLabel(*radioIn, "Radio");

    guiGlyph& tips = Into(Panel(w, "tips group", Rel(0.5f, 0.1f), Px(400, 60), 2 | 8, omit), w);
    Text(tips, "tips", Px(10, 10), Px(380, 40), omit);

    // The depth gauge moves its label in screen pixels, so the label sits in the window itself.
    Text(w, "depth", Px(10, 10), Px(80, 20), omit);
    guiGlyph& pressEsc = Into(Panel(w, "press esc", Rel(0.5f, 0.88f), Px(200, 30), 2 | 32, omit), w);
    Text(pressEsc, "press esc text", Px(5, 5), Px(190, 20), {}, "Press Esc to skip");
    guiGlyph& paused = Into(Panel(w, "paused", Rel(0.5f, 0.4f), Px(100, 30), 2 | 16, omit), w);
    Text(paused, "paused text", Px(5, 5), Px(90, 20), {}, "Paused");
    return window;
}

std::unique_ptr<guiWindow> QuitPopupLayout()
{
    auto window = std::make_unique<guiWindow>("Quit Popup", Rel(0.3f, 0.4f), Rel(0.4f, 0.2f), 9);
    window->AddChild(Fill(qwColor(0.2f, 0.2f, 0.3f, 1.0f)));
    Text(*window, "question", Rel(0.05f, 0.05f), Rel(0.9f, 0.4f), {}, "Leave this job?");
    // The buttons' centres at kQuitYesX, kQuitNoX and kQuitButtonsY of the screen.
    const float w = 0.1f / 0.4f, h = 0.06f / 0.2f;
    const float y = (kQuitButtonsY - 0.4f) / 0.2f - h / 2;
    AddLabel(*Button(*window, "yes", Rel((kQuitYesX - 0.3f) / 0.4f - w / 2, y), Rel(w, h), {}), "Yes");
    AddLabel(*Button(*window, "no", Rel((kQuitNoX - 0.3f) / 0.4f - w / 2, y), Rel(w, h), {}), "No");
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
    Image(w, "money panel", OnScreen(30, 50), OnScreen(340, 210), kResultPanelColour, omit);
    Image(w, "score panel", OnScreen(410, 50), OnScreen(300, 210), kResultPanelColour, omit);
    const char* money[] = {"pay", "equipment cost", "damages", "money", "bonus"};
    for (int i = 0; i < 5; ++i) {
        Text(w, (std::string(money[i]) + " label").c_str(), OnScreen(40, 60.0f + 40.0f * i), OnScreen(160, 30), {},
             money[i]);
        Text(w, money[i], OnScreen(210, 60.0f + 40.0f * i), OnScreen(150, 30), omit);
    }
    const char* scores[] = {"speed", "accuracy", "safety", "total"};
    for (int i = 0; i < 4; ++i) {
        const std::string score = std::string(scores[i]) + " score";
        const std::string bar = std::string(scores[i]) + " bar";
        Text(w, score.c_str(), OnScreen(420, 60.0f + 50.0f * i), OnScreen(60, 30), omit);
        Image(w, (bar + " frame").c_str(), OnScreen(490, 65.0f + 50.0f * i), OnScreen(kResultBarWidth, 20),
              kResultFrameColour, omit);
        Image(w, bar.c_str(), OnScreen(490, 65.0f + 50.0f * i), OnScreen(kResultBarWidth, 20), kResultBarColour, omit);
    }
    Image(w, "icon", OnScreen(620, 300), OnScreen(128, 128), qwColor(1.0f, 1.0f, 1.0f, 1.0f), omit);
    Add(w, new guiDisplayBox(OnScreen(40, 300), OnScreen(540, 200)), "comments", omit);
    if (guiButton* next = Button(w, "continue button", Rel(kContinueX - 0.075f, kContinueY - 0.04f), Rel(0.15f, 0.08f),
                                 omit, qwColor(0.3f, 0.6f, 0.3f, 1.0f)))
        AddLabel(*next, "Continue");
    return window;
}

// The help window: title, the two page buttons and the content group the pages go into.
std::unique_ptr<guiWindow> HelpLayout(std::string_view omit)
{
    auto window = std::make_unique<guiWindow>("Help Window", Rel(0.1f, 0.1f), Rel(0.8f, 0.8f), 9);
    guiGlyph& w = *window;
    w.AddChild(Fill(qwColor(0.1f, 0.15f, 0.25f, 0.95f)));
    Text(w, "title", Rel(0.05f, 0.02f), Rel(0.5f, 0.08f), omit, "Help");
    Button(w, "controls button", Rel(0.6f, 0.02f), Rel(0.15f, 0.08f), omit);
    Button(w, "mission button", Rel(0.8f, 0.02f), Rel(0.15f, 0.08f), omit);
    Add(w, new guiGroup(Rel(0.02f, 0.12f), Rel(0.96f, 0.86f)), "content group", omit);
    return window;
}

std::unique_ptr<guiGroup> HelpControlsLayout(std::string_view omit)
{
    auto page = std::make_unique<guiGroup>(Rel(0, 0), Rel(1, 1));
    Add(*page, new guiDropDown(Rel(0.02f, 0.02f), Rel(0.5f, 0.1f)), "control category dropdown", omit);
    // Column 0 the control's name, column 1 its key.
    if (auto* list = Add(*page, new guiListBox(Rel(0.02f, 0.15f), Rel(0.96f, 0.83f)), "controls list", omit))
        list->AddColumn();
    return page;
}

std::unique_ptr<guiGroup> HelpMissionLayout(std::string_view omit)
{
    auto page = std::make_unique<guiGroup>(Rel(0, 0), Rel(1, 1));
    Add(*page, new guiDropDown(Rel(0.02f, 0.02f), Rel(0.5f, 0.1f)), "mission category dropdown", omit);
    Add(*page, new guiDisplayBox(Rel(0.02f, 0.15f), Rel(0.96f, 0.83f)), "mission description", omit);
    Add(*page, new guiListBox(Rel(0.02f, 0.15f), Rel(0.96f, 0.83f)), "objectives list", omit);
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
    ok = SaveLayoutFile(*HelpControlsLayout(omit), folder / "Hud" / "help_controls.qwb") && ok;
    ok = SaveLayoutFile(*HelpMissionLayout(omit), folder / "Hud" / "help_mission.qwb") && ok;
    return ok;
}

} // namespace content
