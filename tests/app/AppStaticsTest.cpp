// The program's static objects as the executable builds them: linked with the real static-object
// file, so everything here runs after the runtime built the managers in their fixed order.

#include "app/Brickfall.h"
#include "app/Services.h"
#include "app/StaticManagers.h"
#include "tests/app/AppHarness.h"

#include <filesystem>

using game::MissionManager;
using game::qwScriptingEngine;
using game::UserManager;

namespace bftest {
namespace {

TEST(AppStatics, ManagersAreBuiltBeforeMainInTheirOrder)
{
    // The shadow singleton and the mesh cache log nothing: members of one object are built in the
    // order of their addresses, so theirs place them after the particle manager, shadows first.
    // The GUI manager logs nothing either; it is the first member.
    const auto* gui = reinterpret_cast<const char*>(guiManager::GetInstance());
    const auto* particles = reinterpret_cast<const char*>(ParticleManager::GetInstance());
    ASSERT_NE(gui, nullptr);
    EXPECT_LT(gui, reinterpret_cast<const char*>(SoundWizard::GetInstance()));
    const auto* shadows = reinterpret_cast<const char*>(ShadowWizard::GetInstance());
    const auto* meshes = reinterpret_cast<const char*>(MeshManager::GetInstance());
    ASSERT_TRUE(particles && shadows && meshes);
    EXPECT_LT(reinterpret_cast<const char*>(SoundWizard::GetInstance()), particles);
    EXPECT_TRUE(ParticleManager::GetInstance()->GetRecords().empty());
    EXPECT_LT(particles, shadows);
    EXPECT_LT(shadows, meshes);
    // The level manager logs nothing: it stands between the mesh cache and the players, and the
    // input manager it made answers keys and devices with its callbacks (no level yet).
    const auto* levels = reinterpret_cast<const char*>(qwLevelMgr::GetInstance());
    ASSERT_NE(levels, nullptr);
    EXPECT_LT(meshes, levels);
    EXPECT_LT(levels, reinterpret_cast<const char*>(UserManager::GetInstance()));
    EXPECT_LT(reinterpret_cast<const char*>(UserManager::GetInstance()),
              reinterpret_cast<const char*>(MissionManager::GetInstance()));
    EXPECT_LT(reinterpret_cast<const char*>(MissionManager::GetInstance()),
              reinterpret_cast<const char*>(TreeManager::GetInstance()));
    qwInputManager* input = qwSingleton<qwInputManager>::GetInstance();
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->GetKeyCallback()(65, true));
    EXPECT_TRUE(input->GetDeviceCallback()(0, 1, 2, false));
    EXPECT_FLOAT_EQ(ShadowWizard::GetInstance()->position[1], 20.0f);
    EXPECT_EQ(MeshManager::GetInstance()->GetCachedCount(), 0u);

    ASSERT_NE(Brickfall::GetInstance(), nullptr);
    EXPECT_EQ(static_cast<qwApp*>(Brickfall::GetInstance()), qwApp::GetInstance());
    EXPECT_EQ(Brickfall::GetInstance()->GetTitle(), "Brickfall");
    EXPECT_EQ(Brickfall::GetInstance()->GetClassName(), "Brickfall");
    // The tree and voice-over managers log nothing: they follow the radio stations, trees first.
    const auto* trees = reinterpret_cast<const char*>(TreeManager::GetInstance());
    const auto* potty = reinterpret_cast<const char*>(PottyManager::GetInstance());
    ASSERT_TRUE(trees && potty);
    EXPECT_LT(reinterpret_cast<const char*>(StationManager::GetInstance()), trees);
    EXPECT_LT(trees, potty);
    // The scripting engine comes last and runs Python before main.
    ASSERT_NE(qwScriptingEngine::GetInstance(), nullptr);
    EXPECT_LT(reinterpret_cast<const char*>(PottyManager::GetInstance()),
              reinterpret_cast<const char*>(qwScriptingEngine::GetInstance()));
    EXPECT_EQ(qwScriptingEngine::GetInstance()->GetHome(), "Scripts");
    EXPECT_TRUE(qwScriptingEngine::GetInstance()->IsRunning());
    EXPECT_NE(SoundWizard::GetInstance(), nullptr);
    EXPECT_NE(StationManager::GetInstance(), nullptr);
    EXPECT_FLOAT_EQ(game::g_MainPagePosition.x, 0.2568f);
    EXPECT_FLOAT_EQ(game::g_MainPageSize.y, 0.6836f);
}

TEST(AppStatics, StaticApplicationRunsFromInitToShutdown)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.Path());
    SteppingClock clock;
    Brickfall& app = *Brickfall::GetInstance();
    qwInputManager* madeAtStartUp = qwSingleton<qwInputManager>::GetInstance();
    ASSERT_NE(madeAtStartUp, nullptr);
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
    EXPECT_EQ(Physics::GetInstance(), nullptr);

    madeAtStartUp->SetBackend(std::make_unique<FakeInputBackend>());
    UseNullDevice(true);
    FixedWindowHost graphicsWindow;
    app.SetGraphicsWindow(&graphicsWindow);
    clock.SetStep(0.01);
    ASSERT_TRUE(app.Init(""));
    EXPECT_EQ(qwInputManager::GetInstance(), madeAtStartUp);
    EXPECT_NE(qwGraphicsManager::GetInstance(), nullptr);
    EXPECT_NE(Physics::GetInstance(), nullptr);
    for (int i = 0; i < 10; ++i)
        app.Frame();
    app.SetQuit(true);
    app.Frame();
    EXPECT_TRUE(app.IsQuitPosted());
    EXPECT_EQ(app.GetExitCode(), 0);
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
    EXPECT_EQ(Physics::GetInstance(), nullptr);
    EXPECT_EQ(qwSingleton<qwInputManager>::GetInstance(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Brickfall.cfg"));
    app.SetGraphicsWindow(nullptr);
}

} // namespace
} // namespace bftest
