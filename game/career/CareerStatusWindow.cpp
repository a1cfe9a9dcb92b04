/*
 * Runs the career home page. The constructor looks up its widgets by name and wires the job group
 * and buttons. OnShow refreshes the name, money, job boxes and score bars from the current user,
 * and selecting a job copies the matching MissionDetail into m_SelectedJob. Continue hands that
 * copy to the contract page and Back shows the player page. Any widget may be missing from the
 * layout, so each use is null-checked.
 */
#include "game/career/CareerStatusWindow.h"

#include "game/career/CareerScreens.h"
#include "game/career/ChoosePlayerWindow.h"
#include "game/career/ContractWindow.h"
#include "game/menu/MainWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"
#include "game/players/User.h"
#include "game/players/UserManager.h"
#include "gui/core/guiCreateParams.h"
#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace game {
namespace {

qwColor Passed(float alpha)
{
    // The red of the passed tint, with whatever alpha each box state uses.
    return qwColor(0.6172f, 0.0859f, 0.0859f, alpha);
}

} // namespace

const std::array<qwColor, 4> CareerStatusWindow::kResetTint = {
    qwColor(0.5f, 0.5f, 0.5f, 0.5f), qwColor(0.75f, 0.75f, 0.75f, 0.5f), qwColor(1.0f, 1.0f, 1.0f, 0.5f),
    qwColor(0.25f, 0.25f, 0.25f, 0.25f)};
const std::array<qwColor, 4> CareerStatusWindow::kPassedTint = {Passed(0.5f), Passed(0.75f), Passed(1.0f),
                                                                Passed(0.25f)};

CareerStatusWindow::CareerStatusWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    GetChild("user name", m_UserName);
    GetChild("money", m_Money);
    if (GetChild("jobs optiongroup", m_JobGroup)) {
        // Selecting the job that is selected already copies its contract again.
        m_JobGroup->SetAlwaysNotify(true);
        m_JobGroup->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED,
                                    [this](const guiWidgetEvent&) { return JobSelected(); });
        // The boxes are looked up only when the group exists; otherwise m_Jobs stays all null.
        for (int n = 1; n <= kJobs; ++n)
            GetChild("job " + std::to_string(n), m_Jobs[n - 1]);
    }
    GetChild("speed bar", m_SpeedBar);
    GetChild("safety bar", m_SafetyBar);
    GetChild("accuracy bar", m_AccuracyBar);
    GetChild("total bar", m_TotalBar);
    guiButton* button = nullptr;
    if (GetChild("continue button", button))
        button->SetClickHandler([this](int) { ContinueToContract(); });
    if (GetChild("back button", button))
        button->SetClickHandler([this](int) { BackToPlayers(); });
}

CareerStatusWindow::~CareerStatusWindow() = default;

void CareerStatusWindow::OnShow()
{
    const UserManager* users = UserManager::GetInstance();
    if (const User* user = users ? users->GetCurrentUser() : nullptr) {
        if (m_UserName)
            m_UserName->SetText(user->GetName());
        if (m_Money)
            m_Money->SetText(user->GetMoneyText());
    }
    UpdateJobs();
    UpdateBars();
}

void CareerStatusWindow::Tint(guiCheckBox* box, const std::array<qwColor, 4>& tint)
{
    for (int state = 0; state < 4; ++state) {
        // Each state's image keeps its other parameters; only the foreground colour is replaced.
        guiImageParams params = box->GetStateImage(state);
        params._ForeColor = tint[state];
        box->SetStateImage(state, params);
    }
}

void CareerStatusWindow::ResetJobs()
{
    for (guiCheckBox* box : m_Jobs)
        if (box) {
            box->Enable(false);
            Tint(box, kResetTint);
        }
}

void CareerStatusWindow::UpdateJobs()
{
    // Every box starts disabled and grey, so the steps below only enable and tint.
    ResetJobs();
    const UserManager* users = UserManager::GetInstance();
    const User* user = users ? users->GetCurrentUser() : nullptr;
    if (!user)
        return;
    // A negative count is taken as none passed, so only job 1 can be enabled.
    const int passed = std::max(user->GetPassedCount(), 0);
    // The scripts list their missions once for the whole page.
    std::set<int> offered;
    if (MissionManager* missions = MissionManager::GetInstance())
        for (const MissionDetail& detail : missions->EnumAvailable())
            offered.insert(detail.missionNumber);
    // Trace with 3 passed: jobs 1 to 4 are enabled if offered, jobs 1 to 3 are tinted red, and on
    // hard jobs 1 to 3 are disabled again. The job chosen is 4, or 3 if the scripts do not offer
    // 4. With 10 passed, all ten are enabled and tinted, hard disables 1 to 9, and job 10 is
    // chosen.
    for (int n = 1; n <= std::min(passed + 1, kJobs); ++n)
        if (guiCheckBox* box = GetJob(n); box && offered.count(n))
            box->Enable(true);
    for (int n = 1; n <= std::min(passed, kJobs); ++n)
        if (guiCheckBox* box = GetJob(n)) {
            Tint(box, kPassedTint);
            // On hard a passed job cannot be taken again, except the last.
            if (user->GetDifficulty() == User::kHard && n < kJobs)
                box->Enable(false);
        }
    // The next job, or the nearest one before it that the scripts offer: a job whose script did
    // not load is never chosen.
    int chosen = std::min(passed, kJobs - 1) + 1;
    // Reaches 0 when no job up to the starting number is offered, and then no selection is made.
    while (chosen > 0 && !offered.count(chosen))
        --chosen;
    if (m_JobGroup && chosen > 0)
        m_JobGroup->SetSelection("job " + std::to_string(chosen), true);
}

void CareerStatusWindow::UpdateBars()
{
    UserManager* users = UserManager::GetInstance();
    User* user = users ? users->GetCurrentUser() : nullptr;
    if (!user)
        return;
    const User::MissionScore& summary = user->GetSummary();
    const std::pair<guiImage*, float> bars[] = {{m_SpeedBar, summary.speed},
                                                {m_SafetyBar, summary.safety},
                                                {m_AccuracyBar, summary.accuracy},
                                                {m_TotalBar, summary.total}};
    for (const auto& [bar, mean] : bars)
        if (bar)
            bar->SetSize(guiCoord(mean / 100.0f, 1.0f, 1));
}

int CareerStatusWindow::JobNumber(const std::string& optionName)
{
    std::istringstream in(optionName);
    std::string word;
    int number = -1;
    // "job 7" gives 7, while "job" alone or "job x" gives -1 because the failed read is caught
    // here.
    if (!(in >> word >> number))
        return -1;
    return number;
}

bool CareerStatusWindow::JobSelected()
{
    // Without the group or the mission manager, the previous selection is kept.
    if (!m_JobGroup)
        return true;
    const int number = JobNumber(m_JobGroup->GetSelection());
    MissionManager* missions = MissionManager::GetInstance();
    if (!missions)
        return true;
    // Cleared first, so a number the scripts do not offer leaves the default detail rather than
    // the last job.
    m_SelectedJob = MissionDetail{};
    for (const MissionDetail& detail : missions->EnumAvailable())
        if (detail.missionNumber == number) {
            m_SelectedJob = detail;
            break;
        }
    // Always true, so the event counts as handled.
    return true;
}

void CareerStatusWindow::ContinueToContract()
{
    // No job the scripts offer is chosen: there is no contract to show.
    if (m_SelectedJob.id < 0)
        return;
    // The cast answers null when the name is registered for another window type, and then nothing
    // is shown.
    auto* contract = dynamic_cast<ContractWindow*>(
        FindOrCreateScreen(kContractName, [] { return new ContractWindow(ContractWindow::kCreatedLayout); }));
    if (!contract)
        return;
    // The detail is set before ShowPage, so the page already holds this job when it appears.
    contract->SetDetail(m_SelectedJob);
    if (MainWindow* main = MainWindow::Find())
        main->ShowPage(contract, false);
}

void CareerStatusWindow::BackToPlayers()
{
    // Created with the player layout when no screen of that name exists yet.
    guiWindow* players = FindOrCreateScreen(ChoosePlayerWindow::kName,
                                            [] { return new ChoosePlayerWindow(ChoosePlayerWindow::kLayout); });
    if (MainWindow* main = MainWindow::Find())
        main->ShowPage(players, false);
}

} // namespace game
