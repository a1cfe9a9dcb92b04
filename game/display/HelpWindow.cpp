/*
 * Builds the help window from its own layout plus two page layouts loaded into its content group,
 * and keeps one page visible at a time. The buttons, F1 and OnShow switch the pages, and the
 * mission page is offered only when the level manager reports the career. The controls page lists
 * either the fixed function-key rows or the application's controls for the vehicle section chosen
 * in its dropdown, and refills whenever that choice changes. The mission page shows the running
 * mission's instructions or its objectives, picked by a second dropdown. Gaining focus pauses the
 * mission manager, losing focus resumes it, and Esc closes the window.
 */
#include "game/display/HelpWindow.h"

#include "game/base/GameEnvironment.h"
#include "game/base/WidgetSteps.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "gui/core/guiMessages.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiTextBox.h"
#include "services/input/VirtualKeys.h"
#include "world/base/IWorldJobsite.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>
#include <vector>

namespace game {
namespace {

using keys::kEsc;
using keys::kF1;
const qwColor kDone(0.3f, 0.3f, 0.3f, 1.0f);
const qwColor kOpen(1.0f, 1.0f, 1.0f, 1.0f);

// False when there is no level manager, so without one the mission page is never offered.
bool InCareer()
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels && levels->GetGameMode() == IWorldJobsite::kCareer;
}

} // namespace

HelpWindow::HelpWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    GetChild("title", m_Title);
    GetChild("content group", m_Content);
    if (GetChild("controls button", m_ControlsButton))
        m_ControlsButton->SetClickHandler([this](int) { ShowControlsPage(); });
    if (GetChild("mission button", m_MissionButton))
        m_MissionButton->SetClickHandler([this](int) { ShowMissionPage(); });

    guiManager* gui = guiManager::GetInstance();
    // A page is kept only when its layout's root is a group, the kind the pages are shown as.
    const auto load = [&](const char* file) -> guiGroup* {
        // A missing manager or layout gives no page, and a root that is not a group is deleted
        // here because nothing has been attached to it.
        guiGlyph* root = gui ? gui->LoadLayout(file) : nullptr;
        if (!root)
            return nullptr;
        auto* page = static_cast<guiGroup*>(gui::DynamicCast(root, guiGroup::TypeRecord()));
        if (!page) {
            delete root;
            return nullptr;
        }
        // Pages go under the content group when the layout has one, otherwise straight under the
        // window.
        if (m_Content)
            m_Content->AddChild(page, this);
        else
            AddChild(page, this);
        return page;
    };
    if ((m_ControlsPage = load(kControlsLayout))) {
        // The controls page starts hidden while the mission page keeps the visibility its layout
        // gives it, so OnShow's toggle outside the career is what brings the controls forward.
        m_ControlsPage->SetVisible(false);
        // Looked up only after the page is attached, so the window's child search can reach the
        // page's widgets; both columns are made unselectable so the list only displays.
        GetChild("controls list", m_Controls);
        if (m_Controls) {
            m_Controls->SetColumnSelectable(0, false);
            m_Controls->SetColumnSelectable(1, false);
        }
        if (GetChild("control category dropdown", m_ControlCategory))
            m_ControlCategory->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this](const guiWidgetEvent&) {
                FillHelpControls();
                return true;
            });
    }
    if ((m_MissionPage = load(kMissionLayout))) {
        if (GetChild("mission category dropdown", m_MissionCategory)) {
            m_MissionCategory->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this](const guiWidgetEvent&) {
                MissionViewChanged();
                return true;
            });
            // The mission dropdown's items come from code rather than the layout, with the
            // description chosen first.
            m_MissionCategory->Clear(false);
            m_MissionCategory->AddItem(kDescription);
            m_MissionCategory->AddItem(kObjectives);
            m_MissionCategory->Select(kDescription);
        }
        GetChild("mission description", m_Description);
        if (GetChild("objectives list", m_Objectives))
            m_Objectives->SetItemCapacity(200);
    }
}

HelpWindow::~HelpWindow() = default;

HelpWindow* HelpWindow::Find()
{
    guiManager* gui = guiManager::GetInstance();
    return gui ? dynamic_cast<HelpWindow*>(gui->FindWindow(kName)) : nullptr;
}

void HelpWindow::OnShow()
{
    // Every showing reloads the mission, refills the categories and returns the controls list to
    // the function keys.
    RefreshMission();
    FillHelpCategories();
    if (m_ControlCategory)
        m_ControlCategory->Select(kFunctionKeys);
    FillHelpControls();
    const bool career = InCareer();
    // Outside the career a visible mission page is swapped for the controls page, and the mission
    // button is disabled.
    if (!career)
        TogglePage();
    if (m_MissionButton)
        m_MissionButton->Enable(career);
}

bool HelpWindow::OnKey(const guiMsgKey& key)
{
    if (key.special && key.code == kEsc) {
        if (guiManager* gui = guiManager::GetInstance())
            gui->CloseWindow(this, 1);
        return true;
    }
    if (key.special && key.code == kF1) {
        TogglePage();
        return true;
    }
    return guiWindow::OnKey(key);
}

void HelpWindow::OnFocusGained()
{
    guiWindow::OnFocusGained();
    // The pause lasts exactly as long as this window holds focus.
    if (MissionManager* missions = MissionManager::GetInstance())
        missions->SetPaused(true);
}

void HelpWindow::OnFocusLost()
{
    guiWindow::OnFocusLost();
    if (MissionManager* missions = MissionManager::GetInstance())
        missions->SetPaused(false);
}

void HelpWindow::EndUpdate(gui::UpdateContext& context)
{
    // The columns follow the list's width both ways, so a larger screen's list has no empty band.
    if (m_Controls && m_Controls->GetColumnCount() >= 2) {
        const std::int32_t width = m_Controls->GetPixelSize().x;
        // A 400-pixel list gives 260 and 140; both widths are cast down, so an odd width can leave
        // one pixel unused.
        const auto names = static_cast<std::int32_t>(0.65 * width), keys = static_cast<std::int32_t>(0.35 * width);
        const std::vector<guiGridColumn>& columns = m_Controls->GetColumns();
        // The columns are set only when they differ, so a steady width does not reset them every
        // frame; a zero width is skipped.
        if (width > 0 && (columns[0].Width != names || columns[1].Width != keys)) {
            m_Controls->SetColumnWidth(0, names);
            m_Controls->SetColumnWidth(1, keys);
        }
    }
    guiWindow::EndUpdate(context);
}

void HelpWindow::TogglePage()
{
    // Switches only from a visible page: when neither page is visible nothing changes, and from
    // the controls page it moves to the mission page only in the career.
    if (m_MissionPage && m_MissionPage->IsVisible())
        ShowControlsPage();
    else if (m_ControlsPage && m_ControlsPage->IsVisible() && InCareer())
        ShowMissionPage();
}

void HelpWindow::ShowControlsPage()
{
    SetShown(m_MissionPage, false);
    SetShown(m_ControlsPage, true);
    if (m_Title)
        m_Title->SetText("Controls");
    // Refilled on each switch so the list matches the dropdown's current choice.
    FillHelpControls();
}

void HelpWindow::ShowMissionPage()
{
    SetShown(m_ControlsPage, false);
    SetShown(m_MissionPage, true);
    if (m_Title)
        m_Title->SetText("Mission");
}

void HelpWindow::FillHelpCategories()
{
    if (!m_ControlCategory)
        return;
    m_ControlCategory->Clear(false);
    m_ControlCategory->AddItem(kFunctionKeys);
    for (const std::string& category : ControlCategories())
        m_ControlCategory->AddItem(category);
}

void HelpWindow::FillHelpControls()
{
    if (!m_Controls)
        return;
    m_Controls->Clear(false);
    // Without a category dropdown the list falls back to the function keys.
    const std::string category = m_ControlCategory ? m_ControlCategory->GetText() : std::string(kFunctionKeys);
    if (category == kFunctionKeys) {
        for (const auto& row : kFunctionKeyRows) {
            const std::int32_t at = m_Controls->AddItem(row[0]);
            if (at >= 0)
                m_Controls->SetItemText(at, 1, row[1]);
        }
        return;
    }
    // The chosen category is mapped to a section name, and only controls whose vehicle field
    // equals it are listed; null entries and rows the list refuses are skipped.
    const std::string section = ControlSection(category);
    for (const auto& control : Environment::Get().App().GetControls()) {
        if (!control || control->vehicle != section)
            continue;
        const std::int32_t at = m_Controls->AddItem(control->name);
        if (at >= 0)
            m_Controls->SetItemText(at, 1, control->input.ToString());
    }
}

void HelpWindow::RefreshMission()
{
    FillObjectives();
    MissionViewChanged();
}

void HelpWindow::MissionViewChanged()
{
    // With no mission dropdown this is false, so the objectives list shows and the description
    // hides.
    const bool description = m_MissionCategory && m_MissionCategory->GetText() == kDescription;
    SetShown(m_Description, description);
    SetShown(m_Objectives, !description);
}

void HelpWindow::FillObjectives()
{
    // The objectives are cleared before the mission check, so with no mission the list is empty
    // while the description keeps its last text.
    if (m_Objectives)
        m_Objectives->Clear(false);
    const MissionManager* missions = MissionManager::GetInstance();
    const Mission* mission = missions ? missions->GetMission() : nullptr;
    if (!mission)
        return;
    if (m_Description)
        m_Description->SetDisplay(mission->instructions);
    if (!m_Objectives)
        return;
    for (const auto& [index, objective] : mission->GetObjectives()) {
        if (!objective)
            continue;
        // One row per objective, coloured kDone or kOpen by its done flag; a refused row is left
        // uncoloured.
        const std::int32_t row = m_Objectives->AddItem(objective->text);
        if (row >= 0)
            m_Objectives->SetItemColor(row, 0, objective->done ? kDone : kOpen);
    }
}

} // namespace game
