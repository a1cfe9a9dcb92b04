// The options page on the shipped layouts, over a null graphics device whose mode list each test
// chooses: the mode list and the resolution slider, applying a mode with OK, detail and volumes,
// the sound switches, the control bindings with their key and joystick capture (backing out, the
// game's own keys, keys in use, a long list scrolled), and cancel, which puts the bindings back.

#include "game/base/AppHooks.h"
#include "game/menu/MainWindow.h"
#include "game/menu/OptionsWindow.h"
#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/manager/qwGraphicsManager.h"
#include "tests/game/menu/MenuFixture.h"

#include <algorithm>

namespace menutest {
namespace {

using gfx::Format;

// The game's window: 800 x 600 inside a 1920 x 1080 desktop.
class Host : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

const std::pair<std::uint32_t, std::uint32_t> kSizes[] = {{640, 480},   {800, 600},   {1024, 768},
                                                          {1280, 1024}, {1600, 1024}, {1600, 1200}};

// Every allowed size at 16 and 32 bits, each twice with two refresh rates, and one size the game
// does not offer.
std::vector<gfx::DisplayMode> ManyModes()
{
    std::vector<gfx::DisplayMode> modes;
    for (Format format : {Format::R5G6B5, Format::X8R8G8B8})
        for (auto [w, h] : kSizes)
            for (std::uint32_t hz : {60u, 75u})
                modes.push_back({w, h, hz, format});
    modes.push_back({1920, 1080, 60, Format::X8R8G8B8});
    return modes;
}

class Options : public MenuTest
{
protected:
    void SetUp() override {}
    void TearDown() override
    {
        MenuTest::TearDown();
        gfx::InstallBackend({});
    }
    // The device offers modes; the page is built, listed, shown and laid out. A first start leaves
    // the window as the graphics start it; otherwise it is set to 800 x 600 on the 32-bit desktop.
    // The desktop holds every size the game offers unless a test says otherwise.
    void Begin(std::vector<gfx::DisplayMode> modes, bool firstStart = false, Format desktop = Format::X8R8G8B8,
               std::uint32_t desktopWidth = 1920, std::uint32_t desktopHeight = 1200)
    {
        gfx::null::Profile profile = gfx::null::DefaultProfile();
        profile.adapters[0].modes = std::move(modes);
        profile.adapters[0].desktop.format = desktop;
        profile.adapters[0].desktop.width = desktopWidth;
        profile.adapters[0].desktop.height = desktopHeight;
        gfx::null::Install(profile);
        MenuTest::Begin([this] { return scene.StartOn(host); });
        app.window = &host;
        if (!firstStart) {
            ASSERT_TRUE(
                gfx::Succeeded(scene.Graphics().SetDisplayMode(&host, {800, 600, 60, Format::X8R8G8B8}, false)));
            ASSERT_EQ(scene.Graphics().GetBitsPerPixel(), 32u);
        }
        game::RegisterScreen(game::OptionsWindow::kName, [] { return new game::OptionsWindow(); });
        page = static_cast<game::OptionsWindow*>(game::FindOrCreateScreen(game::OptionsWindow::kName));
        ASSERT_NE(page, nullptr);
        Show();
    }
    void Show()
    {
        Gui().ShowWindow(page);
        input.Frame();
        input.Frame();
    }
    template <class T> T* Child(const char* name)
    {
        T* child = nullptr;
        EXPECT_TRUE(page->GetChild(name, child)) << name;
        return child;
    }
    // A click at a place inside the glyph, as fractions of its size.
    void ClickIn(const guiGlyph* glyph, float fx, float fy)
    {
        const gui::Point at = glyph->GetDrawOrigin() + glyph->ToPixels(glyph->GetPosition());
        const gui::Point size = glyph->GetPixelSize();
        input.Click(at.x + static_cast<int>(fx * static_cast<float>(size.x)),
                    at.y + static_cast<int>(fy * static_cast<float>(size.y)));
    }
    void Click(const char* name) { ClickIn(Child<guiWidget>(name), 0.5f, 0.5f); }
    // A click on the slider's track at a value.
    void Slide(const char* name, float value)
    {
        const guiSlider* slider = Child<guiSlider>(name);
        const gui::Point at = slider->GetDrawOrigin() + slider->ToPixels(slider->GetPosition());
        input.Click(at.x + static_cast<int>(content::kSliderTrackFrom +
                                            value * (content::kSliderTrackTo - content::kSliderTrackFrom)),
                    at.y + 10);
    }
    // Where the slider's thumb says it stands.
    float SliderValue(const char* name)
    {
        const guiImage* thumb = Child<guiSlider>(name)->GetThumb();
        return (thumb->GetPosition().x + 8.0f - content::kSliderTrackFrom) /
               (content::kSliderTrackTo - content::kSliderTrackFrom);
    }
    std::string Text(const char* name) { return Child<guiTextBox>(name)->GetText(); }
    std::vector<std::string> ModeTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : page->GetModes())
            texts.push_back(entry.text);
        return texts;
    }
    void Tab(const char* tab)
    {
        Click(tab);
        input.Frame();
    }

    Host host;
    game::OptionsWindow* page = nullptr;
};

TEST_F(Options, WindowedTheSixSizesAtTheDesktopsBitsAndOkAppliesTheChosenOne)
{
    Begin(ManyModes());
    EXPECT_EQ(ModeTexts(),
              (std::vector<std::string>{"640x480", "800x600", "1024x768", "1280x1024", "1600x1024", "1600x1200"}));
    EXPECT_FLOAT_EQ(page->GetSliderStep(), 0.2f);
    EXPECT_EQ(Text("resolution text"), "800x600");
    EXPECT_NEAR(SliderValue("resolution slider"), 0.2f, 0.01f);

    Slide("resolution slider", 1.0f);
    EXPECT_EQ(page->GetSelectedMode(), 5);
    EXPECT_EQ(Text("resolution text"), "1600x1200");
    EXPECT_TRUE(page->IsModeChangePending());

    scene.Log().Clear();
    Click("ok button");
    EXPECT_EQ(scene.Log().Count(gfx::Op::Reset), 1u);
    EXPECT_EQ(scene.Graphics().GetScreenWidth(), 1600);
    EXPECT_EQ(scene.Graphics().GetScreenHeight(), 1200);
    EXPECT_FALSE(scene.Graphics().IsFullscreen());
    EXPECT_EQ(Gui().GetCursorBounds(), (gui::Rect{0, 0, 1600, 1200}));
    EXPECT_FALSE(page->IsModeChangePending());
    EXPECT_TRUE(page->IsVisible());

    // Nothing pending: OK does nothing more.
    input.Frame();
    Click("ok button");
    EXPECT_EQ(scene.Log().Count(gfx::Op::Reset), 1u);
    EXPECT_EQ(Text("resolution text"), "1600x1200");
}

// A first start, before any mode was chosen, windowed on a 24-bit desktop: the window's depth is the
// desktop's, so the page lists the six sizes at it and shows the window's size.
TEST_F(Options, AFirstStartOnATwentyFourBitDesktopShowsTheWindowsSize)
{
    std::vector<gfx::DisplayMode> modes;
    for (Format format : {Format::R5G6B5, Format::R8G8B8})
        for (auto [w, h] : kSizes)
            modes.push_back({w, h, 60, format});
    Begin(modes, true, Format::R8G8B8);
    EXPECT_EQ(scene.Graphics().GetBitsPerPixel(), 24u);
    EXPECT_EQ(ModeTexts(),
              (std::vector<std::string>{"640x480", "800x600", "1024x768", "1280x1024", "1600x1024", "1600x1200"}));
    EXPECT_EQ(Text("resolution text"), "800x600");
    EXPECT_NEAR(SliderValue("resolution slider"), 0.2f, 0.01f);
}

TEST_F(Options, FullScreenListsEverySizeAndDepthOnceInDeviceOrder)
{
    std::vector<gfx::DisplayMode> modes = ManyModes();
    modes.insert(modes.begin(), {1024, 768, 85, Format::R8G8B8});
    Begin(modes);
    Click("fullscreen checkbox");
    EXPECT_TRUE(page->IsModeChangePending());
    const std::vector<std::string> texts = ModeTexts();
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[0], "1024x768x24");
    EXPECT_EQ(texts[1], "640x480x16");
    EXPECT_EQ(texts[6], "1600x1200x16");
    EXPECT_EQ(texts[12], "1600x1200x32");
    // The first of the refresh-rate twins stands for both.
    EXPECT_EQ(page->GetModes()[1].mode.refreshRate, 60u);
    EXPECT_FLOAT_EQ(page->GetSliderStep(), 1.0f / 12.0f);
}

// A window is no screen mode: on a 1024 x 768 desktop whose screen lists that mode alone, a first
// start's 800 x 600 window shows its size, and every size that fits is offered, can be applied and
// applied back, before and after a time in full screen.
TEST_F(Options, InAWindowTheSizesThatFitTheDesktopWhateverModesTheScreenLists)
{
    Begin({{1024, 768, 60, Format::X8R8G8B8}}, true, Format::X8R8G8B8, 1024, 768);
    EXPECT_EQ(ModeTexts(), (std::vector<std::string>{"640x480", "800x600", "1024x768"}));
    EXPECT_EQ(Text("resolution text"), "800x600");
    EXPECT_NEAR(SliderValue("resolution slider"), 0.5f, 0.01f);
    // The slider is clicked by the fraction of its width: the page scales with the window.
    const auto apply = [&](float at, int width, int height) {
        ClickIn(Child<guiSlider>("resolution slider"), at, 0.5f);
        Click("ok button");
        input.Frame();
        EXPECT_EQ(scene.Graphics().GetScreenWidth(), width);
        EXPECT_EQ(scene.Graphics().GetScreenHeight(), height);
        EXPECT_EQ(Text("resolution text"), std::to_string(width) + "x" + std::to_string(height));
    };
    apply(0.02f, 640, 480);
    apply(0.98f, 1024, 768);
    apply(0.55f, 800, 600);

    // Full screen offers the screen's one mode; back in a window the three sizes are there again.
    Click("fullscreen checkbox");
    EXPECT_EQ(ModeTexts(), std::vector<std::string>{"1024x768x32"});
    Click("ok button");
    input.Frame();
    EXPECT_TRUE(scene.Graphics().IsFullscreen());
    Click("fullscreen checkbox");
    EXPECT_EQ(ModeTexts(), (std::vector<std::string>{"640x480", "800x600", "1024x768"}));
    ClickIn(Child<guiSlider>("resolution slider"), 0.55f, 0.5f);
    Click("ok button");
    input.Frame();
    EXPECT_FALSE(scene.Graphics().IsFullscreen());
    EXPECT_EQ(scene.Graphics().GetScreenWidth(), 800);
    EXPECT_EQ(Text("resolution text"), "800x600");
}

// The thumb dragged by the mouse a few pixels a frame, as a player drags it, goes through every
// size to the last, and back to the first.
TEST_F(Options, DraggingTheResolutionThumbReachesEverySize)
{
    Begin({{800, 600, 60, Format::X8R8G8B8}});
    ASSERT_EQ(ModeTexts().size(), 6u);
    Slide("resolution slider", 0.0f);
    const guiImage* thumb = Child<guiSlider>("resolution slider")->GetThumb();
    const auto drag = [&](int pixels) {
        const gui::Point at = thumb->GetDrawOrigin() + thumb->GetPixelPosition() + gui::Point{8, 10};
        input.MoveTo(at.x, at.y);
        input.Press();
        std::vector<std::string> seen{Text("resolution text")};
        for (int moved = 0; moved != pixels;) {
            const int step = std::clamp(pixels - moved, -6, 6);
            const gui::Point cursor = Gui().GetCursorPos();
            input.MoveTo(cursor.x + step, cursor.y);
            moved += step;
            if (seen.back() != Text("resolution text"))
                seen.push_back(Text("resolution text"));
        }
        input.Release();
        return seen;
    };
    const int track = content::kSliderTrackTo - content::kSliderTrackFrom;
    EXPECT_EQ(drag(track + 40),
              (std::vector<std::string>{"640x480", "800x600", "1024x768", "1280x1024", "1600x1024", "1600x1200"}));
    EXPECT_EQ(drag(-track - 40).back(), "640x480");
}

// A desktop smaller than the first start's window still offers that window, so a player who left
// it can have it back.
TEST_F(Options, TheFirstStartsWindowIsOfferedOnASmallerDesktop)
{
    Begin({{640, 480, 60, Format::X8R8G8B8}}, false, Format::X8R8G8B8, 640, 480);
    EXPECT_EQ(ModeTexts(), (std::vector<std::string>{"640x480", "800x600"}));
    EXPECT_EQ(Text("resolution text"), "800x600");
}

// Full screen from a window whose size the screen does not list: the row shows a mode of the list,
// and OK applies that one.
TEST_F(Options, FullScreenFromAWindowSizeTheScreenLacksShowsTheModeOkApplies)
{
    Begin({{1024, 768, 60, Format::X8R8G8B8}, {1280, 1024, 60, Format::X8R8G8B8}});
    Click("fullscreen checkbox");
    ASSERT_EQ(ModeTexts(), (std::vector<std::string>{"1024x768x32", "1280x1024x32"}));
    const std::string shown = Text("resolution text");
    ASSERT_TRUE(shown == "1024x768x32" || shown == "1280x1024x32") << shown;
    Click("ok button");
    EXPECT_TRUE(scene.Graphics().IsFullscreen());
    EXPECT_EQ(std::to_string(scene.Graphics().GetScreenWidth()) + "x" +
                  std::to_string(scene.Graphics().GetScreenHeight()) + "x32",
              shown);
}

// Showing the page again while the screen is in a mode the list lacks keeps the row as it was.
TEST_F(Options, ACurrentModeOutsideTheListLeavesTheTextAndTheSlider)
{
    Begin({{1024, 768, 60, Format::X8R8G8B8}, {1280, 1024, 60, Format::X8R8G8B8}});
    Click("fullscreen checkbox");
    Slide("resolution slider", 1.0f);
    Child<guiTextBox>("resolution text")->SetText("kept");
    EXPECT_FALSE(page->ShowResolution());
    EXPECT_EQ(Text("resolution text"), "kept");
    EXPECT_NEAR(SliderValue("resolution slider"), 1.0f, 0.01f);
}

TEST_F(Options, OneModeHasNoStepAndNoModeMakesTheSliderAndOkInert)
{
    Begin({{800, 600, 60, Format::X8R8G8B8}, {1920, 1080, 60, Format::X8R8G8B8}});
    Click("fullscreen checkbox");
    EXPECT_EQ(ModeTexts(), std::vector<std::string>{"800x600x32"});
    EXPECT_EQ(page->GetSliderStep(), 0.0f);
    EXPECT_EQ(Text("resolution text"), "800x600x32");
    EXPECT_NEAR(SliderValue("resolution slider"), 0.0f, 0.01f);
    Slide("resolution slider", 1.0f);
    EXPECT_EQ(page->GetSelectedMode(), 0);
}

TEST_F(Options, NoAllowedModeLeavesEverythingAsItWas)
{
    Begin({{1920, 1080, 60, Format::X8R8G8B8}});
    // Full screen sets the change pending, yet there is nothing OK could apply.
    Click("fullscreen checkbox");
    EXPECT_TRUE(page->GetModes().empty());
    Slide("resolution slider", 1.0f);
    page->ResolutionChanged(0.7f);
    scene.Log().Clear();
    Click("ok button");
    EXPECT_EQ(scene.Log().Count(gfx::Op::Reset), 0u);
    EXPECT_FALSE(scene.Graphics().IsFullscreen());
}

struct DetailCase
{
    float slider;
    int level;
    const char* text;
};

class Detail : public Options, public ::testing::WithParamInterface<DetailCase>
{
};

TEST_P(Detail, TheSliderThirdsAreLowMediumAndHigh)
{
    Begin(ManyModes());
    page->DetailChanged(GetParam().slider);
    EXPECT_EQ(app.detail, GetParam().level);
    EXPECT_EQ(Text("detail text"), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, Detail,
                         ::testing::Values(DetailCase{0.0f, 0, "Low"}, DetailCase{0.33f, 0, "Low"},
                                           DetailCase{0.34f, 1, "Medium"}, DetailCase{0.66f, 1, "Medium"},
                                           DetailCase{0.67f, 2, "High"}, DetailCase{1.0f, 2, "High"}));

TEST_F(Options, ShowingPutsTheDetailAndVolumeSlidersWhereTheSettingsAre)
{
    Begin(ManyModes());
    const float detailPlaces[] = {0.0f, 0.5f, 1.0f};
    for (int level = 0; level < 3; ++level) {
        app.detail = level;
        page->ShowDetail();
        EXPECT_NEAR(SliderValue("detail slider"), detailPlaces[level], 0.01f) << level;
        EXPECT_EQ(app.detail, level);
    }

    Tab("audio tab");
    struct
    {
        int stored;
        float shown;
    } const effects[] = {{-4000, 0.0f}, {-1000, 0.75f}, {0, 1.0f}};
    for (const auto& c : effects) {
        app.soundVolume = c.stored;
        page->ShowEffectsVolume();
        EXPECT_NEAR(SliderValue("effects volume slider"), c.shown, 0.01f) << c.stored;
    }
    // Showing never changes a stored volume, whatever the slider's rounding.
    for (int stored : {-2047, -1234, -1}) {
        app.soundVolume = stored;
        app.musicVolume = stored / 2;
        Gui().CloseWindow(page, 1);
        Show();
        EXPECT_EQ(app.soundVolume, stored);
        EXPECT_EQ(app.musicVolume, stored / 2);
    }
}

TEST_F(Options, TheVolumeSlidersStoreHundredthsOfADecibel)
{
    Begin(ManyModes());
    Tab("audio tab");
    Slide("effects volume slider", 0.5f);
    EXPECT_EQ(app.soundVolume, -2000);
    Slide("music volume slider", 0.5f);
    EXPECT_EQ(app.musicVolume, -1000);
    Slide("effects volume slider", 0.0f);
    EXPECT_EQ(app.soundVolume, -4000);
    Slide("music volume slider", 1.0f);
    EXPECT_EQ(app.musicVolume, 0);
}

TEST_F(Options, TheSoundAndMusicSwitches)
{
    Begin(ManyModes());
    // Opening the page with music and menu music on starts the menu music again.
    EXPECT_EQ(sound.Count("music Sounds\\Music\\Interface"), 1);
    Tab("audio tab");
    ASSERT_TRUE(Child<guiCheckBox>("sound on checkbox")->IsChecked());
    Click("sound on checkbox");
    EXPECT_TRUE(sound.soundMuted);
    Click("sound on checkbox");
    EXPECT_FALSE(sound.soundMuted);

    sound.calls.clear();
    Click("music on checkbox");
    EXPECT_TRUE(sound.musicMuted);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop music"});
    sound.calls.clear();
    Click("music on checkbox");
    EXPECT_FALSE(sound.musicMuted);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"music Sounds\\Music\\Interface"});

    sound.calls.clear();
    Click("interface music checkbox");
    EXPECT_TRUE(app.interfaceMusicMuted);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop music"});
    // With the menu music off, music on plays nothing; the menu music box alone starts it.
    sound.calls.clear();
    Click("music on checkbox");
    Click("music on checkbox");
    EXPECT_FALSE(sound.musicMuted);
    EXPECT_EQ(sound.Count("music Sounds\\Music\\Interface"), 0);
    sound.calls.clear();
    Click("interface music checkbox");
    EXPECT_FALSE(app.interfaceMusicMuted);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"music Sounds\\Music\\Interface"});

    // Muted settings show as cleared boxes, and opening then starts no music.
    sound.musicMuted = true;
    sound.calls.clear();
    Gui().CloseWindow(page, 1);
    Show();
    EXPECT_FALSE(Child<guiCheckBox>("music on checkbox")->IsChecked());
    EXPECT_EQ(sound.Count("music Sounds\\Music\\Interface"), 0);
}

class Controls : public Options
{
protected:
    void SetUp() override
    {
        Begin(ManyModes());
        Tab("controls tab");
        list = Child<guiListBox>("controls list");
        qwInputManager* manager = qwInputManager::GetInstance();
        // The level manager's place: a recorder of the keys that reach the game.
        manager->SetKeyCallback([this](int code, bool down) {
            gameKeys.push_back(code);
            return true;
        });
        manager->SetDeviceCallback(qwInputManager::DeviceCallback([this](int, int object, int, bool) {
            gameKeys.push_back(1000 + object);
            return true;
        }));
    }
    int Row(const std::string& name) const
    {
        for (std::int32_t row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row, 0) == name)
                return row;
        return -1;
    }
    // A click on the input cell of the row.
    void ClickInput(int row)
    {
        const gui::Point at = list->GetDrawOrigin() + list->ToPixels(list->GetPosition());
        input.MoveTo(at.x + list->GetPixelSize().x * 8 / 10,
                     at.y + row * list->GetRowHeight() + list->GetRowHeight() / 2);
        input.Press();
        input.Release();
    }
    bool Key(int code, bool down) { return qwInputManager::GetInstance()->GetKeyCallback()(code, down); }
    bool Joystick(int device, int object, int value)
    {
        return qwInputManager::GetInstance()->GetDeviceCallback()(device, object, value, false);
    }

    guiListBox* list = nullptr;
    std::vector<int> gameKeys;
};

// The machines under the names the menus give them, in binding order.
const std::vector<std::string> kMachineCategories = {
    "Common", "Dump Truck", "Loader (Scoop)", "Loader (Fork)", "Excavator", "Bulldozer", "Crane (Hook)", "Crane (Ball)",
};

TEST_F(Controls, CategoriesInBindingOrderWithCommonChosenAndItsRows)
{
    std::vector<std::string> expected;
    for (const auto& control : app.bindings.GetControls())
        if (control->vehicle != "CraneSpecialCow" &&
            std::find(expected.begin(), expected.end(), game::MachineName(control->vehicle)) == expected.end())
            expected.push_back(game::MachineName(control->vehicle));
    std::vector<std::string> sorted = expected, names = kMachineCategories;
    std::sort(sorted.begin(), sorted.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(sorted, names);
    guiDropDown* categories = Child<guiDropDown>("control category dropdown");
    ASSERT_EQ(categories->GetList()->GetItemCount(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(categories->GetList()->GetItemText(static_cast<std::int32_t>(i), 0), expected[i]);
    EXPECT_EQ(categories->GetText(), "Common");

    int rows = 0;
    for (const auto& control : app.bindings.GetControls()) {
        if (control->vehicle != "Common")
            continue;
        EXPECT_EQ(list->GetItemText(rows, 0), control->name);
        EXPECT_EQ(list->GetItemText(rows, 1), control->input.ToString());
        ++rows;
    }
    EXPECT_EQ(list->GetItemCount(), rows);
    EXPECT_FALSE(list->HasSelection());
    // Names take 65 % of the list, inputs 35 %.
    const int width = list->GetPixelSize().x;
    ASSERT_EQ(list->GetColumns().size(), 2u);
    EXPECT_EQ(list->GetColumns()[0].Width, static_cast<int>(0.65 * width));
    EXPECT_EQ(list->GetColumns()[1].Width, static_cast<int>(0.35 * width));
}

TEST_F(Controls, AKeyPressBindsTheClickedControl)
{
    const int row = Row("Throttle Up");
    ASSERT_GE(row, 0);
    ClickInput(row);
    ASSERT_TRUE(page->IsCapturing());
    // A release is ignored; the press binds (B, a key no control of the list has).
    EXPECT_TRUE(Key(48, false));
    EXPECT_TRUE(page->IsCapturing());
    EXPECT_TRUE(Key(48, true));
    EXPECT_FALSE(page->IsCapturing());
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"Common/Throttle Up=0:0:48"});
    EXPECT_EQ(list->GetItemText(row, 1), qw::Input(0, 0, 48, 0).ToString());
    EXPECT_FALSE(list->HasSelection());
    // The game has its keys again.
    Key(31, true);
    EXPECT_EQ(gameKeys, std::vector<int>{31});
}

// A machine's category binds in the machine's own section of the bindings.
TEST_F(Controls, AKeyPressInAMachinesCategoryBindsItsSection)
{
    guiDropDown* categories = Child<guiDropDown>("control category dropdown");
    ASSERT_TRUE(categories->Select("Dump Truck"));
    page->FillControlsList();
    input.Frame();
    const int row = Row("Raise Bed");
    ASSERT_GE(row, 0);
    ClickInput(row);
    ASSERT_TRUE(page->IsCapturing());
    EXPECT_TRUE(Key(37, true)); // K: no control of the truck's or the Common list has it
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"DumpTruck/Raise Bed=0:0:37"});
}

TEST_F(Controls, DeleteEndsTheCaptureWithoutAChange)
{
    const int row = Row("Throttle Up");
    const std::string before = list->GetItemText(row, 1);
    ClickInput(row);
    ASSERT_TRUE(page->IsCapturing());
    Key(211, true);
    EXPECT_FALSE(page->IsCapturing());
    EXPECT_TRUE(app.controlsSet.empty());
    EXPECT_EQ(list->GetItemText(row, 1), before);
    Key(211, true);
    EXPECT_EQ(gameKeys, std::vector<int>{211});
}

TEST_F(Controls, AJoystickControlBindsWhateverItsValue)
{
    const int row = Row("Throttle Up");
    ClickInput(row);
    EXPECT_TRUE(Joystick(2, 7, 0));
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"Common/Throttle Up=1:2:7"});
    EXPECT_EQ(list->GetItemText(row, 1), qw::Input(1, 2, 7, 0).ToString());
    Joystick(0, 3, 50);
    EXPECT_EQ(gameKeys, std::vector<int>{1003});
}

// However the player leaves a capture with the mouse, it ends, and the next key is the game's.
TEST_F(Controls, LeavingTheCaptureByMouseEndsIt)
{
    const auto start = [&] {
        ClickInput(Row("Throttle Up"));
        ASSERT_TRUE(page->IsCapturing());
    };
    start();
    Tab("video tab");
    EXPECT_FALSE(page->IsCapturing());

    Tab("controls tab");
    start();
    guiDropDown* categories = Child<guiDropDown>("control category dropdown");
    categories->GetList()->SelectCell(1, 0, true);
    EXPECT_FALSE(page->IsCapturing());

    categories->Select("Common");
    page->FillControlsList();
    input.Frame();
    start();
    Gui().CloseWindow(page, 1);
    EXPECT_FALSE(page->IsCapturing());

    Show();
    Tab("controls tab");
    start();
    Click("cancel button");
    EXPECT_FALSE(page->IsCapturing());

    Key(30, true);
    EXPECT_EQ(gameKeys, std::vector<int>{30});
    EXPECT_TRUE(app.controlsSet.empty());
}

// Esc backs out of a capture as Delete does; neither reaches the game while the capture runs.
TEST_F(Controls, EscEndsTheCaptureWithoutAChange)
{
    const int row = Row("Throttle Up");
    const std::string before = list->GetItemText(row, 1);
    ClickInput(row);
    ASSERT_TRUE(page->IsCapturing());
    Key(1, true);
    EXPECT_FALSE(page->IsCapturing());
    EXPECT_TRUE(app.controlsSet.empty());
    EXPECT_EQ(list->GetItemText(row, 1), before);
    EXPECT_TRUE(gameKeys.empty());
}

struct ReservedKey
{
    int code;
    const char* name;
};
class GamesOwnKeys : public Controls, public ::testing::WithParamInterface<ReservedKey>
{
};

// The game's own keys are refused with a line that names the key, and the capture waits for another.
TEST_P(GamesOwnKeys, AreRefusedWithALineAndTheCaptureGoesOn)
{
    const int row = Row("Throttle Up");
    const std::string before = list->GetItemText(row, 1);
    const std::string hint = Text("controls message");
    EXPECT_FALSE(hint.empty());
    ClickInput(row);
    Key(GetParam().code, true);
    EXPECT_TRUE(page->IsCapturing());
    EXPECT_TRUE(app.controlsSet.empty());
    EXPECT_EQ(list->GetItemText(row, 1), before);
    const std::string line = Text("controls message");
    EXPECT_EQ(line.rfind(std::string(GetParam().name) + " ", 0), 0u) << line;
    // The next key binds; Esc or Delete would have kept the old one.
    Key(48, true);
    EXPECT_FALSE(page->IsCapturing());
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"Common/Throttle Up=0:0:48"});
}

INSTANTIATE_TEST_SUITE_P(Keys, GamesOwnKeys,
                         ::testing::Values(ReservedKey{59, "F1"}, ReservedKey{62, "F4"}, ReservedKey{66, "F8"},
                                           ReservedKey{87, "F11"}, ReservedKey{41, "`"}, ReservedKey{197, "Pause"}),
                         [](const auto& info) { return "Key" + std::to_string(info.param.code); });

// F9 and F10 are no key of the game's: they bind.
TEST_F(Controls, TheFunctionKeysTheGameLeavesBind)
{
    ClickInput(Row("Honk Horn"));
    Key(67, true);
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"Common/Honk Horn=0:0:67"});
}

// A key another control of the list has moves, and the line names the control that lost it.
TEST_F(Controls, AKeyInUseMovesAndTheLineNamesTheControlThatLostIt)
{
    const int brake = Row("Brake"), horn = Row("Honk Horn");
    ClickInput(horn);
    Key(17, true); // W, Throttle Up's
    EXPECT_EQ(app.bindings.GetControl("Common", "Honk Horn").code, 17);
    EXPECT_EQ(app.bindings.GetControl("Common", "Throttle Up").code, 0);
    EXPECT_EQ(list->GetItemText(Row("Throttle Up"), 1), "");
    EXPECT_EQ(list->GetItemText(horn, 1), qw::Input(0, 0, 17, 0).ToString());
    EXPECT_EQ(Text("controls message"), "W was taken from Throttle Up.");
    // The Common list goes with every machine's: a key a machine's tool has moves from it too, and
    // the line names the machine.
    ClickInput(brake);
    Key(73, true); // numpad 9, the truck's Raise Bed
    EXPECT_EQ(app.bindings.GetControl("DumpTruck", "Raise Bed").code, 0);
    EXPECT_EQ(app.bindings.GetControl("Common", "Brake").code, 73);
    EXPECT_NE(Text("controls message").find("Raise Bed (Dump Truck)"), std::string::npos) << Text("controls message");
}

// Cancel puts back the bindings the page opened with, after two changes; OK keeps them.
TEST_F(Controls, CancelRestoresTheOpeningBindingsAndOkKeepsThem)
{
    struct Kept
    {
        std::string vehicle, name;
        qw::Input input;
    };
    std::vector<Kept> opening;
    for (const auto& control : app.bindings.GetControls())
        opening.push_back({control->vehicle, control->name, control->input});
    ClickInput(Row("Honk Horn"));
    Key(17, true);
    ClickInput(Row("Brake"));
    Key(48, true);
    ASSERT_EQ(app.bindings.GetControl("Common", "Brake").code, 48);
    Click("cancel button");
    for (const Kept& control : opening)
        EXPECT_EQ(app.bindings.GetControl(control.vehicle, control.name), control.input)
            << control.vehicle << "/" << control.name;
    EXPECT_EQ(list->GetItemText(Row("Throttle Up"), 1), qw::Input(0, 0, 17, 0).ToString());

    // Changed, then OK, then Cancel: the change stays.
    Gui().ShowWindow(page);
    input.Frame();
    Tab("controls tab");
    ClickInput(Row("Brake"));
    Key(48, true);
    Click("ok button");
    Click("cancel button");
    EXPECT_EQ(app.bindings.GetControl("Common", "Brake").code, 48);
}

// A mouse button pressed during a capture ends it without a change; on another key cell it starts
// that row's capture.
TEST_F(Controls, AMouseButtonEndsTheCaptureWithoutAChange)
{
    ClickInput(Row("Brake"));
    ASSERT_TRUE(page->IsCapturing());
    const gui::Point at = list->GetDrawOrigin() + list->ToPixels(list->GetPosition());
    input.MoveTo(at.x + 5, at.y + 5); // the name cell, which cannot be chosen
    input.Press(2);
    input.Release(2);
    EXPECT_FALSE(page->IsCapturing());
    ClickInput(Row("Brake"));
    ClickInput(Row("Honk Horn"));
    ASSERT_TRUE(page->IsCapturing());
    Key(48, true);
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"Common/Honk Horn=0:0:48"});
}

// The hook crane's list is longer than its room: the wheel scrolls it, and only a row shown whole
// takes a click.
TEST_F(Controls, ALongListScrollsAndOnlyAWholeRowStartsACapture)
{
    guiDropDown* categories = Child<guiDropDown>("control category dropdown");
    ASSERT_TRUE(categories->Select("Crane (Hook)"));
    page->FillControlsList();
    input.Frame();
    input.Frame();
    const int last = list->GetItemCount() - 1;
    ASSERT_EQ(list->GetItemText(last, 0), "Disengage Hook");
    ASSERT_FALSE(list->IsRowFullyShown(last));
    // A click on the sliver of the last row in view.
    const gui::Point at = list->GetDrawOrigin() + list->ToPixels(list->GetPosition());
    const int visible = list->GetPixelSize().y / list->GetRowHeight();
    input.MoveTo(at.x + list->GetPixelSize().x * 8 / 10, at.y + visible * list->GetRowHeight() + 1);
    input.Press();
    input.Release();
    EXPECT_FALSE(page->IsCapturing());
    EXPECT_FALSE(list->HasSelection());

    // Rolled towards the player, the list shows its end.
    input.Wheel(-120.0f * 5);
    EXPECT_TRUE(list->IsRowFullyShown(last));
    EXPECT_FALSE(list->IsRowFullyShown(0));
    EXPECT_GT(list->GetScrollOffset().y, 0);
    // Rolled back, its top.
    input.Wheel(120.0f * 5);
    EXPECT_TRUE(list->IsRowFullyShown(0));
}

TEST_F(Options, CancelShowsTheIntroPageAndKeepsTheVolumes)
{
    Begin(ManyModes());
    auto* main = static_cast<game::MainWindow*>(
        game::FindOrCreateScreen(game::MainWindow::kName, [] { return new game::MainWindow(); }));
    guiWindow* intro = game::FindOrCreateScreen("Intro Window", [] { return new FixturePage("Intro Window"); });
    Gui().ShowWindow(main);
    main->ShowPage(page);
    Run(1.25f);
    Tab("audio tab");
    Slide("effects volume slider", 0.5f);
    Click("cancel button");
    Run(1.25f);
    EXPECT_EQ(main->GetPage(), intro);
    EXPECT_TRUE(intro->IsVisible());
    EXPECT_FALSE(page->IsVisible());
    EXPECT_EQ(app.soundVolume, -2000);
}

} // namespace
} // namespace menutest
