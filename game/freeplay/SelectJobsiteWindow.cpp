/*
 * Lets the player step through the jobsites the level manager currently offers and carry the
 * chosen one to the vehicle page. The selection holds one offered entry. Every step asks the
 * manager for the list again and finds the current entry by equality, so the position follows the
 * list as it stands now. The buttons wire previous, next and continue, and construction shows the
 * first offered jobsite.
 */
#include "game/freeplay/SelectJobsiteWindow.h"

#include "game/freeplay/SelectVehicleWindow.h"
#include "game/menu/MainWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiTextBox.h"

#include <algorithm>
#include <vector>

namespace game {
namespace {

// The scripts are asked afresh every time: their list may change between clicks.
std::vector<qwLevelMgr::LevelDetail> OfferedJobsites()
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->EnumAvailable() : std::vector<qwLevelMgr::LevelDetail>{};
}

} // namespace

SelectJobsiteWindow::SelectJobsiteWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    GetChild("jobsite preview", m_Preview);
    GetChild("jobsite name", m_Name);
    guiButton* button = nullptr;
    if (GetChild("previous button", button))
        button->SetClickHandler([this](int) { PreviousJobsite(); });
    if (GetChild("next button", button))
        button->SetClickHandler([this](int) { NextJobsite(); });
    if (GetChild("continue button", button))
        button->SetClickHandler([this](int) { ContinueToVehicles(); });
    FirstJobsite();
}

SelectJobsiteWindow::~SelectJobsiteWindow() = default;

void SelectJobsiteWindow::FirstJobsite()
{
    // With nothing offered the selection stays empty, and the name and preview keep what the
    // layout gave them.
    const std::vector<qwLevelMgr::LevelDetail> offered = OfferedJobsites();
    if (offered.empty())
        return;
    m_Jobsite = offered.front();
    ShowJobsite();
}

void SelectJobsiteWindow::NextJobsite()
{
    StepJobsite(1);
}

void SelectJobsiteWindow::PreviousJobsite()
{
    StepJobsite(-1);
}

void SelectJobsiteWindow::StepJobsite(int step)
{
    const std::vector<qwLevelMgr::LevelDetail> offered = OfferedJobsites();
    if (offered.empty())
        return;
    // When the selection is empty or no longer offered, only the name switches to the first
    // offered jobsite; the selection and preview stay unchanged.
    const auto found = m_Jobsite ? std::find(offered.begin(), offered.end(), *m_Jobsite) : offered.end();
    if (found == offered.end()) {
        if (m_Name)
            m_Name->SetText(offered.front().name);
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(offered.size());
    // Adding the count keeps the sum non-negative for a step back, so the index wraps both ways:
    // with three jobsites, 2 + 1 gives 0 and 0 - 1 gives 2.
    const std::ptrdiff_t at = (found - offered.begin() + step + count) % count;
    m_Jobsite = offered[static_cast<std::size_t>(at)];
    ShowJobsite();
}

void SelectJobsiteWindow::ShowJobsite()
{
    if (!m_Jobsite)
        return;
    if (m_Name)
        m_Name->SetText(m_Jobsite->name);
    if (m_Preview) {
        m_Preview->SetFilename(m_Jobsite->preview);
        m_Preview->SetFiltering(1);
        m_Preview->SetAlpha(true);
    }
}

void SelectJobsiteWindow::ContinueToVehicles()
{
    // Continue does nothing until a jobsite is selected; the vehicle page is then found or built,
    // given the selection, and shown through the main window when one exists.
    if (!m_Jobsite)
        return;
    auto* vehicles = dynamic_cast<SelectVehicleWindow*>(FindOrCreateScreen(
        SelectVehicleWindow::kName, [] { return new SelectVehicleWindow(SelectVehicleWindow::kLayout); }));
    if (!vehicles)
        return;
    vehicles->SetJobsite(*m_Jobsite);
    if (MainWindow* main = MainWindow::Find())
        main->ShowPage(vehicles, false);
}

} // namespace game
