// The screens' layout files in the generated game folder: each loads under the spelling the game
// asks for, holds the widgets the screens look up with their kinds, survives the layout tool's trip
// to binary and back unchanged, and keeps the placement rules the screens rely on.

#include "tests/game/content/GameFolder.h"

#include "gui/core/guiKinds.h"
#include "gui/layout/guiLayout.h"
#include "gui/richtext/guiCompositor.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace contenttest {
namespace {

namespace fs = std::filesystem;
namespace kinds = gui::kinds;

// A widget a screen looks up: its name (a path "owner>name" when it must sit below a named owner,
// or "=name" when it must be a direct child of the root) and its kind.
struct Wanted
{
    // Checked in two steps: a leading '=' is stripped first, then the rest is split at its first
    // '>' only. So "window checkboxes>career button" means owner "window checkboxes" and name
    // "career button", and "=depth" means "depth" whose parent must be the root itself.
    const char* path;
    // A function returning the kind's type record. The test compares record addresses, so a widget
    // passes only when it has that very record, not one with a like name.
    const qwTypeRecord& (*kind)();
};

// One layout file to check. INSTANTIATE_TEST_SUITE_P turns each case into one run of each TEST_P
// below, named by CaseName.
struct LayoutCase
{
    const char* file; // as the game names it
    // Compared by address with the loaded root's type record, like the children's kinds.
    const qwTypeRecord& (*rootKind)();
    const char* rootName; // null: any name
    // Looked up in order; a missing owner or widget stops the case at that entry through
    // ASSERT_NE, so later entries go unchecked.
    std::vector<Wanted> children;
};

// Builds Wanted entries that share one kind. It defaults to Button but is used for any kind:
// Buttons({"yes", "no"}) gives two Button entries, and Buttons({"speed bar"}, kinds::Image) one
// Image entry.
std::vector<Wanted> Buttons(std::initializer_list<const char*> names, const qwTypeRecord& (*kind)() = kinds::Button)
{
    std::vector<Wanted> out;
    for (const char* name : names)
        out.push_back({name, kind});
    return out;
}

// Concatenates the parts in the order given, keeping duplicates, so a case's children list reads
// in the same order as its Join.
std::vector<Wanted> Join(std::initializer_list<std::vector<Wanted>> parts)
{
    std::vector<Wanted> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The table is a function-local static built on the first call. Both the parameterised suite and
// the count test read this same vector, so adding or removing a screen here also changes the
// expected count of 22 below.
const std::vector<LayoutCase>& Cases()
{
    // Each file is written as the game asks for it, with backslashes, forward slashes, with or
    // without a "UI/" prefix, and Load receives that spelling unchanged.
    static const std::vector<LayoutCase> cases = {
        {"common\\main.qwb", kinds::Window, "Main Window",
         Join({Buttons({"quit button"}),
               {{"window checkboxes", kinds::OptionGroup}, {"garage door", kinds::Group}},
               Buttons({"window checkboxes>training button", "window checkboxes>free play button",
                        "window checkboxes>career button", "window checkboxes>options button",
                        "window checkboxes>credits button"},
                       kinds::CheckBox)})},
        {"UI/common/intro.qwb", kinds::Window, "Intro Window", {}},
        {"common\\options.qwb", kinds::Window, "Options Window",
         Join({Buttons({"ok button", "cancel button"}),
               {{"option category", kinds::OptionGroup}, {"options content group", kinds::Group}},
               Buttons({"option category>video tab", "option category>audio tab", "option category>controls tab"},
                       kinds::CheckBox)})},
        {"common\\video_options.qwb",
         kinds::Group,
         nullptr,
         {{"resolution slider", kinds::Slider},
          {"resolution text", kinds::TextBox},
          {"fullscreen checkbox", kinds::CheckBox},
          {"detail slider", kinds::Slider},
          {"detail text", kinds::TextBox}}},
        {"common\\audio_options.qwb", kinds::Group, nullptr,
         Join({Buttons({"effects volume slider", "music volume slider"}, kinds::Slider),
               Buttons({"sound on checkbox", "music on checkbox", "interface music checkbox"}, kinds::CheckBox)})},
        {"common\\controls_options.qwb",
         kinds::Group,
         nullptr,
         {{"control category dropdown", kinds::DropDown}, {"controls list", kinds::ListBox}}},
        {"common\\select_vehicle.qwb", kinds::Window, "Select Vehicle Window",
         Join({Buttons({"begin button", "back button"}),
               {{"vehicles group", kinds::OptionGroup},
                {"loader options", kinds::OptionGroup},
                {"crane options", kinds::OptionGroup}},
               Buttons({"vehicles group>dump truck", "vehicles group>excavator", "vehicles group>bulldozer",
                        "vehicles group>loader", "vehicles group>crane", "vehicles group>sedan", "loader options>scoop",
                        "loader options>fork", "crane options>hook", "crane options>ball"},
                       kinds::CheckBox)})},
        {"freeplay\\jobsite.qwb", kinds::Window, "Select Jobsite Window",
         Join({{{"jobsite preview", kinds::Image}, {"jobsite name", kinds::TextBox}},
               Buttons({"previous button", "next button", "continue button"})})},
        {"career\\choose_player.qwb", kinds::Window, "Choose Player Window",
         Join({{{"player list", kinds::ListBox}, {"difficulty grid", kinds::Grid}, {"slider", kinds::Slider}},
               Buttons({"new player button", "delete player button", "continue button"})})},
        {"career\\player_popup.qwb", kinds::Window, "Player Popup",
         Join({Buttons({"caption", "player name"}, kinds::TextBox), Buttons({"ok button", "cancel button"})})},
        {"career\\difficulty_drop.qwb", kinds::Group, nullptr, {{"difficulty", kinds::DropDown}}},
        {"career\\career_status.qwb", kinds::Window, "Career Status Window",
         Join({Buttons({"user name", "money"}, kinds::TextBox),
               {{"jobs optiongroup", kinds::OptionGroup}},
               Buttons({"jobs optiongroup>job 1", "jobs optiongroup>job 2", "jobs optiongroup>job 3",
                        "jobs optiongroup>job 4", "jobs optiongroup>job 5", "jobs optiongroup>job 6",
                        "jobs optiongroup>job 7", "jobs optiongroup>job 8", "jobs optiongroup>job 9",
                        "jobs optiongroup>job 10"},
                       kinds::CheckBox),
               Buttons({"speed bar", "safety bar", "accuracy bar", "total bar"}, kinds::Image),
               Buttons({"continue button", "back button"})})},
        {"career\\contract.qwb", kinds::Window, "Contract Window",
         Join({Buttons({"back button", "begin button"}),
               {{"preview", kinds::Image}, {"bonus slider", kinds::Slider}},
               Buttons({"lease cost", "mission pay", "bonus pay", "reputation bonus", "title", "description",
                        "speed value", "safety value", "accuracy value"},
                       kinds::TextBox),
               Buttons({"speed group", "safety group", "accuracy group"}, kinds::Group),
               Buttons({"speed group>fail bar", "speed group>default bar", "speed group>bonus bar",
                        "safety group>fail bar", "safety group>default bar", "safety group>bonus bar",
                        "accuracy group>fail bar", "accuracy group>default bar", "accuracy group>bonus bar"},
                       kinds::Image)})},
        {"common\\credits.qwb",
         kinds::Window,
         "Credits Window",
         {{"credits group", kinds::Group}, {"credits group>panel", kinds::Group}, {"version", kinds::TextBox}}},
        {"DebugWindow.qwb", kinds::Window, nullptr, {{"OutputBox", kinds::DisplayBox}, {"InputBox", kinds::TextBox}}},
        {"Hud\\help.qwb", kinds::Window, "Help Window",
         Join({{{"title", kinds::TextBox}, {"content group", kinds::Group}},
               Buttons({"controls button", "mission button"})})},
        {"Hud\\help_controls.qwb",
         kinds::Group,
         nullptr,
         {{"control category dropdown", kinds::DropDown}, {"controls list", kinds::ListBox}}},
        {"Hud\\help_mission.qwb",
         kinds::Group,
         nullptr,
         {{"mission category dropdown", kinds::DropDown},
          {"mission description", kinds::DisplayBox},
          {"objectives list", kinds::ListBox}}},
        {"Hud/gamewindow.qwb", kinds::Window, "Game Window",
         Join({Buttons({"switch vehicle group", "music radio group", "camera group", "get started group", "time group",
                        "time remaining group", "tips group", "radio group", "press esc", "paused"},
                       kinds::Group),
               Buttons({"vehicle text", "tool text", "frequency", "camera text", "get started text", "time",
                        "time remaining", "tips", "=depth"},
                       kinds::TextBox),
               Buttons({"vehicle up", "vehicle down", "tool up", "tool down", "music up", "music down", "orbit button",
                        "static button", "watch button", "interior button", "free button", "radio button"}),
               {{"music on/off", kinds::CheckBox}, {"music stations", kinds::OptionGroup}},
               Buttons({"music stations>station 1", "music stations>station 2", "music stations>station 3",
                        "music stations>station 4", "music stations>station 5"},
                       kinds::CheckBox)})},
        {"Hud\\quit_popup.qwb", kinds::Window, "Quit Popup",
         Join({{{"question", kinds::TextBox}}, Buttons({"yes", "no"})})},
        {"UI/career/mission_complete.qwb", kinds::Window, "Mission Complete Window",
         Join({Buttons({"continue button"}),
               Buttons({"pay", "equipment cost", "damages", "money", "bonus", "speed score", "accuracy score",
                        "safety score", "total score"},
                       kinds::TextBox),
               Buttons({"speed bar", "accuracy bar", "safety bar", "total bar", "icon"}, kinds::Image),
               {{"comments", kinds::DisplayBox}}})},
        {"common\\messagebox.qwb", kinds::Window, "message box",
         Join({{{"=caption bar", kinds::TextBox}, {"=text box", kinds::DisplayBox}},
               Buttons({"=ok button", "=cancel button", "=yes button", "=no button"})})},
    };
    // Returns a reference to the static table, so every caller sees the same entries.
    return cases;
}

// The second spelling under which the contract page is opened.
constexpr const char* kContractCreated = "career/contract.qwb";

// Parameterised by a whole LayoutCase; GameFolderTest supplies Load, OnDisk, FindNamed, ForEach
// and Folder.
class LayoutFiles : public GameFolderTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// The test name keeps only the letters and digits of the file spelling: "common\\main.qwb" becomes
// "commonmainqwb", and "Hud/gamewindow.qwb" becomes "Hudgamewindowqwb".
std::string CaseName(const ::testing::TestParamInfo<LayoutCase>& info)
{
    std::string name;
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127, which would be
    // negative as plain char.
    for (const char* c = info.param.file; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

TEST_P(LayoutFiles, LoadsUnderTheGamesSpellingWithEveryWidgetOfItsKind)
{
    const LayoutCase& c = GetParam();
    // Loaded carries the root glyph and an ok flag; the root is checked before ok so the loop
    // below never dereferences a null root.
    const Loaded loaded = Load(c.file);
    ASSERT_NE(loaded.root.Get(), nullptr) << c.file;
    EXPECT_TRUE(loaded.ok) << c.file;
    // A mismatch prints the root's actual type name next to the file.
    EXPECT_EQ(&loaded.root->GetTypeRecord(), &c.rootKind()) << c.file << " root " << loaded.root->GetTypeName();
    if (c.rootName) {
        EXPECT_EQ(loaded.root->GetName(), c.rootName) << c.file;
    }
    for (const Wanted& wanted : c.children) {
        std::string path = wanted.path;
        // Lookups start at the root unless the path names an owner.
        const guiGlyph* scope = loaded.root.Get();
        bool direct = false;
        // The '=' is removed before the '>' split, so the direct-child check applies to the widget
        // found.
        if (path.front() == '=') {
            direct = true;
            path.erase(0, 1);
        }
        // The owner is found beneath the root, and the widget is then searched only beneath that
        // owner, so a like-named widget elsewhere cannot satisfy the path.
        if (const std::size_t at = path.find('>'); at != std::string::npos) {
            scope = FindNamed(*scope, path.substr(0, at));
            ASSERT_NE(scope, nullptr) << c.file << ": " << wanted.path;
            path = path.substr(at + 1);
        }
        const guiGlyph* found = FindNamed(*scope, path);
        ASSERT_NE(found, nullptr) << c.file << ": " << wanted.path;
        EXPECT_EQ(&found->GetTypeRecord(), &wanted.kind())
            << c.file << ": " << wanted.path << " is a " << found->GetTypeName();
        // A direct-child entry must have the root itself as its parent, compared by pointer; being
        // found somewhere beneath the root is not enough.
        if (direct) {
            EXPECT_EQ(found->GetParent(), loaded.root.Get()) << c.file << ": " << wanted.path;
        }
    }
    // Every display box keeps its compositor and its layout strategy through the file.
    ForEach(*loaded.root, [&](const guiGlyph& glyph) {
        // Only glyphs whose record is exactly the DisplayBox record are checked, and that check is
        // what makes the static_cast below valid.
        if (&glyph.GetTypeRecord() != &kinds::DisplayBox())
            return;
        const auto& box = static_cast<const guiDisplayBox&>(glyph);
        // An ASSERT inside the lambda returns from the lambda only, so ForEach goes on to the next
        // display box after a missing compositor.
        ASSERT_NE(box.GetCompositor(), nullptr) << c.file << ": " << glyph.GetName();
        EXPECT_NE(box.GetCompositor()->GetStrategy(), nullptr) << c.file << ": " << glyph.GetName();
    });
}

TEST_P(LayoutFiles, TheLayoutToolTakesItToBinaryAndBackUnchanged)
{
    // An empty path means the spelling leads to no file on disk, so the tool is not run.
    const fs::path text = OnDisk(GetParam().file);
    ASSERT_FALSE(text.empty()) << GetParam().file;
    // Both tool outputs go into one temporary directory per run, so runs do not read each other's
    // files.
    bftest::TempDir out;
    const std::string binary = (out.Path() / "layout.bin").string(), back = (out.Path() / "layout.txt").string();
    // The tool is located through the BF_QWBTOOL variable; merging its error stream into out puts
    // any message into the failure text.
    const bftest::ToolRun toBinary =
        bftest::RunTool("BF_QWBTOOL", {"to-binary", text.string(), binary}, bftest::ToolErrors::Merge);
    ASSERT_EQ(toBinary.status, 0) << toBinary.out;
    const bftest::ToolRun toText = bftest::RunTool("BF_QWBTOOL", {"to-text", binary, back}, bftest::ToolErrors::Merge);
    ASSERT_EQ(toText.status, 0) << toText.out;
    // The shipped file must be the text form: its first six characters are "T 1.11". The binary
    // must not start with 'T', which shows the first step really changed the format.
    const std::string original = bftest::ReadFileText(text);
    EXPECT_EQ(original.substr(0, 6), "T 1.11");
    EXPECT_NE(bftest::ReadFileText(binary).substr(0, 1), "T");
    // Compared byte for byte, so any change in spacing, order or number formatting made by the
    // trip fails the case.
    EXPECT_EQ(bftest::ReadFileText(back), original) << text;
}

// ValuesIn copies each LayoutCase when the suite registers.
INSTANTIATE_TEST_SUITE_P(Shipped, LayoutFiles, ::testing::ValuesIn(Cases()), CaseName);

TEST_F(GameFolderTest, TheTwentyTwoScreensAndTheContractsSecondSpellingAreOneFileEach)
{
    // The number of entries in Cases(), updated by hand when a screen is added.
    EXPECT_EQ(Cases().size(), 22u);
    const Loaded created = Load(kContractCreated);
    ASSERT_NE(created.root.Get(), nullptr);
    EXPECT_EQ(created.root->GetName(), "Contract Window");
    // Both spellings must resolve to the same path on disk, not to two copies of the contract
    // page.
    EXPECT_EQ(OnDisk(kContractCreated), OnDisk("career\\contract.qwb"));
    // Stored once: no second spelling of a layout sits beside the first.
    std::vector<std::string> seen;
    // Every .qwb under UI is compared by its whole path lowercased. For example,
    // "UI/Common/Main.qwb" beside "UI/common/main.qwb" fails on the second one met. The count is
    // taken before the push, so a first occurrence always passes.
    for (const auto& entry : fs::recursive_directory_iterator(Folder() / "UI"))
        if (entry.path().extension() == ".qwb") {
            std::string lower = entry.path().string();
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(std::count(seen.begin(), seen.end(), lower), 0) << entry.path();
            seen.push_back(lower);
        }
}

// The rules the screens' code relies on beyond names and kinds.
TEST_F(GameFolderTest, TheScreensKeepThePlacementsTheirCodeReliesOn)
{
    const Loaded main = Load("common\\main.qwb");
    ASSERT_NE(main.root.Get(), nullptr);
    // The static_cast assumes the found glyph is a Group, as the main case's table entry checks.
    const auto* door = static_cast<const guiGroup*>(FindNamed(*main.root, "garage door"));
    ASSERT_NE(door, nullptr);
    // The door slides at x 0.2568 and covers the page area when down.
    EXPECT_EQ(door->GetAnchorPos(), guiCoord(0.2568f, -0.4f, 1));
    EXPECT_EQ(door->GetSize(), guiCoord(0.752f, 0.6836f, 1));

    const Loaded players = Load("career\\choose_player.qwb");
    ASSERT_NE(players.root.Get(), nullptr);
    for (const char* name : {"player list", "difficulty grid"}) {
        const auto* list = static_cast<const guiGrid*>(FindNamed(*players.root, name));
        ASSERT_NE(list, nullptr) << name;
        // Both grids are single-column lists with rows 25 pixels high.
        EXPECT_EQ(list->GetColumnCount(), 1u) << name;
        EXPECT_EQ(list->GetRowHeight(), 25) << name;
        // The clipping parent shows five rows exactly.
        ASSERT_NE(list->GetParent(), players.root.Get()) << name;
        // The parent's height in pixels must be exactly 5 × 25 = 125, so five whole rows fit and
        // no partial sixth row shows.
        EXPECT_EQ(list->GetParent()->ToPixels(list->GetParent()->GetSize()).y, 5 * 25) << name;
    }
    for (const char* file : {"common\\controls_options.qwb", "Hud\\help_controls.qwb"}) {
        const Loaded page = Load(file);
        ASSERT_NE(page.root.Get(), nullptr) << file;
        const auto* list = static_cast<const guiGrid*>(FindNamed(*page.root, "controls list"));
        ASSERT_NE(list, nullptr) << file;
        // Both pages show the controls list as two columns, whichever file it comes from.
        EXPECT_EQ(list->GetColumnCount(), 2u) << file;
    }

    const Loaded popup = Load("career\\player_popup.qwb");
    ASSERT_NE(popup.root.Get(), nullptr);
    EXPECT_EQ(static_cast<const guiWindow&>(*popup.root).GetAlignment(), 18);
    const auto* name = static_cast<const guiTextBox*>(FindNamed(*popup.root, "player name"));
    ASSERT_NE(name, nullptr);
    // The player-name field must accept typing, with a limit; any positive limit passes.
    EXPECT_TRUE(name->IsEditable());
    EXPECT_GT(name->GetMaxCharacters(), 0u);
    const Loaded console = Load("DebugWindow.qwb");
    ASSERT_NE(console.root.Get(), nullptr);
    const auto* input = static_cast<const guiTextBox*>(FindNamed(*console.root, "InputBox"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->IsEditable());

    const Loaded credits = Load("common\\credits.qwb");
    ASSERT_NE(credits.root.Get(), nullptr);
    const guiGlyph* frame = FindNamed(*credits.root, "credits group");
    const guiGlyph* panel = FindNamed(*credits.root, "panel");
    ASSERT_TRUE(frame && panel);
    // The panel is taller in pixels than the group it sits in.
    EXPECT_GT(panel->ToPixels(panel->GetSize()).y, frame->ToPixels(frame->GetSize()).y);

    const Loaded contract = Load("career\\contract.qwb");
    ASSERT_NE(contract.root.Get(), nullptr);
    const guiGlyph* speed = FindNamed(*contract.root, "speed group");
    ASSERT_NE(speed, nullptr);
    for (const char* group : {"safety group", "accuracy group"}) {
        const guiGlyph* other = FindNamed(*contract.root, group);
        ASSERT_NE(other, nullptr) << group;
        // The three groups are compared as guiCoord values, so their unit parts must match as well
        // as their numbers.
        EXPECT_EQ(other->GetSize(), speed->GetSize()) << group;
    }
    const Loaded status = Load("career\\career_status.qwb");
    ASSERT_NE(status.root.Get(), nullptr);
    // Each bar's parent is its frame, whose width is the full bar.
    for (const char* bar : {"speed bar", "safety bar", "accuracy bar", "total bar"}) {
        const guiGlyph* glyph = FindNamed(*status.root, bar);
        ASSERT_NE(glyph, nullptr) << bar;
        // Each bar must not hang from the root, and its parent must be exactly a Group.
        EXPECT_NE(glyph->GetParent(), status.root.Get()) << bar;
        EXPECT_EQ(&glyph->GetParent()->GetTypeRecord(), &kinds::Group()) << bar;
    }
}

// The display moves the anchors of five panels to the screen's edges when it opens; at every screen
// size the panels' widgets must then lie on the screen, which only the right alignment gives.
TEST_F(GameFolderTest, TheDisplaysPanelsReachOntoTheScreenFromTheirAnchorsAtEverySize)
{
    const Loaded hud = Load("Hud/gamewindow.qwb");
    ASSERT_NE(hud.root.Get(), nullptr);
    EXPECT_EQ(hud.root->GetSize(), guiCoord(1, 1, 1));
    struct Panel
    {
        const char* name;
        float x, y; // the anchor: screen size times (xw, yh) plus (x, y)
        float xw, yh;
    };
    // Anchor worked for "time remaining group" at 800 x 600: x = 1 × 800 − 1 = 799, y = 1 × 600 −
    // 146 = 454. "switch vehicle group" at 640 x 480: x = 0 × 640 − 2 = −2, y = 1 × 480 + 19 =
    // 499.
    const Panel panels[] = {{"switch vehicle group", -2, 19, 0, 1},
                            {"camera group", 4, -16, 1, 0},
                            {"time remaining group", -1, -146, 1, 1},
                            {"time group", -1, -73, 1, 1},
                            {"radio group", 0, 0, 1, 1}};
    // Three screen sizes, each with the 4:3 shape of 640 x 480.
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1600, 1200}})
        for (const Panel& panel : panels) {
            auto* group = static_cast<guiGroup*>(FindNamed(*hud.root, panel.name));
            ASSERT_NE(group, nullptr) << panel.name;
            // SetPosition changes the loaded tree in place; each size overwrites the position set
            // for the size before, so the loop order does not matter.
            group->SetPosition(guiCoord(panel.xw * w + panel.x, panel.yh * h + panel.y));
            const gui::Point corner = group->ToPixels(group->GetPosition());
            const gui::Point size = group->ToPixels(group->GetSize());
            // Most of the panel shows.
            const int shownX = std::min(corner.x + size.x, w) - std::max(corner.x, 0);
            const int shownY = std::min(corner.y + size.y, h) - std::max(corner.y, 0);
            // At least half the panel's area must lie on the screen: shown area × 2 ≥ full area.
            EXPECT_GE(shownX * shownY * 2, size.x * size.y) << panel.name << " at " << w << " x " << h;
            for (std::size_t i = 0; i < group->GetChildCount(); ++i) {
                const guiGlyph* child = group->GetChild(i);
                // Unnamed children are skipped.
                if (child->GetName().empty())
                    continue;
                // A child's position counts from the panel's corner, so it is added to corner to
                // get screen pixels.
                const gui::Point at = child->ToPixels(child->GetPosition());
                const gui::Point extent = child->ToPixels(child->GetSize());
                // Each named child must lie wholly on the screen, all four of its edges within
                // 0..w and 0..h.
                EXPECT_TRUE(corner.x + at.x >= 0 && corner.y + at.y >= 0 && corner.x + at.x + extent.x <= w &&
                            corner.y + at.y + extent.y <= h)
                    << child->GetName() << " of " << panel.name << " at " << w << " x " << h;
            }
        }
}

} // namespace
} // namespace contenttest
