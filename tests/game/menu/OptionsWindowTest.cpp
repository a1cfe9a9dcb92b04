// The options page on the shipped layouts, over a null graphics device whose mode list each test
// chooses: the mode list and the resolution slider, applying a mode with OK, detail and volumes,
// the sound switches, the control bindings with their key and joystick capture, and cancel.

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
    void Begin(std::vector<gfx::DisplayMode> modes, bool firstStart = false, Format desktop = Format::X8R8G8B8)
    {
        gfx::null::Profile profile = gfx::null::DefaultProfile();
        profile.adapters[0].modes = std::move(modes);
        profile.adapters[0].desktop.format = desktop;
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

TEST_F(Options, ACurrentModeOutsideTheListLeavesTheTextAndTheSlider)
{
    Begin({{1024, 768, 60, Format::X8R8G8B8}, {1280, 1024, 60, Format::X8R8G8B8}});
    ASSERT_EQ(ModeTexts(), (std::vector<std::string>{"1024x768", "1280x1024"}));
    EXPECT_EQ(Text("resolution text"), "");
    EXPECT_NEAR(SliderValue("resolution slider"), 0.0f, 0.01f);
    Slide("resolution slider", 1.0f);
    Child<guiTextBox>("resolution text")->SetText("kept");
    Gui().CloseWindow(page, 1);
    Show();
    EXPECT_EQ(Text("resolution text"), "kept");
    EXPECT_NEAR(SliderValue("resolution slider"), 1.0f, 0.01f);
}

TEST_F(Options, OneModeHasNoStepAndNoModeMakesTheSliderAndOkInert)
{
    Begin({{800, 600, 60, Format::X8R8G8B8}, {1920, 1080, 60, Format::X8R8G8B8}});
    EXPECT_EQ(ModeTexts(), std::vector<std::string>{"800x600"});
    EXPECT_EQ(page->GetSliderStep(), 0.0f);
    EXPECT_EQ(Text("resolution text"), "800x600");
    EXPECT_NEAR(SliderValue("resolution slider"), 0.0f, 0.01f);
    Slide("resolution slider", 1.0f);
    EXPECT_EQ(page->GetSelectedMode(), 0);
    EXPECT_FALSE(page->IsModeChangePending());
}

TEST_F(Options, NoAllowedModeLeavesEverythingAsItWas)
{
    Begin({{1920, 1080, 60, Format::X8R8G8B8}});
    EXPECT_TRUE(page->GetModes().empty());
    Slide("resolution slider", 1.0f);
    page->ResolutionChanged(0.7f);
    EXPECT_FALSE(page->IsModeChangePending());
    // Full screen sets the change pending, yet there is nothing OK could apply.
    Click("fullscreen checkbox");
    EXPECT_TRUE(page->GetModes().empty());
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
    // A release is ignored; the press binds.
    EXPECT_TRUE(Key(30, false));
    EXPECT_TRUE(page->IsCapturing());
    EXPECT_TRUE(Key(30, true));
    EXPECT_FALSE(page->IsCapturing());
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"Common/Throttle Up=0:0:30"});
    EXPECT_EQ(list->GetItemText(row, 1), qw::Input(0, 0, 30, 0).ToString());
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
    EXPECT_TRUE(Key(30, true));
    EXPECT_EQ(app.controlsSet, std::vector<std::string>{"DumpTruck/Raise Bed=0:0:30"});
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

TEST_F(Options, CancelShowsTheIntroPageAndUndoesNothing)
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
