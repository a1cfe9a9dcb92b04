#pragma once
// The menus on a running GUI (null renderer, 800 x 600): the layouts the game ships written into a
// temporary "UI" folder, the real level manager for the game mode, the application's hooks and the
// menu sounds recorded, and page windows that count their showings registered under the screens'
// lookup names.

#include "game/base/GameEnvironment.h"
#include "game/menu/DisplayModes.h"
#include "game/menu/ScreenRegistry.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "services/files/qwFileManager.h"
#include "services/input/qwInputManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiInput.h"
#include "tests/support/gui/GuiScene.h"
#include "tools/content/ContentMenus.h"
#include "world/level/qwLevelMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace menutest {

// Every sound and music call, as text.
class RecordingSound : public game::MenuSound
{
public:
    void PlayOnce(const std::string& file) override { calls.push_back("once " + file); }
    void PlayMusic(const std::string& folder) override { calls.push_back("music " + folder); }
    void StopMusic() override { calls.push_back("stop music"); }
    void SetSoundMuted(bool muted) override { soundMuted = muted; }
    bool IsSoundMuted() const override { return soundMuted; }
    void SetMusicMuted(bool muted) override { musicMuted = muted; }
    bool IsMusicMuted() const override { return musicMuted; }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    std::vector<std::string> calls;
    bool soundMuted = false;
    bool musicMuted = false;
};

// The application's side, kept in plain fields; the bindings are the built-in defaults and the
// display modes the game's own.
class RecordingApp : public game::AppHooks
{
public:
    RecordingApp() { bindings.AddDefaultControls(); }

    void SetQuit(bool q) override { quit = q; }
    bool IsInterfaceMusicMuted() const override { return interfaceMusicMuted; }
    void SetInterfaceMusicMuted(bool muted) override { interfaceMusicMuted = muted; }
    void SetSoundVolume(int volume) override { soundVolume = volume; }
    int GetSoundVolume() const override { return soundVolume; }
    void SetMusicVolume(int volume) override { musicVolume = volume; }
    int GetMusicVolume() const override { return musicVolume; }
    void SetGraphicDetail(int level) override { detail = level; }
    int GetGraphicDetail() const override { return detail; }
    const qw::ControlBindings::List& GetControls() const override { return bindings.GetControls(); }
    void SetControl(const std::string& vehicle, const std::string& name, const qw::Input& input) override
    {
        bindings.SetControl(vehicle, name, input);
        controlsSet.push_back(vehicle + "/" + name + "=" + std::to_string(input.control_type) + ":" +
                              std::to_string(input.control_number) + ":" + std::to_string(input.code));
    }
    const std::vector<game::Resolution>& GetAllowedModes() const override { return allowed; }
    game::Resolution DescribeDisplayMode(const game::DisplayMode& mode) const override
    {
        return game::DescribeDisplayMode(mode);
    }
    gfx::WindowHost* GetGraphicsWindow() const override { return window; }

    bool quit = false;
    bool interfaceMusicMuted = false;
    int soundVolume = 0;
    int musicVolume = 0;
    int detail = 2;
    qw::ControlBindings bindings;
    std::vector<std::string> controlsSet;
    std::vector<game::Resolution> allowed = game::OfferedResolutions();
    gfx::WindowHost* window = nullptr;
};

// A page that counts its showings.
class FixturePage : public guiWindow
{
public:
    explicit FixturePage(const std::string& name) : guiWindow(name, guiCoord(0, 0), guiCoord(100, 100), 9) {}
    void OnShow() override { ++shows; }
    int shows = 0;
};

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Begin([this] { return scene.StartNull(); });
    }
    // The renderer started by start, then the GUI, the layouts and the hooks.
    void Begin(const std::function<bool()>& start)
    {
        ASSERT_TRUE(start());
        Gui().Initialize();
        ASSERT_TRUE(content::WriteMenuLayouts(dir.Str() + "/UI"));
        qwFileManager::GetInstance()->AddSearchPath(dir.Str() + "/UI");
        game::Environment::Get().SetApp(&app);
        game::Environment::Get().SetSound(&sound);
        for (const char* name :
             {"Select Vehicle Window", "Select Jobsite Window", "Choose Player Window", "Options Window"})
            game::RegisterScreen(name, [name] { return new FixturePage(name); });
    }
    void TearDown() override
    {
        game::ClearScreens();
        game::Environment::Get().SetSound(nullptr);
        game::Environment::Get().SetApp(nullptr);
        scene.Stop();
        delete qwFileManager::GetInstance();
    }
    static void TearDownTestSuite() { delete qwSingleton<qwInputManager>::GetInstance(); }

    guiManager& Gui() { return scene.Gui(); }
    // A listed, closed screen, as the start-up and the menus make them.
    template <class T> T* Screen(const std::string& name) { return static_cast<T*>(game::FindOrCreateScreen(name)); }
    // GUI updates of dt seconds with a frame after each.
    void Run(float seconds, float dt = 0.125f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            input.Frame(dt);
    }

    bftest::GuiScene scene;
    bftest::GuiInput input{scene};
    bftest::TempDir dir;
    qwLevelMgr levels;
    RecordingApp app;
    RecordingSound sound;
};

} // namespace menutest
