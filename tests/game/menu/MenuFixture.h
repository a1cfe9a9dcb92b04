#pragma once
// The menus on a running GUI (null renderer, 800 x 600): the layouts the game ships written into a
// temporary "UI" folder, the real level manager for the game mode, the application's hooks and the
// menu sounds recorded, and page windows that count their showings registered under the screens'
// lookup names.

#include "game/AppHooks.h"
#include "game/menu/MenuSound.h"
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

// The application's side, kept in plain fields.
class RecordingApp : public game::AppHooks
{
public:
    void SetQuit(bool q) override { quit = q; }
    bool IsInterfaceMusicMuted() const override { return interfaceMusicMuted; }
    void SetInterfaceMusicMuted(bool muted) override { interfaceMusicMuted = muted; }
    bool quit = false;
    bool interfaceMusicMuted = false;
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
        ASSERT_TRUE(scene.StartNull());
        Gui().Initialize();
        ASSERT_TRUE(content::WriteMenuLayouts(dir.Str() + "/UI"));
        qwFileManager::GetInstance()->AddSearchPath(dir.Str() + "/UI");
        game::SetAppHooks(&app);
        game::SetMenuSound(&sound);
        for (const char* name :
             {"Select Vehicle Window", "Select Jobsite Window", "Choose Player Window", "Options Window"})
            game::RegisterScreen(name, [name] { return new FixturePage(name); });
    }
    void TearDown() override
    {
        game::ClearScreens();
        game::SetMenuSound(nullptr);
        game::SetAppHooks(nullptr);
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
