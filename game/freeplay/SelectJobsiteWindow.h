#pragma once
// The free-play page that pages through the jobsites the level scripts offer, with the chosen
// one's name and preview. Every page turn asks the scripts again, so a list that changed between
// clicks is followed. Continue hands the chosen jobsite to the vehicle page. One instance, built at
// start-up and owned by the GUI manager.

#include "gui/windows/guiWindow.h"
#include "world/level/qwLevelMgr.h"

#include <optional>
#include <string>

class guiImage;
class guiTextBox;

namespace game {

class SelectJobsiteWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Select Jobsite Window";
    static constexpr const char* kLayout = "freeplay\\jobsite.qwb";

    explicit SelectJobsiteWindow(const std::string& layoutFile = kLayout);
    ~SelectJobsiteWindow() override;

    void FirstJobsite();
    // With wrap-around. A current jobsite the scripts no longer offer only puts the first
    // offered name in the name text.
    void NextJobsite();
    void PreviousJobsite();
    void ShowJobsite();
    // Nothing while no jobsite is offered: a record that never came from the scripts has no id.
    void ContinueToVehicles();

    // Empty until the scripts offered a jobsite.
    const std::optional<qwLevelMgr::LevelDetail>& GetJobsite() const { return m_Jobsite; }

private:
    // The entry step places after (or before) the current one.
    void StepJobsite(int step);

    guiImage* m_Preview = nullptr;
    guiTextBox* m_Name = nullptr;
    std::optional<qwLevelMgr::LevelDetail> m_Jobsite;
};

} // namespace game
