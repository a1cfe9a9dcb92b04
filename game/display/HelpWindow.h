#pragma once
// The in-game help that F1 opens over the display: a controls page (the function keys, or the
// bindings of a chosen vehicle) and, in the career only, a mission page (the running mission's
// instructions, or its objectives with the done ones greyed). While it is the active window the
// mission is paused. Built on first use and kept listed; any widget may be missing from its
// layouts.

#include "gui/windows/guiWindow.h"

#include <string>

class guiButton;
class guiDisplayBox;
class guiDropDown;
class guiGroup;
class guiListBox;
class guiTextBox;

namespace game {

class HelpWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Help Window";
    static constexpr const char* kLayout = "Hud\\help.qwb";
    static constexpr const char* kControlsLayout = "Hud\\help_controls.qwb";
    static constexpr const char* kMissionLayout = "Hud\\help_mission.qwb";
    static constexpr const char* kFunctionKeys = "Function Keys";
    static constexpr const char* kDescription = "Mission Description";
    static constexpr const char* kObjectives = "Mission Objectives";
    // The function keys' rows: name, key.
    static constexpr const char* kFunctionKeyRows[8][2] = {
        {"Help", "F1"},         {"Toggle HUD Display", "F2"}, {"Orbit Camera", "F3"},      {"Static Camera", "F4"},
        {"Watch Camera", "F5"}, {"Interior Camera", "F6"},    {"Current Objective", "F7"}, {"Free Camera", "F8"}};

    explicit HelpWindow(const std::string& layoutFile = kLayout);
    ~HelpWindow() override;

    void OnShow() override;
    bool OnKey(const guiMsgKey& key) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    // Where the controls list's columns are wider than the list, so the key column would lie
    // outside it, the name takes 65 % of the list's width and the key the rest, as on the options
    // page.
    void EndUpdate(gui::UpdateContext& context) override;

    void ShowControlsPage();
    void ShowMissionPage();
    // The other page; the mission page only in the career.
    void TogglePage();
    void FillHelpCategories();
    void FillHelpControls();
    void RefreshMission();
    void MissionViewChanged();
    // The running mission's instructions and objectives, the done ones greyed.
    void FillObjectives();

    guiGroup* GetControlsPage() const { return m_ControlsPage; }
    guiGroup* GetMissionPage() const { return m_MissionPage; }

    // "Help Window" when it is listed.
    static HelpWindow* Find();

private:
    guiTextBox* m_Title = nullptr;
    guiGroup* m_Content = nullptr;
    guiButton* m_ControlsButton = nullptr;
    guiButton* m_MissionButton = nullptr;
    guiGroup* m_ControlsPage = nullptr;
    guiDropDown* m_ControlCategory = nullptr;
    guiListBox* m_Controls = nullptr;
    guiGroup* m_MissionPage = nullptr;
    guiDropDown* m_MissionCategory = nullptr;
    guiDisplayBox* m_Description = nullptr;
    guiListBox* m_Objectives = nullptr;
};

} // namespace game
