#pragma once
// The shipped missions played headless: the in-game display over the jobsites the shipped level
// scripts build (null renderer, the generated machines and the game folder's content), the real
// level, mission and player managers with an easy player chosen, the shipped scripts compiled as
// the game compiles them, and a recording result page. A job starts as the vehicle page and the
// contract page start it: the mission is built, the display shown, the intro begun from black.

#include "tests/game/content/MissionScriptsFixture.h"
#include "tests/game/display/JobsiteFixture.h"

#include "game/base/GameEnvironment.h"
#include "game/missions/Mission.h"
#include "gui/drawing/guiImage.h"

#include <cstdlib>
#include <memory>
#include <string>

using game::MissionDetail;
using game::User;

namespace contenttest {

class MissionPlay : public displaytest::JobsiteTest
{
protected:
    static constexpr int kEsc = 27;

    void SetUp() override
    {
        JobsiteTest::SetUp();
        if (HasFatalFailure())
            return;
        // The jobsites' maps, models and textures, as the game folder holds them.
        std::filesystem::copy(std::filesystem::path(std::getenv("BF_GAME_DIR")) / "Resources", dir.Path() / "Resources",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        scripts = std::make_unique<bftest::ScriptSession>();
        ASSERT_NO_FATAL_FAILURE(StartShippedScripts(dir, *scripts));
        auto player = std::make_shared<User>(0, "Tester");
        player->SetDifficulty(User::kEasy);
        users.AddUser(player);
        users.SelectUser(0);
    }
    void TearDown() override
    {
        missions.ReleaseMission();
        game::SetGameDisplay(&levels, nullptr);
        levels.Reset();
        scripts.reset();
        JobsiteTest::TearDown();
    }

    MissionDetail Detail(int id)
    {
        for (const MissionDetail& d : missions.EnumAvailable())
            if (d.id == id)
                return d;
        ADD_FAILURE() << "no mission " << id;
        return {};
    }
    // The job started as the menus start it; null when the mission was not built.
    game::GameWindow* Begin(const MissionDetail& detail)
    {
        levels.SetGameMode(detail.training >= 0 ? game::GameWindow::kTraining : game::GameWindow::kCareer);
        auto* hud = static_cast<game::GameWindow*>(game::FindOrCreateScreen(game::GameWindow::kName));
        if (!hud)
            return nullptr;
        hud->SetReturnWindow(nullptr);
        game::SetGameDisplay(&levels, hud);
        if (!missions.CreateMission(detail))
            return nullptr;
        hud->Show(true);
        Gui().ShowWindow(hud);
        missions.StartIntro();
        Gui().BlackOut(true);
        return hud;
    }
    // One frame of the game: physics, the jobsite, the mission's clock, the GUI and the scene.
    void Frame()
    {
        const float dt = physics->GetFixedStep();
        physics->StepOnce(dt, physics->GetSubsteps());
        levels.Update(dt);
        missions.Update(dt);
        input.Frame(dt);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    int FramesPerSecond() const { return static_cast<int>(1.0f / physics->GetFixedStep() + 0.5f); }
    // Whether the screen is back from black.
    bool FadedIn()
    {
        guiImage* fade = Gui().GetFadeImage();
        return !fade || !fade->IsVisible() || fade->GetColor().a < 0.05f;
    }

    std::unique_ptr<bftest::ScriptSession> scripts;
};

} // namespace contenttest
