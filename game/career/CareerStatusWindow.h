#pragma once
// The career's home page: the current player's name and money, the ten jobs of the career as
// options (those the player may take enabled, those passed tinted red), and bars of the player's
// average speed, safety, accuracy and total. A chosen job's contract is copied for the contract
// page, which Continue opens; Back returns to the players.

#include "game/missions/MissionDetail.h"
#include "gui/windows/guiWindow.h"
#include "render/math/qwColor.h"

#include <array>
#include <string>

class guiCheckBox;
class guiImage;
class guiOptionGroup;
class guiTextBox;

namespace game {

class CareerStatusWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Career Status Window";
    static constexpr const char* kLayout = "career\\career_status.qwb";
    static constexpr int kJobs = 10;

    // The job boxes' state tints (Normal, Rollover, Clicked, Disabled): every job's, then a passed
    // one's.
    static const std::array<qwColor, 4> kResetTint;
    static const std::array<qwColor, 4> kPassedTint;

    explicit CareerStatusWindow(const std::string& layoutFile = kLayout);
    ~CareerStatusWindow() override;

    void OnShow() override;
    void ResetJobs();
    void UpdateJobs();
    void UpdateBars();
    bool JobSelected();
    void ContinueToContract();
    void BackToPlayers();

    // Job box N (1 .. 10), or null.
    guiCheckBox* GetJob(int n) const { return n >= 1 && n <= kJobs ? m_Jobs[n - 1] : nullptr; }
    const MissionDetail& GetSelectedJob() const { return m_SelectedJob; }

    // The job number of an option's name: the integer after its first word; -1 without one.
    static int JobNumber(const std::string& optionName);

private:
    void Tint(guiCheckBox* box, const std::array<qwColor, 4>& tint);

    guiTextBox* m_UserName = nullptr;
    guiTextBox* m_Money = nullptr;
    guiOptionGroup* m_JobGroup = nullptr;
    std::array<guiCheckBox*, kJobs> m_Jobs{};
    guiImage* m_SpeedBar = nullptr;
    guiImage* m_SafetyBar = nullptr;
    guiImage* m_AccuracyBar = nullptr;
    guiImage* m_TotalBar = nullptr;
    MissionDetail m_SelectedJob;
};

} // namespace game
