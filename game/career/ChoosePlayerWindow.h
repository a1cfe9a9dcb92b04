#pragma once
// The career's first page: the players in a list, each with a difficulty drop-down in a grid
// beside it (made for the rows in view only), buttons to create and delete players through the modal "Player Popup",
// and Continue, which makes the selected player current and opens the career status. Both lists scroll together by the
// slider once there are more players than rows in view.

#include "gui/windows/guiWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class guiButton;
class guiGrid;
class guiListBox;
class guiSlider;

namespace game {

class PlayerPopup;

class ChoosePlayerWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Choose Player Window";
    static constexpr const char* kLayout = "career\\choose_player.qwb";
    static constexpr const char* kNewCaption = "New Player Name:";
    static constexpr const char* kDeleteCaption = "Delete this player?";
    static constexpr const char* kNameMissing = "You must enter a name to create a new player.";
    static constexpr int kRowHeight = 25;
    static constexpr int kVisibleRows = 5;

    explicit ChoosePlayerWindow(const std::string& layoutFile = kLayout);
    ~ChoosePlayerWindow() override;

    // Each list's single column spans the list.
    void EndUpdate(gui::UpdateContext& context) override;

    bool EnablePlayerButtons();
    bool DisablePlayerButtons();
    void NewPlayer();
    void DeletePlayer();
    void Continue();
    // v in 0..1: at 1 the last rows are in view.
    void ScrollLists(float v);
    void FillLists();

    guiListBox* GetPlayerList() const { return m_PlayerList; }
    guiGrid* GetDifficultyGrid() const { return m_DifficultyGrid; }
    guiSlider* GetSlider() const { return m_Slider; }

private:
    PlayerPopup* FindOrCreatePopup();
    // The player's row in both lists.
    void AppendPlayer(int id, const std::string& name);
    // The rows in view get their difficulty drop-downs; the others give theirs up.
    void ShowDropDownsInView();
    void EnableButtons(bool enable);

    guiListBox* m_PlayerList = nullptr;
    guiGrid* m_DifficultyGrid = nullptr;
    guiSlider* m_Slider = nullptr;
    guiButton* m_DeleteButton = nullptr;
    guiButton* m_ContinueButton = nullptr;
    std::vector<int> m_RowIds; // the player of each row, in both lists' order
    // The rows that may hold a drop-down: those in view when ShowDropDownsInView last ran.
    std::int32_t m_ShownFirst = 0;
    std::int32_t m_ShownLast = -1;
};

} // namespace game
