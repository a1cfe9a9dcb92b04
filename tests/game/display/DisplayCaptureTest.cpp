// Offscreen pictures of the in-game display during a career job (over a lit stretch of ground) and
// of the result page, drawn by the OpenGL device (EGL without a surface, Mesa's software
// rasteriser) and saved as screenshots in the build tree, where a developer can look at them. They are not compared
// with reference pictures; a cheap check on the saved files catches a blank, single-colour or unchanged frame.

#include "game/base/GameEnvironment.h"
#include "game/display/DisplayScreens.h"
#include "game/display/GameWindow.h"
#include "game/display/MissionCompleteWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "gui/manager/guiManager.h"
#include "platform/gfx/Device.h"
#include "render/frame/qwLight.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "services/files/qwFileManager.h"
#include "tests/app/Pictures.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "tools/content/ContentHud.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/terrain/qwTerrainRender.h"

#include <filesystem>
#include <memory>

using game::MissionDetail;
using game::MissionManager;
using game::User;
using game::UserManager;

namespace displaytest {
namespace {

namespace fs = std::filesystem;

double ShareDiffering(const bftest::Picture& a, const bftest::Picture& b)
{
    std::size_t differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.At(x, y) != b.At(x, y);
    return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

class DisplayCapture : public bftest::GuiGlTest
{
protected:
    void SetUp() override
    {
        GuiGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Gui().Initialize();
        ASSERT_TRUE(content::WriteHudLayouts(dir.Str() + "/UI"));
        qwFileManager::GetInstance()->AddSearchPath(dir.Str() + "/UI");
        qwFileManager::GetInstance()->AddSearchPath(dir.Str());
        // The result page's thumbs-up, from the game folder.
        dir.Write(game::MissionCompleteWindow::kThumbsUp, terrain_test::ColourBmp(64, 64, [](int x, int y) {
                      return 0x20A040u + std::uint32_t((x + y) % 32);
                  }));
        game::RegisterDisplayScreens();
        missions.Pages().SetResultPage(&results);
        game::GameWindowTiming::RefreshAccumulator() = 0.0f;
        fs::create_directories(kOutput);
    }
    void TearDown() override
    {
        if (terrain)
            terrain->Release();
        game::SetGameDisplay(&levels, nullptr);
        levels.DeleteLevel();
        game::ClearScreens();
        GuiGlTest::TearDown();
        delete qwFileManager::GetInstance();
    }
    guiManager& Gui() { return scene.Gui(); }

    // Rolling ground with a colour map of many shades under a light from above, seen from above the
    // near edge: what lies under the display during a job.
    void AddGround()
    {
        using terrain_test::ColourBmp;
        dir.Write("height.bmp",
                  terrain_test::HeightMapBmp(33, 33, [](int c, int r) { return std::uint8_t(96 + (c * r) % 64); }));
        dir.Write("colour.bmp", ColourBmp(64, 64, [](int x, int y) {
                      return (std::uint32_t(120 + x) << 16) | (std::uint32_t(80 + y * 2) << 8) | 0x30u;
                  }));
        dir.Write("detail.bmp", ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
        dir.Write("overlay.bmp", ColourBmp(8, 8, [](int, int) { return 0xFF0000u; }));
        terrain = new qwTerrain();
        terrain->AddRef();
        ASSERT_TRUE(terrain->Build("height.bmp", 64, 10, 64, "colour.bmp", "detail.bmp", true, 3, "overlay.bmp"));
        auto* root = new qwScene();
        root->AddObject(terrain->Drawing().GetRender());
        root->AddObject(new qwLight(3, {0, 0, 0}, {0, -1, 0}));
        qwGraphicsManager& graphics = scene.Graphics();
        graphics.AddObject(root);
        graphics.SetAmbientLight(0.2f, 0.2f, 0.2f, 1);
        qwGraphicsManager::SetClearColor(0xFF6080A0u);
        graphics.SetCamera(nullptr, false);
        gfx::Device* device = graphics.GetDevice();
        const qwVector3 eye(32, 30, -12), centre(32, terrain->GetHeight(32, 32), 32);
        device->SetTransform(gfx::ts::View, math::LookAtLH(eye, centre, {0, 1, 0}));
        device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
    }

    // A few frames, then the back buffer saved as "<name>.bmp" in the build tree (an older picture
    // of that name gives way) and read back.
    bftest::Picture Capture(const std::string& name)
    {
        for (int i = 0; i < 3; ++i) {
            Gui().Update(0.01f);
            scene.RunFrames(1);
        }
        const fs::path file = fs::path(kOutput) / (name + ".bmp");
        fs::remove(file);
        EXPECT_TRUE(scene.Graphics().SaveScreenshot(&host, (fs::path(kOutput) / name).string()));
        bftest::Picture picture;
        EXPECT_TRUE(bftest::LoadBmp(file, picture)) << file;
        return picture;
    }

    static constexpr const char* kOutput = BF_CAPTURE_DIR;
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd{dir.Path()};
    qwTerrain* terrain = nullptr;
    qwLevelMgr levels;
    UserManager users;
    MissionManager missions;
    game::ResultPage results;
    std::shared_ptr<qwLevel> level = std::make_shared<qwLevel>();
};

TEST_F(DisplayCapture, TheCareerDisplayAndTheResultPageDrawDistinctFullPictures)
{
    // A career job under way: the clock, a message, a tip and the countdown.
    ASSERT_NO_FATAL_FAILURE(AddGround());
    levels.SetGameMode(game::GameWindow::kCareer);
    levels.SetLevel(level.get(), false);
    auto* display = dynamic_cast<game::GameWindow*>(game::FindOrCreateScreen(game::GameWindow::kName));
    ASSERT_NE(display, nullptr);
    game::SetGameDisplay(&levels, display);
    MissionDetail detail;
    detail.id = 1;
    detail.pay = 2000;
    detail.equipcost = 400;
    detail.perfectspeed = 120;
    detail.worstspeed = 600;
    display->SetMissionDetail(detail);
    display->Show(true);
    Gui().ShowWindow(display);
    display->SetPaused(false, true);
    display->ShowMessage(true, "Get to work!");
    display->ShowTip("Dig the trench to the marked depth");
    display->SetTimeRemaining(95.0f);
    display->ShowTimer(true);
    Gui().Update(1.5f);
    const bftest::Picture hud = Capture("career_display");

    // The job is scored: the result page replaces the display.
    User::MissionScore record;
    record.id = 1;
    record.passed = true;
    record.speed = 50;
    record.accuracy = 90;
    record.safety = 70;
    record.total = User::Total(record);
    record.bonus = 243;
    record.money = 1472;
    const std::string comments = "<text>Clean work, on time.</text>";
    results.ShowResult(record, comments, 37.0f);
    auto* page = dynamic_cast<game::MissionCompleteWindow*>(Gui().FindWindow(game::MissionCompleteWindow::kName));
    ASSERT_NE(page, nullptr);
    // With the contract's pay, which a job started through the mission manager would have left there.
    page->Fill(detail, record, comments, 37.0f);
    ASSERT_TRUE(page->IsVisible());
    const bftest::Picture result = Capture("result_page");

    for (const bftest::Picture* picture : {&hud, &result}) {
        ASSERT_EQ(picture->width, 800);
        ASSERT_EQ(picture->height, 600);
        const bftest::ColourCensus census = bftest::CountColours(*picture);
        EXPECT_GT(census.distinct, 16u);
        EXPECT_LE(census.commonest, 0.9);
    }
    EXPECT_GE(ShareDiffering(hud, result), 0.05);
}

} // namespace
} // namespace displaytest
