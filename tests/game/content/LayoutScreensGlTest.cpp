// Every screen of the game folder's layouts drawn on the OpenGL device (EGL without a surface, Mesa's
// software rasteriser) at the smallest common and the largest allowed mode, as the game stacks them:
// the menu pages in the main menu's frame, the sub-pages in their hosts, the display and its
// popups over a jobsite picture. Each picture is saved in the build tree for a developer to look at
// and passes a cheap check that catches a blank, single-colour or missing screen.

#include "tests/game/content/GameFolder.h"

#include "gui/drawing/guiImage.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiMessageBox.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/gl/GlBackend.h"
#include "tests/app/Pictures.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "tools/content/LayoutFiles.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// One layer of a screen: a window layout, or a fragment that goes into the named group of the
// window below it.
struct Layer
{
    const char* file;
    const char* into = nullptr;
};

struct Screen
{
    const char* name;
    bool overJobsite; // the display's screens stand over a jobsite, the menus over nothing
    std::vector<Layer> layers;
};

const std::vector<Screen>& Screens()
{
    static const Layer main{"common\\main.qwb"};
    static const Layer hud{"Hud/gamewindow.qwb"};
    static const std::vector<Screen> screens = {
        {"main_menu", false, {main, {"UI/common/intro.qwb"}}},
        {"options_video",
         false,
         {main, {"common\\options.qwb"}, {"common\\video_options.qwb", "options content group"}}},
        {"options_audio",
         false,
         {main, {"common\\options.qwb"}, {"common\\audio_options.qwb", "options content group"}}},
        {"options_controls",
         false,
         {main, {"common\\options.qwb"}, {"common\\controls_options.qwb", "options content group"}}},
        {"credits", false, {main, {"common\\credits.qwb"}}},
        {"select_vehicle", false, {main, {"common\\select_vehicle.qwb"}}},
        {"select_jobsite", false, {main, {"freeplay\\jobsite.qwb"}}},
        {"choose_player", false, {main, {"career\\choose_player.qwb"}, {"career\\difficulty_drop.qwb", "cell"}}},
        {"player_popup", false, {main, {"career\\choose_player.qwb"}, {"career\\player_popup.qwb"}}},
        {"career_status", false, {main, {"career\\career_status.qwb"}}},
        {"contract", false, {main, {"career\\contract.qwb"}}},
        {"message_box", false, {main, {"UI/common/intro.qwb"}, {"common\\messagebox.qwb"}}},
        {"debug_console", false, {main, {"UI/common/intro.qwb"}, {"DebugWindow.qwb"}}},
        {"game_window", true, {hud}},
        {"quit_popup", true, {hud, {"Hud\\quit_popup.qwb"}}},
        {"help_controls", true, {hud, {"Hud\\help.qwb"}, {"Hud\\help_controls.qwb", "content group"}}},
        {"help_mission", true, {hud, {"Hud\\help.qwb"}, {"Hud\\help_mission.qwb", "content group"}}},
        {"mission_complete", false, {{"UI/career/mission_complete.qwb"}}},
    };
    return screens;
}

struct Mode
{
    int width, height;
};

// Where each named widget of a screen's windows stands on the screen, by name; a name met twice
// keeps its first place.
using Placements = std::map<std::string, gui::Rect>;

// Widgets that keep their pixel size at every mode, each with what it holds: the in-game display's
// panels (the display anchors them to the screen's edges in pixels), the console (it sizes itself),
// and the player page's lists, whose rows are 25 pixels high, with their slider and the drop-downs
// in the difficulty cells.
bool KeepsItsPixels(const std::string& name)
{
    static const std::set<std::string> kept = {"switch vehicle group",
                                               "music radio group",
                                               "camera group",
                                               "get started group",
                                               "time group",
                                               "time remaining group",
                                               "tips group",
                                               "radio group",
                                               "press esc",
                                               "paused",
                                               "depth",
                                               "Debug Window",
                                               "player list",
                                               "difficulty grid",
                                               "slider",
                                               "difficulty"};
    return kept.count(name) != 0;
}

// Every named widget, or (scaling only) only those that scale with the screen.
void Place(const guiGlyph& glyph, Placements& placements, bool scalingOnly = true)
{
    if (scalingOnly && KeepsItsPixels(glyph.GetName()))
        return;
    if (!glyph.GetName().empty()) {
        const gui::Point at = glyph.GetDrawOrigin() + glyph.ToPixels(glyph.GetPosition());
        const gui::Point size = glyph.GetPixelSize();
        placements.emplace(glyph.GetName(), gui::Rect{at.x, at.y, at.x + size.x, at.y + size.y});
    }
    for (std::size_t i = 0; i < glyph.GetChildCount(); ++i)
        Place(*glyph.GetChild(i), placements, scalingOnly);
}

class LayoutScreensBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (bftest::SkipGl())
            GTEST_SKIP() << "BRICKFALL_SKIP_GL=1: the GL tests are switched off";
        ASSERT_FALSE(GameFolder().empty());
        gfx::gl::InstallHeadless();
        cwd = std::make_unique<bftest::ScopedCurrentDir>(GameFolder());
        qwFileManager::GetInstance()->AddSearchPath("UI");
        savedClear = qwGraphicsManager::GetClearColor();
        qwGraphicsManager::SetClearColor(0xFF000000u);
        fs::create_directories(kOutput);
    }
    void TearDown() override
    {
        delete qwFileManager::GetInstance();
        qwGraphicsManager::SetClearColor(savedClear);
        gfx::InstallBackend({});
        cwd.reset();
    }

    // Builds the screen's windows on a fresh GUI, draws a few frames and reads the saved picture;
    // where the named widgets stand goes into placements when given. prepare, when given, sets the
    // windows up further before the frames are drawn.
    bftest::Picture Draw(const Screen& screen, gfx::gl::HeadlessWindowHost& host, Mode mode,
                         Placements* placements = nullptr,
                         const std::function<void(std::vector<guiWindow*>&)>& prepare = {})
    {
        bftest::GuiScene scene;
        bftest::Picture picture;
        const bool started = scene.StartOn(host, mode.width, mode.height);
        EXPECT_TRUE(started);
        if (!started)
            return picture;
        guiManager& gui = scene.Gui();
        gui.Initialize();
        if (screen.overJobsite) {
            auto* backdrop = new guiWindow("Jobsite", guiCoord(0, 0, 1), guiCoord(1, 1, 1), 9);
            auto* view = new guiImage(guiCoord(0, 0, 1), guiCoord(1, 1, 1));
            view->SetFilename("Resources\\Previews\\jobsite_2.bmp");
            backdrop->AddChild(view);
            scene.AddWindow(backdrop);
        }
        guiWindow* below = nullptr;
        std::vector<guiWindow*> windows;
        for (const Layer& layer : screen.layers) {
            if (layer.into) {
                gui::LayoutResult fragment = gui::LoadLayout(layer.file);
                EXPECT_TRUE(fragment.ok && fragment.root) << layer.file;
                if (!fragment.root || !below)
                    continue;
                guiGlyph* host = FindNamed(*below, layer.into);
                if (!host) {
                    // A cell of the player page's grid: a drop-down's 110 x 24 slot.
                    host = new guiGroup(guiCoord(340, 20), guiCoord(110, 24));
                    below->AddChild(host);
                }
                host->AddChild(fragment.root);
                continue;
            }
            guiWindow* window = nullptr;
            if (std::string(layer.file) == "common\\messagebox.qwb") {
                // The message box as the manager shows it: a text and the buttons it asks for.
                auto* box = new guiMessageBox(layer.file);
                box->SetCaption("Brickfall");
                box->SetText("The jobsite could not be built.");
                box->SetButtons(guiMessageBox::kOk | guiMessageBox::kCancel);
                window = box;
            } else {
                window = new guiWindow(layer.file);
            }
            EXPECT_FALSE(window->GetName().empty()) << layer.file;
            scene.AddWindow(window);
            window->SetVisible(true);
            Fill(*window);
            below = window;
            windows.push_back(window);
        }
        if (prepare)
            prepare(windows);
        for (int i = 0; i < 3; ++i) {
            gui.Update(0.01f);
            scene.RunFrames(1);
        }
        if (placements)
            for (const guiWindow* window : windows)
                Place(*window, *placements, !placeEveryName);
        const std::string base =
            std::string(screen.name) + "_" + std::to_string(mode.width) + "x" + std::to_string(mode.height);
        const fs::path file = fs::path(kOutput) / (base + ".bmp");
        fs::remove(file);
        EXPECT_TRUE(scene.Graphics().SaveScreenshot(&host, (fs::path(kOutput) / base).string()));
        EXPECT_TRUE(bftest::LoadBmp(file, picture)) << file;
        return picture;
    }

    // What the screens' code puts in before a player sees them: names, numbers, pictures.
    static void Fill(guiWindow& window)
    {
        const std::pair<const char*, const char*> texts[] = {
            {"jobsite name", "Quarry"},     {"title", "Job 1: The gate"},    {"mission pay", "$ 2000"},
            {"lease cost", "$ 400"},        {"user name", "Tester"},         {"money", "$ 1000"},
            {"vehicle text", "Dump Truck"}, {"camera text", "Orbit"},        {"time", "00:01:23"},
            {"version", "Brickfall 1.0"},   {"question", "Leave this job?"}, {"pay", "$ 2000"},
            {"total score", "100"},         {"resolution text", "800 x 600"}};
        for (const auto& [name, text] : texts)
            if (auto* box =
                    static_cast<guiTextBox*>(gui::DynamicCast(FindNamed(window, name), guiTextBox::TypeRecord())))
                box->SetText(text);
        const std::pair<const char*, const char*> pictures[] = {
            {"jobsite preview", "Resources\\Previews\\jobsite_1.bmp"},
            {"preview", "Resources\\Previews\\mission_1.bmp"},
            {"icon", "UI/career/thumbs_up.bmp"}};
        for (const auto& [name, file] : pictures)
            if (auto* image = static_cast<guiImage*>(gui::DynamicCast(FindNamed(window, name), guiImage::TypeRecord())))
                image->SetFilename(file);
    }

    static constexpr const char* kOutput = BF_CAPTURE_DIR;
    bool placeEveryName = false; // the placements hold the pixel-sized widgets too
    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::uint32_t savedClear = 0;
};

class LayoutScreens : public LayoutScreensBase, public ::testing::WithParamInterface<Mode>
{
};

TEST_P(LayoutScreens, EveryScreenDrawsAFullPictureAtTheMode)
{
    const Mode mode = GetParam();
    gfx::gl::HeadlessWindowHost host(mode.width, mode.height, 1920, 1200);
    for (const Screen& screen : Screens()) {
        SCOPED_TRACE(screen.name);
        const bftest::Picture picture = Draw(screen, host, mode);
        ASSERT_EQ(picture.width, mode.width);
        ASSERT_EQ(picture.height, mode.height);
        const bftest::ColourCensus census = bftest::CountColours(picture);
        EXPECT_GT(census.distinct, 16u);
        EXPECT_LE(census.commonest, 0.9);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LayoutScreens, ::testing::Values(Mode{800, 600}, Mode{1600, 1200}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Laid out at 800 x 600 in fractions of their owners, the screens look the same at 1600 x 1200, twice
// as large: every named widget but a caption stands at twice its place with twice its size (a few pixels off
// where fractions round and a message box keeps its 10 pixel gaps), so a page laid out in pixels, crowded into the
// top-left quarter of a large screen, fails.
using LayoutScreensScale = LayoutScreensBase;

TEST_F(LayoutScreensScale, EveryWidgetScalesFrom800x600To1600x1200)
{
    gfx::gl::HeadlessWindowHost small(800, 600, 1920, 1200), large(1600, 1200, 1920, 1200);
    constexpr int kSlack = 6;
    for (const Screen& screen : Screens()) {
        SCOPED_TRACE(screen.name);
        Placements at800, at1600;
        Draw(screen, small, {800, 600}, &at800);
        Draw(screen, large, {1600, 1200}, &at1600);
        EXPECT_FALSE(at800.empty());
        for (const auto& [name, rect] : at800) {
            // A button's caption keeps its pixel width and stands in the middle of its face instead.
            if (name == content::kLabelName)
                continue;
            const auto big = at1600.find(name);
            ASSERT_NE(big, at1600.end()) << name;
            const gui::Rect& r = big->second;
            EXPECT_NEAR(r.left, 2 * rect.left, kSlack) << name;
            EXPECT_NEAR(r.top, 2 * rect.top, kSlack) << name;
            EXPECT_NEAR(r.right, 2 * rect.right, kSlack) << name;
            EXPECT_NEAR(r.bottom, 2 * rect.bottom, kSlack) << name;
        }
    }
}

// How many pixels of the rectangle differ between two pictures of one size.
int Differing(const bftest::Picture& a, const bftest::Picture& b, const gui::Rect& r)
{
    int count = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, a.height); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, a.width); ++x)
            count += a.At(x, y) != b.At(x, y);
    return count;
}

using LayoutScreenControls = LayoutScreensBase;

// The player page's difficulty field, closed, shows its choice beside an arrow: where it stands
// the page looks otherwise than an empty cell of the grid.
TEST_F(LayoutScreenControls, AClosedDropDownShowsItsChoiceAndItsArrow)
{
    gfx::gl::HeadlessWindowHost host(800, 600, 1920, 1200);
    placeEveryName = true;
    static const Layer main{"common\\main.qwb"};
    const Screen withField{
        "difficulty_field", false, {main, {"career\\choose_player.qwb"}, {"career\\difficulty_drop.qwb", "cell"}}};
    const Screen emptyCell{"difficulty_empty", false, {main, {"career\\choose_player.qwb"}}};
    bool found = false;
    Placements at;
    const bftest::Picture field = Draw(withField, host, {800, 600}, &at, [&](std::vector<guiWindow*>& windows) {
        auto* drop = static_cast<guiDropDown*>(
            gui::DynamicCast(FindNamed(*windows.back(), "difficulty"), guiDropDown::TypeRecord()));
        ASSERT_NE(drop, nullptr);
        found = true;
        for (const char* item : {"Easy", "Medium", "Hard"})
            drop->AddItem(item);
        EXPECT_TRUE(drop->Select("Medium"));
    });
    ASSERT_TRUE(found);
    const auto arrow = at.find("Down Button");
    ASSERT_NE(arrow, at.end());
    EXPECT_GT(arrow->second.right - arrow->second.left, 0);
    EXPECT_GT(arrow->second.bottom - arrow->second.top, 0);
    const bftest::Picture empty = Draw(emptyCell, host, {800, 600});
    ASSERT_EQ(field.width, empty.width);
    const auto cell = at.find("difficulty");
    ASSERT_NE(cell, at.end());
    const gui::Rect& r = cell->second;
    const int area = (r.right - r.left) * (r.bottom - r.top);
    ASSERT_GT(area, 0);
    EXPECT_GT(Differing(field, empty, r), area / 4) << "the closed field looks like an empty cell";
}

// A tick box of the audio page, ticked and not: the two pictures differ by more than a few pixels.
TEST_F(LayoutScreenControls, ATickedBoxLooksOtherwiseThanAnEmptyOne)
{
    gfx::gl::HeadlessWindowHost host(800, 600, 1920, 1200);
    static const Layer main{"common\\main.qwb"};
    const Screen audio{
        "audio_ticks", false, {main, {"common\\options.qwb"}, {"common\\audio_options.qwb", "options content group"}}};
    const auto tick = [](bool checked) {
        return [checked](std::vector<guiWindow*>& windows) {
            auto* box = static_cast<guiCheckBox*>(
                gui::DynamicCast(FindNamed(*windows.back(), "sound on checkbox"), guiCheckBox::TypeRecord()));
            ASSERT_NE(box, nullptr);
            box->SetChecked(checked, false);
        };
    };
    Placements at;
    const bftest::Picture ticked = Draw(audio, host, {800, 600}, &at, tick(true));
    const bftest::Picture empty = Draw(audio, host, {800, 600}, nullptr, tick(false));
    const auto box = at.find("sound on checkbox");
    ASSERT_NE(box, at.end());
    EXPECT_GT(Differing(ticked, empty, box->second), 20);
}

} // namespace
} // namespace contenttest
