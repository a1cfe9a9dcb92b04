#include "tools/content/ContentCareer.h"
#include "tools/content/LayoutFiles.h"

#include "gui/drawing/guiRectangle.h"
#include "gui/layout/guiLayout.h"
#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace content {
namespace {

const qwColor kPageColour(0.25f, 0.25f, 0.3f, 1.0f);
const qwColor kButtonColour(0.75f, 0.75f, 0.75f, 1.0f);
const qwColor kPopupColour(0.2f, 0.2f, 0.45f, 1.0f);

guiButton* Button(const char* name, const guiCoord& position, const guiCoord& size)
{
    auto* button = new guiButton(position, size);
    button->SetName(name);
    FaceButton(*button, kButtonColour);
    AddLabel(*button, CaptionFor(name));
    return button;
}

guiTextBox* Text(const char* name, const guiCoord& position, const guiCoord& size, bool editable)
{
    auto* box = new guiTextBox(position, size);
    box->SetName(name);
    box->SetEditable(editable);
    return box;
}

// A page of the main menu: in the page area (601 x 410 pixels at 800 x 600), on a plain fill. What
// it holds is placed in the page's pixels at 800 x 600 and scales with it.
// The player page's lists start this far down the page, below their captions.
constexpr float kListsTop = 44.0f;

std::unique_ptr<guiWindow> CareerPage(const char* name)
{
    auto window = std::make_unique<guiWindow>(name, Rel(0.2568f, 0.302f), Rel(0.752f, 0.6836f), 9);
    window->AddChild(Backdrop(kPageColour));
    return window;
}

// A frame that shows the visible rows of a list taller than it; the list scrolls by moving inside.
// The rows keep their pixel height at every mode, so the frame's height is pixels too; its place
// and width scale with the page.
guiGroup* ListFrame(float x, float width, guiGrid* list)
{
    constexpr float kListHeight = 40.0f * kCareerRowHeight;
    const guiCoord at = OnPage(x, kListsTop);
    auto* frame = new guiGroup(at, guiCoord(OnPage(width, 0).x, 1, kCareerVisibleRows * kCareerRowHeight, 0));
    // A darker field shows where the list is, empty or not.
    frame->AddChild(Backdrop(qwColor(0.16f, 0.16f, 0.2f, 1.0f)));
    list->SetPosition(guiCoord(0, 0));
    list->SetSize(guiCoord(1.0f, 1, kListHeight, 0));
    list->SetDefaultRowHeight(kCareerRowHeight);
    frame->AddChild(list);
    return frame;
}

std::unique_ptr<guiWindow> ChoosePlayer()
{
    auto window = CareerPage("Choose Player Window");
    Caption(*window, "Player", OnPage(20, kListsTop - 26), OnPage(300, 22));
    Caption(*window, "Difficulty", OnPage(330, kListsTop - 26), OnPage(120, 22));
    auto* list = new guiListBox(guiCoord(0, 0), guiCoord(300, 125));
    list->SetName("player list");
    list->Clear(true);
    window->AddChild(ListFrame(20.0f, 300.0f, list));
    auto* grid = new guiGrid(guiCoord(0, 0), guiCoord(120, 125));
    grid->SetName("difficulty grid");
    window->AddChild(ListFrame(330.0f, 120.0f, grid));

    guiImageParams thumb;
    thumb._Size = guiCoord(20, 16);
    thumb._ForeColor = kButtonColour;
    auto* slider = new guiSlider(thumb, false);
    slider->SetName("slider");
    slider->SetPosition(OnPage(460, kListsTop));
    slider->SetSize(guiCoord(20, kCareerVisibleRows * kCareerRowHeight));
    slider->SetRange(guiCoord(0, 8), guiCoord(0, kCareerVisibleRows * kCareerRowHeight - 8));
    slider->SetVisible(false);
    window->AddChild(slider);

    window->AddChild(Button("new player button", OnPage(20, 190), OnPage(140, 30)));
    window->AddChild(Button("delete player button", OnPage(180, 190), OnPage(140, 30)));
    // Two lines where the screen is too narrow for one.
    guiTextBox* start = Caption(*window, "A new player starts on Medium: $ 1000 to lease machines with.",
                                OnPage(20, 240), OnPage(561, 48), 1 | 8);
    start->SetMultiLine(true);
    window->AddChild(Button("continue button", OnPage(440, 360), OnPage(140, 30)));
    return window;
}

// Centred on the point it is placed at; 300 x 140 pixels at 800 x 600.
std::unique_ptr<guiWindow> PlayerPopup()
{
    auto window = std::make_unique<guiWindow>("Player Popup", OnScreen(400, 300), OnScreen(300, 140), 2 | 16);
    auto in = [](float x, float y) { return Scaled(x, y, 300, 140); };
    window->AddChild(Backdrop(kPopupColour));
    window->AddChild(Text("caption", in(10, 10), in(280, 24), false));
    // The field a name is typed into shows as a light box with dark letters, as the drop-downs'.
    auto* field = new guiImage(in(10, 44), in(280, 24));
    field->SetName("player name field");
    field->SetColor(qwColor(0.92f, 0.92f, 0.88f, 1.0f));
    window->AddChild(field);
    guiTextBox* name = Text("player name", in(10, 44), in(280, 24), true);
    name->SetColor(qwColor(0.08f, 0.08f, 0.12f, 1.0f));
    // A name fits the box and the player list's row.
    name->SetMaxCharacters(kPlayerNameLimit);
    window->AddChild(name);
    // Under the name: why a typed letter did not appear.
    window->AddChild(Text("name message", in(10, 70), in(280, 22), false));
    window->AddChild(Button("ok button", in(40, 102), in(100, 28)));
    window->AddChild(Button("cancel button", in(160, 102), in(100, 28)));
    return window;
}

// Fills the player page's 110 x 24 cell.
std::unique_ptr<guiGroup> DifficultyDrop()
{
    auto root = std::make_unique<guiGroup>(Rel(0, 0), Rel(1, 1));
    auto* drop = new guiDropDown(Rel(0, 0), Rel(1, 1));
    drop->SetName("difficulty");
    LayOutDropDown(*drop, 110, 24, 3 * 18 + 6);
    root->AddChild(drop);
    return root;
}

guiImage* Bar(const char* name, const guiCoord& size, const qwColor& colour)
{
    auto* bar = new guiImage(guiCoord(0, 0), size);
    bar->SetName(name);
    bar->SetColor(colour);
    return bar;
}

std::unique_ptr<guiWindow> CareerStatus()
{
    auto window = CareerPage("Career Status Window");
    // The captions end where they did at 800 x 600, with room to their left for 640 x 480, where a
    // text keeps its pixels and the page shrinks.
    Caption(*window, "Player", OnPage(4, 10), OnPage(80, 24), 4 | 16);
    // The name has the room of the longest name a player can type, at 640 x 480 too; the money is
    // a few digits.
    window->AddChild(Text("user name", OnPage(90, 10), OnPage(288, 24), false));
    Caption(*window, "Money", OnPage(378, 10), OnPage(80, 24), 4 | 16);
    window->AddChild(Text("money", OnPage(462, 10), OnPage(119, 24), false));
    Caption(*window, "Jobs: the ones open to you are lit; those passed turn red.", OnPage(20, 42), OnPage(561, 22));
    auto* jobs = new guiOptionGroup(OnPage(20, 68), OnPage(560, 40));
    jobs->SetName("jobs optiongroup");
    for (int n = 1; n <= kCareerJobs; ++n) {
        auto* box = new guiCheckBox(Scaled(static_cast<float>(n - 1) * 56.0f, 0, 560, 40), Scaled(50, 40, 560, 40));
        box->SetName("job " + std::to_string(n));
        // The number stands on a dark plate of its own: the box's tints run from dark grey to
        // white and red, and no one colour of number reads on all of them. The tint shows round it.
        auto* plate = new guiImage(Rel(0.22f, 0.2f), Rel(0.56f, 0.6f));
        plate->SetName("number plate");
        plate->SetColor(qwColor(0.08f, 0.08f, 0.1f, 1.0f));
        box->AddChild(plate);
        AddLabel(*box, std::to_string(n), qwColor(0.95f, 0.95f, 0.95f, 1.0f));
        jobs->AddChild(box);
    }
    window->AddChild(jobs);
    Caption(*window, "Your average scores", OnPage(20, 124), OnPage(400, 22));
    // Each bar fills its frame's width by the average, relative to the frame.
    const char* const bars[] = {"speed bar", "safety bar", "accuracy bar", "total bar"};
    const char* const names[] = {"Speed", "Safety", "Accuracy", "Total"};
    for (int i = 0; i < 4; ++i) {
        const float y = 152.0f + 36.0f * static_cast<float>(i);
        Caption(*window, names[i], OnPage(4, y), OnPage(108, 24), 4 | 16);
        auto* frame = new guiGroup(OnPage(120.0f, y), OnPage(kCareerBarWidth, 24));
        frame->AddChild(Backdrop(qwColor(0.12f, 0.12f, 0.15f, 1.0f)));
        frame->AddChild(Bar(bars[i], Rel(0, 1), qwColor(0.8f, 0.6f, 0.1f, 1.0f)));
        window->AddChild(frame);
    }
    window->AddChild(Button("back button", OnPage(20, 360), OnPage(140, 30)));
    window->AddChild(Button("continue button", OnPage(440, 360), OnPage(140, 30)));
    return window;
}

std::unique_ptr<guiWindow> Contract()
{
    auto window = CareerPage("Contract Window");
    window->AddChild(Text("title", OnPage(20, 8), OnPage(310, 26), false));
    // The job's description wraps over several lines; every shipped one fits, at 640 x 480 too,
    // in the narrow face beside a smaller preview.
    guiTextBox* description = Text("description", OnPage(20, 36), OnPage(370, 114), false);
    description->SetFont("fg_mcn14");
    description->SetMultiLine(true);
    description->SetScrollable(false);
    description->SetAlignment(1 | 8);
    window->AddChild(description);
    auto* preview = new guiImage(OnPage(400, 10), OnPage(180, 90));
    preview->SetName("preview");
    window->AddChild(preview);

    Caption(*window, "Lease cost", OnPage(0, 152), OnPage(108, 24), 4 | 16);
    window->AddChild(Text("lease cost", OnPage(110, 152), OnPage(120, 24), false));
    Caption(*window, "Pay", OnPage(340, 152), OnPage(54, 24), 4 | 16);
    window->AddChild(Text("mission pay", OnPage(400, 152), OnPage(150, 24), false));
    window->AddChild(Text("reputation bonus", OnPage(20, 178), OnPage(310, 24), false));
    window->AddChild(Text("bonus pay", OnPage(340, 178), OnPage(240, 24), false));

    const char* const groups[] = {"speed group", "safety group", "accuracy group"};
    const char* const values[] = {"speed value", "safety value", "accuracy value"};
    const char* const names[] = {"Speed", "Safety", "Accuracy"};
    for (int i = 0; i < 3; ++i) {
        const float y = 212.0f + 32.0f * static_cast<float>(i);
        Caption(*window, names[i], OnPage(4, y), OnPage(100, 24), 4 | 16);
        // The page sizes the bars in the group's pixels.
        auto* group = new guiGroup(OnPage(110, y), OnPage(kContractGroupWidth, 24));
        group->SetName(groups[i]);
        group->AddChild(Bar("fail bar", Rel(0, 1), qwColor(0.7f, 0.1f, 0.1f, 1.0f)));
        group->AddChild(Bar("default bar", Rel(0, 1), qwColor(0.6f, 0.6f, 0.6f, 1.0f)));
        group->AddChild(Bar("bonus bar", Rel(0, 1), qwColor(0.1f, 0.7f, 0.1f, 1.0f)));
        window->AddChild(group);
        window->AddChild(Text(values[i], OnPage(370, y), OnPage(80, 24), false));
    }
    // The thumb and its track scale with the slider.
    // The contract hides the caption with its slider where a job pays no bonus.
    Caption(*window, "Bonus", OnPage(4, 308), OnPage(100, 24), 4 | 16)->SetName("bonus caption");
    auto inSlider = [](float x, float y) { return Scaled(x, y, kContractGroupWidth, 20); };
    guiImageParams thumb;
    thumb._Size = inSlider(16, 20);
    thumb._ForeColor = kButtonColour;
    auto* slider = new guiSlider(thumb, true);
    slider->SetName("bonus slider");
    slider->SetPosition(OnPage(110, 310));
    slider->SetSize(OnPage(kContractGroupWidth, 20));
    slider->SetRange(inSlider(8, 0), inSlider(kContractGroupWidth - 8, 0));
    AddTrack(*slider, 8, kContractGroupWidth - 8, kContractGroupWidth, 20);
    window->AddChild(slider);
    Caption(*window, "Red fails the job, grey pays, green earns the bonus.", OnPage(20, 334), OnPage(561, 22));
    window->AddChild(Button("back button", OnPage(20, 360), OnPage(140, 30)));
    window->AddChild(Button("begin button", OnPage(440, 360), OnPage(140, 30)));
    return window;
}

} // namespace

bool WriteCareerLayouts(const std::string& uiFolder)
{
    const std::filesystem::path ui(uiFolder);
    bool ok = SaveLayoutFile(*ChoosePlayer(), ui / "career/choose_player.qwb");
    ok = SaveLayoutFile(*PlayerPopup(), ui / "career/player_popup.qwb") && ok;
    ok = SaveLayoutFile(*DifficultyDrop(), ui / "career/difficulty_drop.qwb", 110, 24) && ok;
    ok = SaveLayoutFile(*CareerStatus(), ui / "career/career_status.qwb") && ok;
    ok = SaveLayoutFile(*Contract(), ui / "career/contract.qwb") && ok;
    return ok;
}

} // namespace content
