// The game folder holds every file the game asks for: what the start-up and the screens open through
// the file manager (recorded as they open it), the fixed names of the game's flow (layouts, sounds,
// voice-overs, pictures, music folders, the jobsite world's models and textures), and the pictures
// and fonts the shipped layouts name.

#include "tests/app/AppHarness.h"
#include "tests/game/content/GameFolder.h"

#include "game/base/GameEnvironment.h"
#include "game/career/CareerStatusWindow.h"
#include "game/career/ChoosePlayerWindow.h"
#include "game/career/ContractWindow.h"
#include "game/career/DifficultyDropDown.h"
#include "game/career/PlayerPopup.h"
#include "game/display/GameWindow.h"
#include "game/display/HelpWindow.h"
#include "game/display/MissionCompleteWindow.h"
#include "game/freeplay/SelectJobsiteWindow.h"
#include "game/freeplay/SelectVehicleWindow.h"
#include "game/menu/CreditsWindow.h"
#include "game/menu/DebugWindow.h"
#include "game/menu/MainWindow.h"
#include "game/menu/OptionsWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "services/base/FileIterator.h"
#include "services/sound/StationManager.h"
#include "tools/content/WorldContent.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using game::MissionDetail;
using game::MissionManager;

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// The nine fonts the start-up loads by name, each from "<name>.qwff"; "System" is made from a
// face of the system.
const char* const kFonts[] = {"fg_mcn12", "fg_mcn14", "fg_mcn16", "fg_dcn14", "fg_dcn16",
                              "fg_d18",   "fg_d20",   "fg_d24",   "fg_d26"};

// The screens' layout files as their code names them.
std::vector<std::string> LayoutNames()
{
    return {game::MainWindow::kLayout,
            "UI/common/intro.qwb",
            game::OptionsWindow::kLayout,
            "common\\video_options.qwb",
            "common\\audio_options.qwb",
            "common\\controls_options.qwb",
            game::SelectVehicleWindow::kLayout,
            game::SelectJobsiteWindow::kLayout,
            game::ChoosePlayerWindow::kLayout,
            game::PlayerPopup::kLayout,
            game::DifficultyDropDown::kLayout,
            game::CareerStatusWindow::kLayout,
            game::ContractWindow::kLayout,
            game::ContractWindow::kCreatedLayout,
            game::CreditsWindow::kLayout,
            game::DebugWindow::kLayout,
            game::HelpWindow::kLayout,
            game::HelpWindow::kControlsLayout,
            game::HelpWindow::kMissionLayout,
            game::GameWindow::kLayout,
            game::QuitPopup::kLayout,
            game::MissionCompleteWindow::kLayout,
            "common\\messagebox.qwb"};
}

// The OGG tracks of a music folder, as the sound manager lists them.
int Tracks(const std::string& folder)
{
    int n = 0;
    for (FileIterator it(folder + "\\*.ogg"); !it.AtEnd(); ++it)
        ++n;
    return n;
}

class DataFiles : public GameFolderTest
{
protected:
    static bool Found(const std::string& name)
    {
        qwManagedStream stream;
        return qwFileManager::GetInstance()->Open(stream, name, true);
    }
};

TEST_F(DataFiles, EveryFixedNameOfTheGamesFlowIsInTheGameFolder)
{
    std::vector<std::string> names = LayoutNames();
    for (const char* splash : {"UI\\Penmark_splash.bmp", "UI\\BFlogo.bmp", "UI\\splash.bmp"})
        names.push_back(splash);
    for (const char* font : kFonts)
        names.push_back(std::string(font) + ".qwff");
    names.insert(names.end(),
                 {"UI\\common\\Loading_Tire.tga", "Cursor.tga", "Sounds/button_click.wav", "Sounds\\garage.wav",
                  game::GameWindowPanels::kSpecialSound, game::MissionCompleteWindow::kThumbsUp,
                  game::MissionCompleteWindow::kThumbsDown, "Data/Stations.xml"});
    MissionManager missions;
    int voiceOvers = 0;
    for (int table = 0; table < 5; ++table)
        for (const std::string& file : missions.Supervisor().GetVoiceOvers(table)) {
            names.push_back(file);
            ++voiceOvers;
        }
    EXPECT_EQ(voiceOvers, 44);
    for (int i = 0; i < 3; ++i) {
        names.push_back("Sounds\\Voiceovers\\RadioInPlayer\\RadioInPlayer" + std::to_string(i) + ".wav");
        names.push_back("Sounds\\Voiceovers\\RadioInSupervisor\\RadioInSupervisor" + std::to_string(i) + ".wav");
    }
    for (int id = 1; id <= 4; ++id)
        names.push_back("Resources/Previews/jobsite_" + std::to_string(id) + ".bmp");
    for (int id = 1; id <= 15; ++id)
        names.push_back("Resources/Previews/mission_" + std::to_string(id) + ".bmp");
    for (const std::string& file : content::WorldManifest())
        names.push_back(file);
    for (const std::string& name : names)
        EXPECT_TRUE(Found(name)) << name;

    // The music folders: the menus' and each station's hold tracks.
    EXPECT_GE(Tracks(game::kInterfaceMusic), 2);
    StationManager stations;
    stations.Load("Data/Stations.xml");
    EXPECT_EQ(stations.GetStations().size(), 5u);
    for (const StationManager::Station& station : stations.GetStations())
        EXPECT_GE(Tracks(station.folder), 1) << station.folder;
}

TEST_F(DataFiles, EveryPictureAndFontTheLayoutsNameIsInTheGameFolder)
{
    std::set<std::string> pictures, fonts;
    for (const std::string& layout : LayoutNames()) {
        const Loaded loaded = Load(layout);
        ASSERT_NE(loaded.root.Get(), nullptr) << layout;
        ForEach(*loaded.root, [&](const guiGlyph& glyph) {
            if (&glyph.GetTypeRecord() == &gui::kinds::Image()) {
                const std::string& file = static_cast<const guiImage&>(glyph).GetFilename();
                if (!file.empty())
                    pictures.insert(file);
            } else if (&glyph.GetTypeRecord() == &gui::kinds::Text()) {
                fonts.insert(static_cast<const guiText&>(glyph).GetFont());
            }
        });
    }
    EXPECT_FALSE(pictures.empty());
    for (const std::string& picture : pictures)
        EXPECT_TRUE(Found(picture)) << picture;
    ASSERT_FALSE(fonts.empty());
    for (const std::string& font : fonts) {
        if (font == "System")
            continue;
        EXPECT_NE(std::find(std::begin(kFonts), std::end(kFonts), font), std::end(kFonts)) << font;
        EXPECT_TRUE(Found(font + ".qwff")) << font;
    }
}

// The real start-up on a copy of the game folder, through the splash to the main menu, then every
// screen the game builds on demand: whatever it opens through the file manager is there, but for
// the files the game writes itself.
class DataStartUp : public bftest::AppHarness
{
protected:
    // The game folder copied into the test's working folder, so the files the game writes stay out
    // of the generated one.
    void CopyGameFolder()
    {
        ASSERT_FALSE(GameFolder().empty());
        for (const auto& entry : fs::directory_iterator(GameFolder()))
            if (entry.is_directory())
                fs::copy(entry.path(), dir.Path() / entry.path().filename(), fs::copy_options::recursive);
            else if (entry.is_regular_file())
                fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
    }
    // Every name opened from now on, and those that were not there.
    void Record()
    {
        qwFileManager::SetOpenRecorder([this](std::string_view name, bool found) {
            opened.emplace_back(name);
            if (!found)
                missing.emplace_back(name);
            else
                found_.emplace(name);
        });
    }
    // The names no reader found, each once: an image is looked for on disk before the file
    // manager's search folders are tried under the same name.
    std::vector<std::string> NeverFound() const
    {
        std::vector<std::string> never;
        for (const std::string& name : missing)
            if (!found_.count(name) && std::find(never.begin(), never.end(), name) == never.end())
                never.push_back(name);
        return never;
    }
    void TearDown() override
    {
        qwFileManager::SetOpenRecorder({});
        bftest::AppHarness::TearDown();
    }
    // Leaves out the game's own files, written when it first saves them: the players, the settings.
    static std::vector<std::string> WithoutOwnFiles(std::vector<std::string> names)
    {
        std::erase_if(names, [](const std::string& name) {
            for (const char* own : {"Users.xml", "controls.xml", "Brickfall.cfg"})
                if (name.find(own) != std::string::npos)
                    return true;
            return false;
        });
        return names;
    }

    std::vector<std::string> opened, missing;

private:
    std::set<std::string> found_;
};

TEST_F(DataStartUp, EveryFileTheStartUpAndTheScreensOpenIsInTheGameFolder)
{
    ASSERT_NO_FATAL_FAILURE(CopyGameFolder());
    Record();
    InitApp();
    FinishSplash();
    FrameAfter(0.1);
    for (const char* screen : {game::GameWindow::kName, game::HelpWindow::kName, game::QuitPopup::kName,
                               game::MissionCompleteWindow::kName, game::CareerStatusWindow::kName})
        EXPECT_NE(game::FindOrCreateScreen(screen), nullptr) << screen;
    FrameAfter(0.1);
    qwFileManager::SetOpenRecorder({});
    EXPECT_TRUE(app->Shutdown());

    EXPECT_EQ(WithoutOwnFiles(NeverFound()), std::vector<std::string>{});
    // The recording saw the screens' layouts and the fonts.
    for (const char* expected : {game::MainWindow::kLayout, game::GameWindow::kLayout, "fg_d18.qwff"})
        EXPECT_NE(std::find(opened.begin(), opened.end(), expected), opened.end()) << expected;
}

// After the start-up, every jobsite built as free play builds it and every mission started as the
// menus start it, its intro played for a while: whatever the scripts, the world they build and the
// machines they place open is in the game folder.
TEST_F(DataStartUp, EveryFileTheJobsitesAndMissionsOpenIsInTheGameFolder)
{
    ASSERT_NO_FATAL_FAILURE(CopyGameFolder());
    InitApp();
    FinishSplash();
    FrameAfter(0.1);
    auto* display = static_cast<game::GameWindow*>(game::FindOrCreateScreen(game::GameWindow::kName));
    ASSERT_NE(display, nullptr);
    qwLevelMgr& levels = managers->levels;
    MissionManager& missions = managers->missions;
    game::SetGameDisplay(&levels, display);
    const std::vector<qwLevelMgr::LevelDetail> jobsites = levels.EnumAvailable();
    const std::vector<MissionDetail> jobs = missions.EnumAvailable();
    EXPECT_GE(jobsites.size(), 4u);
    EXPECT_EQ(jobs.size(), 15u);
    Record();

    levels.SetGameMode(game::GameWindow::kFreePlay);
    for (const qwLevelMgr::LevelDetail& jobsite : jobsites) {
        EXPECT_TRUE(levels.CreateLevel(jobsite)) << jobsite.name;
        FrameAfter(0.1);
        levels.Reset();
    }
    for (const MissionDetail& job : jobs) {
        levels.SetGameMode(job.training >= 0 ? game::GameWindow::kTraining : game::GameWindow::kCareer);
        game::SetGameDisplay(&levels, display);
        const std::size_t before = opened.size();
        EXPECT_TRUE(missions.CreateMission(job)) << job.name;
        display->Show(true);
        missions.StartIntro();
        for (int frame = 0; frame < 30; ++frame)
            FrameAfter(1.0 / 30.0);
        EXPECT_GT(opened.size(), before) << job.name;
        display->Show(false);
        missions.ClearMission();
        levels.Reset();
    }
    qwFileManager::SetOpenRecorder({});
    EXPECT_TRUE(app->Shutdown());

    EXPECT_EQ(WithoutOwnFiles(NeverFound()), std::vector<std::string>{});
    // The recording saw what the jobsite scripts name: their maps, textures and models.
    for (const char* expected : {"Quarry\\height.bmp", "LumberYard\\trees.bmp", "porta_potty.qmf"}) {
        const bool seen = std::any_of(opened.begin(), opened.end(),
                                      [&](const std::string& name) { return name.ends_with(expected); });
        EXPECT_TRUE(seen) << expected;
    }
}

} // namespace
} // namespace contenttest
