/*
 * Runs the player-choice page: a list of player names beside a grid of difficulty drop-downs,
 * scrolled together by a slider. m_RowIds keeps each row's player id in list order. AppendPlayer,
 * DeletePlayer and FillLists change it together with both widgets, so a row index means the same
 * player in all three. Drop-downs exist only for rows in view, placed by ShowDropDownsInView after
 * every scroll. New and Delete go through the shared modal PlayerPopup, and Continue selects the
 * user and opens the career status page.
 */
#include "game/career/ChoosePlayerWindow.h"

#include "game/career/CareerScreens.h"
#include "game/career/DifficultyDropDown.h"
#include "game/career/PlayerPopup.h"
#include "game/menu/MainWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/players/User.h"
#include "game/players/UserManager.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiSlider.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace game {
namespace {

// The player id a list row carries, when the selection holds one.
bool SelectedId(const guiListBox* list, int& id)
{
    if (!list)
        return false;
    const std::any data = list->GetSelectedData();
    // The pointer form of any_cast answers null for an empty selection or for data of another
    // type, so no exception is thrown.
    if (const int* value = std::any_cast<int>(&data)) {
        id = *value;
        return true;
    }
    return false;
}

} // namespace

ChoosePlayerWindow::ChoosePlayerWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    if (GetChild("player list", m_PlayerList)) {
        // Selecting a row enables Delete and Continue and clearing the selection disables them;
        // both buttons start disabled.
        m_PlayerList->AddEventHandler(guiWidgetEvent::EVENT_CELL_SELECTED,
                                      [this](const guiWidgetEvent&) { return EnablePlayerButtons(); });
        m_PlayerList->AddEventHandler(guiWidgetEvent::EVENT_SELECTION_CLEARED,
                                      [this](const guiWidgetEvent&) { return DisablePlayerButtons(); });
    }
    guiButton* button = nullptr;
    if (GetChild("new player button", button))
        button->SetClickHandler([this](int) { NewPlayer(); });
    if (GetChild("delete player button", m_DeleteButton)) {
        m_DeleteButton->SetClickHandler([this](int) { DeletePlayer(); });
        m_DeleteButton->Enable(false);
    }
    if (GetChild("continue button", m_ContinueButton)) {
        m_ContinueButton->SetClickHandler([this](int) { Continue(); });
        m_ContinueButton->Enable(false);
    }
    GetChild("difficulty grid", m_DifficultyGrid);
    if (GetChild("slider", m_Slider))
        m_Slider->SetOnChange([this](float v) { ScrollLists(v); });
    FillLists();
}

ChoosePlayerWindow::~ChoosePlayerWindow() = default;

void ChoosePlayerWindow::EndUpdate(gui::UpdateContext& context)
{
    // Each frame, column 0 is stretched to the widget's current pixel width before the base update
    // runs.
    if (m_PlayerList)
        m_PlayerList->SetColumnWidth(0, m_PlayerList->ToPixels(m_PlayerList->GetSize()).x);
    if (m_DifficultyGrid)
        m_DifficultyGrid->SetColumnWidth(0, m_DifficultyGrid->ToPixels(m_DifficultyGrid->GetSize()).x);
    guiWindow::EndUpdate(context);
}

void ChoosePlayerWindow::EnableButtons(bool enable)
{
    if (m_DeleteButton)
        m_DeleteButton->Enable(enable);
    if (m_ContinueButton)
        m_ContinueButton->Enable(enable);
}

bool ChoosePlayerWindow::EnablePlayerButtons()
{
    EnableButtons(true);
    return true;
}

bool ChoosePlayerWindow::DisablePlayerButtons()
{
    EnableButtons(false);
    return true;
}

void ChoosePlayerWindow::AppendPlayer(int id, const std::string& name)
{
    if (m_PlayerList) {
        m_PlayerList->AddItem(name);
        // The new row is the last one, so its index is the count less one; its id rides as cell
        // data for SelectedId.
        m_PlayerList->SetCellData(m_PlayerList->GetItemCount() - 1, 0, id);
    }
    // The row's drop-down comes when the row is in view (ShowDropDownsInView).
    if (m_DifficultyGrid)
        m_DifficultyGrid->SetCell(static_cast<std::int32_t>(m_DifficultyGrid->GetRowCount()), 0, nullptr);
    // Appended in the same order as the list rows, so m_RowIds[row] is that row's player.
    m_RowIds.push_back(id);
}

void ChoosePlayerWindow::ShowDropDownsInView()
{
    if (!m_DifficultyGrid)
        return;
    // A drop-down is a small window of its own: only the rows in view (and the one partly below
    // them) hold one, so a page of thousands of players costs little more than their names. A
    // scroll step touches only the rows that held one and the rows now in view, never the others.
    const UserManager* users = UserManager::GetInstance();
    const float offset = m_DifficultyGrid->ToPixels(m_DifficultyGrid->GetPosition()).y;
    // Trace: a grid moved up by 3.5 row heights has an offset of -3.5 x kRowHeight, so first is 3
    // and last is 3 + kVisibleRows. A grid below its origin clamps first to 0.
    const auto first = static_cast<std::int32_t>(std::max(0.0f, std::floor(-offset / static_cast<float>(kRowHeight))));
    const std::int32_t last = first + kVisibleRows;
    const auto rows =
        static_cast<std::int32_t>(std::min<std::size_t>(m_DifficultyGrid->GetRowCount(), m_RowIds.size()));
    // Only the range shown last time is swept for drop-downs to remove.
    for (std::int32_t row = m_ShownFirst; row <= std::min(m_ShownLast, rows - 1); ++row)
        if ((row < first || row > last) && m_DifficultyGrid->GetCell(row, 0))
            m_DifficultyGrid->SetCell(row, 0, nullptr);
    for (std::int32_t row = first; row <= std::min(last, rows - 1); ++row) {
        const int id = m_RowIds[static_cast<std::size_t>(row)];
        const User* user = users ? users->GetUser(id) : nullptr;
        // Skips a row that already has its drop-down, or whose player id no longer has a user.
        if (m_DifficultyGrid->GetCell(row, 0) || !user)
            continue;
        auto* drop = new DifficultyDropDown(id);
        drop->Select(DifficultyDropDown::TextOf(user->GetDifficulty()));
        m_DifficultyGrid->SetCell(row, 0, drop);
    }
    m_ShownFirst = first;
    m_ShownLast = last;
}

void ChoosePlayerWindow::FillLists()
{
    if (m_PlayerList)
        m_PlayerList->Clear(true);
    if (m_DifficultyGrid)
        m_DifficultyGrid->Clear(true);
    m_RowIds.clear();
    m_ShownFirst = 0;
    // An empty range (0 to -1), so the first sweep removes nothing.
    m_ShownLast = -1;
    const UserManager* users = UserManager::GetInstance();
    if (users)
        for (const auto& [id, user] : users->GetUsers())
            AppendPlayer(id, user->GetName());
    // The buttons are enabled whenever any player exists, even before a row is selected.
    if (users && !users->GetUsers().empty())
        EnablePlayerButtons();
    if (m_Slider)
        m_Slider->SetVisible(m_PlayerList && m_PlayerList->GetItemCount() > kVisibleRows);
    ShowDropDownsInView();
}

PlayerPopup* ChoosePlayerWindow::FindOrCreatePopup()
{
    guiManager* gui = guiManager::GetInstance();
    if (!gui)
        return nullptr;
    // A popup of that name already in the GUI manager is reused; otherwise one is created and
    // added.
    if (auto* popup = dynamic_cast<PlayerPopup*>(gui->FindWindow(PlayerPopup::kName)))
        return popup;
    auto* popup = new PlayerPopup(PlayerPopup::kLayout);
    gui->AddWindow(popup, true);
    return popup;
}

void ChoosePlayerWindow::NewPlayer()
{
    guiManager* gui = guiManager::GetInstance();
    // The prompt comes back until a name is given or it is cancelled.
    while (PlayerPopup* popup = FindOrCreatePopup()) {
        popup->SetCaption(kNewCaption);
        popup->SetName("");
        popup->SetNameEditable(true);
        const gui::Point corner = ToPixels(GetPosition());
        const gui::Point size = ToPixels(GetSize());
        popup->SetPosition(guiCoord(static_cast<float>(corner.x) + static_cast<float>(size.x) * 0.5f,
                                    static_cast<float>(corner.y) + static_cast<float>(size.y) * 0.5f));
        // Any answer but OK ends the loop without adding a player.
        if (gui->RunModal(popup, true) != PlayerPopup::kOk)
            break;
        const std::string name = popup->GetName();
        if (name.empty()) {
            gui->MessageBox(kNameMissing, kCaption, kMessageOk);
            // An empty name shows the message box and opens the prompt again.
            continue;
        }
        UserManager* users = UserManager::GetInstance();
        if (!users)
            break;
        const int id = users->GetFreeId();
        // The id from GetFreeId goes to the user manager, the list row and m_RowIds alike.
        users->AddUser(std::make_shared<User>(id, name));
        AppendPlayer(id, name);
        if (m_PlayerList) {
            m_PlayerList->SelectRow(m_PlayerList->GetItemCount() - 1, true);
            if (m_Slider && m_PlayerList->GetItemCount() > kVisibleRows)
                m_Slider->SetVisible(true);
        }
        break;
    }
    // Runs after a cancel too; 1.0 scrolls to the bottom, where a new row was appended.
    ScrollLists(1.0f);
}

void ChoosePlayerWindow::DeletePlayer()
{
    guiManager* gui = guiManager::GetInstance();
    PlayerPopup* popup = FindOrCreatePopup();
    if (!popup)
        return;
    popup->SetCaption(kDeleteCaption);
    // The name is shown read-only, so the popup serves as the confirmation.
    popup->SetName(m_PlayerList ? m_PlayerList->GetSelectedText() : std::string());
    popup->SetNameEditable(false);
    if (gui->RunModal(popup, true) == PlayerPopup::kOk) {
        int id = 0;
        if (m_PlayerList && SelectedId(m_PlayerList, id)) {
            if (UserManager* users = UserManager::GetInstance())
                users->RemoveUser(id);
            // Read before RemoveItem, while the row is still selected; the grid, m_RowIds and the
            // list all lose the same row.
            const std::int32_t row = m_PlayerList->GetSelectedIndex();
            if (m_DifficultyGrid)
                m_DifficultyGrid->RemoveRow(row);
            // The rows below move up one: a drop-down may now sit a row above the range shown.
            m_ShownFirst = std::max(0, m_ShownFirst - 1);
            if (row >= 0 && static_cast<std::size_t>(row) < m_RowIds.size())
                m_RowIds.erase(m_RowIds.begin() + row);
            m_PlayerList->RemoveItem(row);
        }
        if (m_Slider && (!m_PlayerList || m_PlayerList->GetItemCount() <= kVisibleRows))
            m_Slider->SetVisible(false);
    }
    ScrollLists(0.0f);
}

void ChoosePlayerWindow::Continue()
{
    guiWindow* status = FindOrCreateScreen(kCareerStatusName);
    int id = 0;
    // Without a selected id, no user is selected here and the status page is still shown.
    if (SelectedId(m_PlayerList, id))
        if (UserManager* users = UserManager::GetInstance())
            users->SelectUser(id);
    if (MainWindow* main = MainWindow::Find())
        main->ShowPage(status, false);
}

void ChoosePlayerWindow::ScrollLists(float v)
{
    if (m_Slider)
        m_Slider->SetValue(v, true);
    if (!m_PlayerList)
        return;
    const std::int32_t rows = static_cast<std::int32_t>(m_PlayerList->GetRowCount());
    // A v of 0 gives the top and 1 the bottom. With 5 rows beyond kVisibleRows and v = 0.5, the
    // offset is -2.5 x kRowHeight, and a list that fits never moves.
    const float offset =
        rows <= kVisibleRows ? 0.0f : -(static_cast<float>(rows - kVisibleRows) * static_cast<float>(kRowHeight) * v);
    // Both widgets get the same vertical offset and keep their x, so names and drop-downs stay in
    // line.
    for (guiGlyph* list : {static_cast<guiGlyph*>(m_PlayerList), static_cast<guiGlyph*>(m_DifficultyGrid)})
        if (list)
            list->SetPosition(guiCoord(static_cast<float>(list->ToPixels(list->GetPosition()).x), offset));
    ShowDropDownsInView();
}

} // namespace game
