#pragma once
// The credits page of the main menu: a long panel that scrolls up through a visible frame in a
// 70-second loop, and the program's version.

#include "gui/actions/guiTimeRamp.h"
#include "gui/windows/guiWindow.h"

#include <string>

class guiGroup;

namespace game {

class CreditsWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Credits Window";
    static constexpr const char* kLayout = "common\\credits.qwb";
    // One pass of the panel.
    static constexpr float kLoopSeconds = 70.0f;

    explicit CreditsWindow(const std::string& layoutFile = kLayout);
    ~CreditsWindow() override;

    // The scroll starts again from the bottom of the frame.
    void OnShow() override;
    bool Update(gui::UpdateContext& context) override;

    const guiTimeRamp& GetRamp() const { return m_Ramp; }
    // Whether the layout gave the page its frame ("credits group"); without one there is nothing
    // to show.
    bool HasFrame() const { return m_Frame != nullptr; }
    float GetElapsed() const { return m_Elapsed; }

    // "Version: " and the version number, the minor part in two digits.
    static std::string VersionText(int major, int minor);

private:
    guiGroup* m_Panel = nullptr;
    guiGroup* m_Frame = nullptr;
    float m_Elapsed = 0.0f;
    bool m_Recompute = false;
    guiTimeRamp m_Ramp;
};

} // namespace game
