/*
 * Runs the page that picks a vehicle and starts a free-play or training job. The constructor wires
 * the buttons and the three option groups, and every change in a group goes through
 * VehicleSelected, which stores the vehicle class and the training index. Begin hides the menu
 * behind the loading tire, finds or creates the game display, then hands it to StartFreePlay
 * (which uses the jobsite the jobsite page set) or to StartTraining. A non-empty message from
 * either one goes to FailStart, which shows the message and brings the menu back with this page on
 * it.
 */
#include "game/freeplay/SelectVehicleWindow.h"

#include "game/scripting/qwScriptingEngine.h"

#include "game/base/GameEnvironment.h"
#include "game/career/CareerScreens.h"
#include "game/base/WidgetSteps.h"
#include "game/display/GameWindow.h"
#include "game/freeplay/SelectJobsiteWindow.h"
#include "game/menu/MainWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiOptionGroup.h"
#include "world/level/qwLevel.h"

#include <iterator>

namespace game {
namespace {

// The display's free-play vehicle list, in its order.
constexpr const char* kFreePlayVehicles[] = {
    "DumpTruck",          "Excavator", "Bulldozer",         "FrontEndLoaderScoop",
    "FrontEndLoaderFork", "CraneHook", "CraneWreckingBall", "Sedan"};

// 0 when no level manager exists, so OnShow then treats the mode as not training.
int GameMode()
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->GetGameMode() : 0;
}

// The excavator digs to a depth: the level shows its gauge.
void AddDepthGauge()
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (qwLevel* level = levels ? levels->GetCurrentLevel() : nullptr)
        level->AddDepthGuage();
}

// A missing group reads as an empty choice, so the comparisons in VehicleSelected fall to their
// last branch: with no loader options the loader becomes FrontEndLoaderFork.
std::string Selection(const guiOptionGroup* group)
{
    return group ? group->GetSelection() : std::string();
}

} // namespace

SelectVehicleWindow::SelectVehicleWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    guiButton* button = nullptr;
    // Each child is optional, and a layout without one simply leaves that part unwired.
    if (GetChild("begin button", button))
        button->SetClickHandler([this](int) { Begin(); });
    if (GetChild("back button", button))
        button->SetClickHandler([this](int) { BackToJobsites(); });
    // One handler serves all three groups, so a change of loader or crane tool picks the class
    // again, not just a change of vehicle.
    const auto selected = [this](const guiWidgetEvent&) { return VehicleSelected(); };
    if (GetChild("vehicles group", m_Vehicles)) {
        m_Vehicles->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, selected);
        // The sedan starts hidden; OnShow decides on each visit whether it appears.
        SetShown(m_Vehicles->FindByName("sedan"), false);
    }
    if (GetChild("loader options", m_LoaderOptions))
        m_LoaderOptions->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, selected);
    if (GetChild("crane options", m_CraneOptions))
        m_CraneOptions->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, selected);
}

SelectVehicleWindow::~SelectVehicleWindow() = default;

int SelectVehicleWindow::FreePlayVehicleIndex(const std::string& vehicleClass)
{
    // Linear search over the eight names: "Bulldozer" gives 2 and "Sedan" gives 7.
    for (int i = 0; i < static_cast<int>(std::size(kFreePlayVehicles)); ++i)
        if (vehicleClass == kFreePlayVehicles[i])
            return i;
    return -1;
}

void SelectVehicleWindow::OnShow()
{
    guiGlyph* sedan = FindByName("sedan");
    guiButton* back = nullptr;
    // Without a back button the page's form is not switched at all.
    if (!GetChild("back button", back))
        return;
    const bool training = GameMode() == GameWindow::kTraining;
    // Moving the choice off the sedan before it is hidden keeps training from starting a vehicle
    // that has no training index.
    if (training && Selection(m_Vehicles) == "sedan")
        m_Vehicles->SetSelection("dump truck", true);
    SetShown(back, !training);
    SetShown(m_CraneOptions, !training);
    SetShown(m_LoaderOptions, !training);
    const UserManager* users = UserManager::GetInstance();
    // Needs all three: free play, a user manager, and at least one user who passed mission
    // kSedanMission.
    SetShown(sedan, !training && users && users->AnyUserPassed(kSedanMission));
}

bool SelectVehicleWindow::VehicleSelected()
{
    // An unrecognised choice leaves the previous class and index as they were. The sedan keeps the
    // previous training index.
    const std::string choice = Selection(m_Vehicles);
    const auto choose = [this](const char* vehicleClass, int trainingIndex) {
        m_VehicleClass = vehicleClass;
        m_TrainingIndex = trainingIndex;
    };
    if (choice == "dump truck") {
        choose("DumpTruck", 0);
    } else if (choice == "excavator") {
        choose("Excavator", 1);
        // The gauge is added to whatever level is current when the choice is made; StartFreePlay
        // adds it again to the level it builds.
        AddDepthGauge();
    } else if (choice == "bulldozer") {
        choose("Bulldozer", 2);
    } else if (choice == "loader") {
        // Anything but "scoop", an empty choice included, gives the fork.
        choose(Selection(m_LoaderOptions) == "scoop" ? "FrontEndLoaderScoop" : "FrontEndLoaderFork", 3);
    } else if (choice == "crane") {
        choose(Selection(m_CraneOptions) == "hook" ? "CraneHook" : "CraneWreckingBall", 4);
    } else if (choice == "sedan") {
        // The sedan has no training of its own.
        m_VehicleClass = "Sedan";
    }
    return true;
}

void SelectVehicleWindow::BackToJobsites()
{
    // The jobsite page is created on demand when it is not registered yet. ShowPage without force
    // does nothing if that page is already shown or a page switch is under way.
    guiWindow* jobsites = FindOrCreateScreen(SelectJobsiteWindow::kName,
                                             [] { return new SelectJobsiteWindow(SelectJobsiteWindow::kLayout); });
    if (MainWindow* main = MainWindow::Find())
        main->ShowPage(jobsites, false);
}

bool SelectVehicleWindow::Begin()
{
    guiManager* gui = guiManager::GetInstance();
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (!gui || !levels)
        return false;
    // Every mode other than free play, career included, goes the training way.
    const bool freePlay = levels->GetGameMode() == GameWindow::kFreePlay;
    // The scripts never offered this record: it names no jobsite to build.
    if (freePlay && !m_Jobsite)
        return false;
    // The page and the menu are closed before the loading tire appears, so the failure path has to
    // bring both back.
    gui->CloseWindow(this, 1);
    gui->CloseWindowByName(MainWindow::kName);
    Environment::Get().App().ShowLoadingTire();
    // The cast yields null when the screen registered under that name is not a GameWindow; that
    // case ends like a failed start.
    auto* display = dynamic_cast<GameWindow*>(
        FindOrCreateScreen(GameWindow::kName, [] { return new GameWindow(GameWindow::kLayout); }));
    if (!display)
        return FailStart(kNotStarted);
    display->SetReturnWindow(this);
    SetGameDisplay(levels, display);
    // StartFreePlay and StartTraining both return an empty string on success, so a non-empty
    // result is always the text for the player.
    if (const std::string failure = freePlay ? StartFreePlay(*display) : StartTraining(*display); !failure.empty())
        return FailStart(failure);
    gui->ShowWindow(display);
    gui->BringToFront(display);
    Environment::Get().App().HideLoadingTire();
    return true;
}

std::string SelectVehicleWindow::StartFreePlay(GameWindow& display)
{
    // Begin already checked that the level manager exists before calling this.
    qwLevelMgr& levels = *qwLevelMgr::GetInstance();
    qwScriptingEngine* scripts = qwScriptingEngine::GetInstance();
    // The error count is taken before the build, so only an error raised by this build adds its
    // summary: a count of 3 before and 4 after gives kNotStarted, a blank line, then the summary.
    const std::uint64_t errors = scripts ? scripts->GetReportedErrorCount() : 0;
    levels.StartJobAfresh();
    const bool ran = levels.CreateLevel(*m_Jobsite);
    if (!ran || !levels.GetCurrentLevel()) {
        // Half a jobsite from a script that raised is no place to drive.
        if (levels.GetCurrentLevel())
            levels.Reset();
        // The script's error says what went wrong and where.
        if (scripts && scripts->GetReportedErrorCount() != errors && !scripts->GetLastErrorSummary().empty())
            return std::string(kNotStarted) + "\n\n" + scripts->GetLastErrorSummary();
        return kNotStarted;
    }
    // The vehicle is placed at the level's start point, facing its start rotation.
    float x = 0.0f, z = 0.0f;
    levels.GetStartPoint(x, z);
    levels.AddVehicle(m_VehicleClass, x, z, levels.GetStartRotation(), -1);
    // Neither a jobsite without ground nor one without the chosen machine is started.
    if (std::string fault = levels.GetCurrentLevel()->GetBuildFaultMessage(); !fault.empty()) {
        levels.Reset();
        return fault;
    }
    // Only a jobsite that will be played is prepared, and with its machine on it.
    levels.FinishLoading();
    // A class missing from the list (-1) leaves the display's vehicle index unchanged.
    const int index = FreePlayVehicleIndex(m_VehicleClass);
    if (index >= 0)
        display.SetVehicleIndex(index);
    if (m_VehicleClass == "Excavator")
        AddDepthGauge();
    display.SetupVehicleCamera();
    display.Show(true);
    return {};
}

std::string SelectVehicleWindow::StartTraining(GameWindow& display)
{
    MissionManager* missions = MissionManager::GetInstance();
    if (!missions)
        return kNotStarted;
    // The first available mission whose training field equals m_TrainingIndex is used. It is kept
    // in m_TrainingMission for GetTrainingMission.
    bool found = false;
    for (const MissionDetail& detail : missions->EnumAvailable())
        if (detail.training == m_TrainingIndex) {
            m_TrainingMission = detail;
            found = true;
            break;
        }
    // Another vehicle's training, or a record with no mission behind it, would be worse than none.
    if (!found)
        return kNoTraining;
    // When creation fails, the mission manager's DescribeStartFailure, given kNotStarted, supplies
    // the text.
    if (!missions->CreateMission(m_TrainingMission))
        return missions->DescribeStartFailure(kNotStarted);
    display.Show(true);
    // The intro starts and the screen is blacked out, and one loading frame is rendered before
    // Begin shows the display.
    missions->StartIntro();
    if (guiManager* gui = guiManager::GetInstance())
        gui->BlackOut(true);
    Environment::Get().App().RenderLoadingFrame();
    return {};
}

// Hides the tire, shows the message, then ReturnTo shows the main menu with this page as its page.
// Begin returns the false.
bool SelectVehicleWindow::FailStart(const std::string& message)
{
    guiManager* gui = guiManager::GetInstance();
    Environment::Get().App().HideLoadingTire();
    gui->MessageBox(message, kCaption, kMessageOk);
    MainWindow::ReturnTo(this);
    return false;
}

} // namespace game
