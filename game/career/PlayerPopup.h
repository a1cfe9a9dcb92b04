#pragma once
// The small modal prompt of the player page: a caption, the player's name and OK / Cancel, which
// close it with 1 and 2.

#include "gui/windows/guiWindow.h"

#include <string>

class guiTextBox;

namespace game {

class PlayerPopup : public guiWindow
{
public:
    static constexpr const char* kName = "Player Popup";
    static constexpr const char* kLayout = "career\\player_popup.qwb";
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit PlayerPopup(const std::string& layoutFile = kLayout);
    ~PlayerPopup() override;

    void SetCaption(const std::string& text);
    // Also clears the line under the name.
    void SetName(const std::string& text);
    std::string GetName() const;
    void SetNameEditable(bool editable);

    guiTextBox* GetCaptionBox() const { return m_Caption; }
    guiTextBox* GetNameBox() const { return m_Name; }

private:
    guiTextBox* m_Caption = nullptr;
    guiTextBox* m_Name = nullptr;
    // The line under the name: why a typed character did not appear.
    guiTextBox* m_Message = nullptr;
};

} // namespace game
