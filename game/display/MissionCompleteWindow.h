#pragma once
// The page a scored job ends on: pay, equipment cost, damages, money and bonus, the four scores with
// their bars, the supervisor's comments and a thumbs-up or thumbs-down icon. Continue returns to
// the career status page and saves the players file. Built on first use and found by its lookup
// name afterwards; any widget may be missing from its layout.

#include "game/base/IGameWindow.h"
#include "gui/core/guiCoord.h"
#include "gui/windows/guiWindow.h"

#include <array>
#include <string>

class guiDisplayBox;
class guiImage;
class guiTextBox;

namespace game {

class MissionCompleteWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Mission Complete Window";
    static constexpr const char* kLayout = "UI/career/mission_complete.qwb";
    static constexpr const char* kThumbsUp = "UI/career/thumbs_up.bmp";
    static constexpr const char* kThumbsDown = "UI/career/thumbs_down.bmp";
    static constexpr const char* kSaveFailed = "The players file could not be saved.";
    static constexpr const char* kCareerStatus = "Career Status Window";

    explicit MissionCompleteWindow(const std::string& layoutFile = kLayout);
    ~MissionCompleteWindow() override;

    // The job's contract, record, comments markup and the damages its money was charged. Nothing
    // when no level is current.
    void Fill(const MissionDetail& detail, const MissionScore& record, const std::string& comments,
              float damages);
    // Back to the career status page, the display closed, the players file written; a failed write
    // says so in a message box.
    bool OnContinue();

    // The bars' widths as a share of their full widths (speed, accuracy, safety, total).
    std::array<float, 4> GetBarScales() const { return m_BarScale; }

private:
    void SetBar(int index, float score);

    guiTextBox* m_Pay = nullptr;
    guiTextBox* m_EquipmentCost = nullptr;
    guiTextBox* m_Damages = nullptr;
    guiTextBox* m_Money = nullptr;
    guiTextBox* m_Bonus = nullptr;
    std::array<guiTextBox*, 4> m_Scores{};
    std::array<guiImage*, 4> m_Bars{};
    std::array<guiCoord, 4> m_BarSize{};
    std::array<float, 4> m_BarScale{1.0f, 1.0f, 1.0f, 1.0f};
    guiImage* m_Icon = nullptr;
    guiDisplayBox* m_Comments = nullptr;
};

// The mission manager's result page: finds or builds the window, fills it, closes the display and
// brings the page to the front.
class ResultPage : public IMissionResultPage
{
public:
    void ShowResult(const MissionScore& record, const std::string& comments, float damages) override;
};

} // namespace game
