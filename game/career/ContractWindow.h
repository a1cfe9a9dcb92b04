#pragma once
// One job's contract before the player takes it: title, description and preview, lease cost, pay
// and the reputation bonus, and for speed, safety and accuracy a bar of the failing, the default
// and (on medium and hard) the bonus range. On medium and hard the bonus slider trades a higher
// bonus threshold for a contract bonus of up to a fifth of the pay; the threshold is written into
// the page's copy of the job, which is the contract the job runs with. Begin starts the job.

#include "game/missions/MissionDetail.h"
#include "gui/windows/guiWindow.h"

#include <array>
#include <string>

class guiGroup;
class guiImage;
class guiSlider;
class guiTextBox;

namespace game {

class ContractWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Contract Window";
    // The same file under the spelling of the start-up and of the career status.
    static constexpr const char* kLayout = "career\\contract.qwb";
    static constexpr const char* kCreatedLayout = "career/contract.qwb";
    static constexpr const char* kNoMoney = "You do not have enough money to acquire this job.";
    static constexpr const char* kNotStarted = "The job could not be started.";
    static constexpr const char* kReputationText = "Reputation Bonus:  $ ";
    static constexpr const char* kBonusText = "Bonus:  $ ";

    // The three score groups, in the order their bars are laid out.
    enum Group
    {
        kSpeed,
        kSafety,
        kAccuracy,
        kGroups
    };
    enum Bar
    {
        kFailBar,
        kDefaultBar,
        kBonusBar,
        kBars
    };

    explicit ContractWindow(const std::string& layoutFile = kLayout);
    ~ContractWindow() override;

    void SetDetail(const MissionDetail& detail) { m_Job = detail; }
    const MissionDetail& GetDetail() const { return m_Job; }

    void OnShow() override;
    bool Update(gui::UpdateContext& context) override;
    void ShowMoney();
    void LayoutBars();
    void ShowBonus(bool show);
    void BonusChanged(float value);
    // False when the job did not start.
    bool Begin();
    void Back();

    bool IsRefreshPending() const { return m_RefreshPending; }
    // The slider's value as last set.
    float GetBonusValue() const { return m_BonusValue; }
    guiImage* GetBar(int group, int bar) const { return m_Bars[group][bar]; }
    guiSlider* GetSlider() const { return m_Slider; }

    // The dollars of an average total: strictly above 95, 85, 75 and 50.
    static int ReputationBonus(float averageTotal);
    // Whole minutes and seconds of a time, "m:ss".
    static std::string TimeText(double seconds);

private:
    MissionDetail m_Job;
    guiTextBox* m_LeaseCost = nullptr;
    guiTextBox* m_MissionPay = nullptr;
    guiTextBox* m_Reputation = nullptr;
    guiTextBox* m_BonusPay = nullptr;
    guiTextBox* m_Title = nullptr;
    guiTextBox* m_Description = nullptr;
    std::array<guiTextBox*, kGroups> m_Values{};
    guiImage* m_Preview = nullptr;
    std::array<std::array<guiImage*, kBars>, kGroups> m_Bars{};
    guiSlider* m_Slider = nullptr;
    std::array<guiGroup*, kGroups> m_Groups{};
    bool m_RefreshPending = false;
    float m_BonusValue = 0.0f;
};

} // namespace game
