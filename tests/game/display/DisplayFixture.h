#pragma once
// The in-game display on a running GUI (null renderer, 800 x 600): its layouts written into a
// temporary "UI" folder, the real level, players and mission managers, the display as the level
// manager's game window, the application's hooks and the sounds recorded, and a result page that
// records the jobs it was shown. Screen tests take the layout folder as a parameter, so the same
// tests run against other layout files.

#include "game/base/GameEnvironment.h"
#include "game/display/DisplayScreens.h"
#include "game/display/GameWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "gui/core/guiMessages.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/manager/guiManager.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiTextBox.h"
#include "services/files/qwFileManager.h"
#include "services/input/qwInputManager.h"
#include "tests/game/missions/RecordingDisplay.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiInput.h"
#include "tests/support/gui/GuiScene.h"
#include "tools/content/ContentHud.h"
#include "world/level/qwLevelMgr.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

using game::Mission;
using game::MissionManager;
using game::UserManager;

namespace displaytest {

// A layout widget's name as a test name: letters and digits kept, everything else '_'.
inline std::string WidgetTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char* c = info.param; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

inline void ExpectColour(const qwColor& c, float r, float g, float b)
{
    EXPECT_NEAR(c.r, r, 1e-4f);
    EXPECT_NEAR(c.g, g, 1e-4f);
    EXPECT_NEAR(c.b, b, 1e-4f);
}

class RecordingSound : public game::MenuSound
{
public:
    void PlayOnce(const std::string& file) override { calls.push_back("once " + file); }
    void PlayMusic(const std::string& folder) override { calls.push_back("music " + folder); }
    void StopMusic() override { calls.push_back("stop music"); }
    void ResumeMusic() override { calls.push_back("resume music"); }
    void PlaySequenceOnce(const std::string& start, const std::string& loop, const std::string& stop) override
    {
        calls.push_back("sequence " + start + "|" + loop + "|" + stop);
    }
    std::vector<std::string> calls;
};

class RecordingApp : public game::AppHooks
{
public:
    RecordingApp() { bindings.AddDefaultControls(); }
    const qw::ControlBindings::List& GetControls() const override { return bindings.GetControls(); }
    bool IsInterfaceMusicMuted() const override { return interfaceMusicMuted; }
    char GetDefaultCamera() const override { return defaultCamera; }
    void SetDefaultCamera(char camera) override
    {
        defaultCamera = camera;
        cameraWrites += camera;
    }
    int GetGraphicDetail() const override { return graphicDetail; }
    bool interfaceMusicMuted = false;
    char defaultCamera = 't';
    std::string cameraWrites; // every DefaultCam write, in order
    int graphicDetail = 2;
    qw::ControlBindings bindings;
};

// A mission of three objectives that records its intro calls.
class StubMission : public Mission
{
public:
    StubMission()
    {
        ObjectiveMap objectives;
        for (int i = 0; i < 3; ++i)
            objectives[i] = std::make_shared<Objective>(Objective{i, "objective " + std::to_string(i), false});
        SetObjectives(std::move(objectives));
    }
    void DoIntro(int start) override { intros.push_back(start); }
    void SwitchedVehicles(int index) override { switchedVehicles.push_back(index); }
    void SwitchedTools(int index) override { switchedTools.push_back(index); }
    std::vector<int> intros;
    std::vector<int> switchedVehicles;
    std::vector<int> switchedTools;
};

// A page listed under a name, counting its showings.
class FixturePage : public guiWindow
{
public:
    explicit FixturePage(const std::string& name) : guiWindow(name, guiCoord(0, 0), guiCoord(100, 100), 9) {}
    void OnShow() override { ++shows; }
    int shows = 0;
};

class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.StartNull());
        Gui().Initialize();
        WriteLayouts({});
        game::Environment::Get().SetApp(&app);
        game::Environment::Get().SetSound(&sound);
        game::RegisterDisplayScreens();
        missions.Pages().SetResultPage(&page);
        game::GameWindowTiming::RefreshAccumulator() = 0.0f;
    }
    void TearDown() override
    {
        game::SetGameDisplay(&levels, nullptr);
        game::ClearScreens();
        game::Environment::Get().SetSound(nullptr);
        game::Environment::Get().SetApp(nullptr);
        scene.Stop();
        delete qwFileManager::GetInstance();
    }
    static void TearDownTestSuite() { delete qwSingleton<qwInputManager>::GetInstance(); }

    virtual void WriteLayouts(std::string_view omit)
    {
        ASSERT_TRUE(content::WriteHudLayouts(dir.Str() + "/UI", omit));
        qwFileManager::GetInstance()->AddSearchPath(dir.Str() + "/UI");
        // Some layouts are named from the game folder, "UI/..." included.
        qwFileManager::GetInstance()->AddSearchPath(dir.Str());
    }
    // The display built from its layout, listed, handed to the level manager and shown for a job
    // in the game mode.
    game::GameWindow* Start(int gameMode)
    {
        levels.SetGameMode(gameMode);
        auto* window = static_cast<game::GameWindow*>(game::FindOrCreateScreen(game::GameWindow::kName));
        if (!window)
            return nullptr;
        game::SetGameDisplay(&levels, window);
        window->Show(true);
        Gui().ShowWindow(window);
        sound.calls.clear();
        return window;
    }
    std::shared_ptr<StubMission> RunMission()
    {
        auto mission = std::make_shared<StubMission>();
        missions.SetMission(mission);
        return mission;
    }
    // Display updates of dt seconds, as the scene update runs them.
    void Update(game::GameWindow& window, float seconds, float dt = 0.25f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            gui::RunWindowPass(window, dt);
    }
    static guiMsgKey Special(int code) { return guiMsgKey(code, true, false, false, false); }
    static guiMsgKey Typed(int code, bool shift = false, bool alt = false)
    {
        return guiMsgKey(code, false, shift, alt, false);
    }
    template <class T> static T* Child(game::GameWindow& window, const char* name)
    {
        T* out = nullptr;
        window.GetChild(name, out);
        return out;
    }
    static bool Visible(game::GameWindow& window, const char* name)
    {
        guiGlyph* glyph = window.FindByName(name);
        return glyph && glyph->IsVisible();
    }
    static std::string Text(game::GameWindow& window, const char* name)
    {
        guiTextBox* box = Child<guiTextBox>(window, name);
        return box ? box->GetText() : std::string("<none>");
    }
    static qwColor TextColour(game::GameWindow& window, const char* name)
    {
        guiTextBox* box = Child<guiTextBox>(window, name);
        return box && box->GetInnerText() ? box->GetInnerText()->GetColor() : qwColor();
    }
    // The display places its panels against the screen's edges; the test layout's panels are
    // brought back to where the layout has them, so the mouse can reach their buttons.
    static void PanelsInView(game::GameWindow& hud)
    {
        const std::pair<const char*, guiCoord> panels[] = {{"switch vehicle group", guiCoord(0, 500)},
                                                           {"music radio group", guiCoord(240, 540)},
                                                           {"camera group", guiCoord(560, 0)}};
        for (const auto& [name, at] : panels)
            if (guiGlyph* panel = hud.FindByName(name))
                panel->SetPosition(at);
    }
    // A click at the centre of the display's button (or check box), with a frame before it so the
    // hit rectangles are laid out.
    void ClickButton(game::GameWindow& hud, const char* name)
    {
        guiButton* button = Child<guiButton>(hud, name);
        ASSERT_NE(button, nullptr) << name;
        input.Frame();
        const gui::Rect rect = button->GetHitRect();
        input.Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    guiManager& Gui() { return scene.Gui(); }

    bftest::GuiScene scene;
    bftest::GuiInput input{scene};
    bftest::TempDir dir;
    qwLevelMgr levels;
    UserManager users;
    MissionManager missions;
    RecordingApp app;
    RecordingSound sound;
    bftest::RecordingResultPage page;
};

} // namespace displaytest
