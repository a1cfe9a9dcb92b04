/*
 * Shows the credits page: a panel that moves from the bottom of a frame up past its top once every
 * kLoopSeconds, plus the version line. A time ramp turns the elapsed time into the panel's
 * vertical position. Update advances the time and places the panel each frame, and OnShow restarts
 * the pass. When the heights are still unknown, measuring is put off to the next update.
 */
#include "game/menu/CreditsWindow.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiTextBox.h"

namespace game {
namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;

} // namespace

CreditsWindow::CreditsWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    GetChild("panel", m_Panel);
    GetChild("credits group", m_Frame);
    if (m_Panel && m_Frame)
        m_Ramp = guiTimeRamp(0.0f, kLoopSeconds, static_cast<float>(m_Frame->GetPixelSize().y),
                             -static_cast<float>(m_Panel->GetPixelSize().y));
    guiTextBox* version = nullptr;
    if (GetChild("version", version))
        version->SetText(VersionText(kVersionMajor, kVersionMinor));
}

CreditsWindow::~CreditsWindow() = default;

std::string CreditsWindow::VersionText(int major, int minor)
{
    // A minor part below 10 gets a leading zero: (1, 0) gives "Version: 1.00", (1, 5) gives "1.05"
    // and (2, 12) gives "2.12".
    return "Version: " + std::to_string(major) + (minor < 10 ? ".0" : ".") + std::to_string(minor);
}

void CreditsWindow::OnShow()
{
    m_Elapsed = 0.0f;
    if (!m_Panel || !m_Frame)
        return;
    const float frame = static_cast<float>(m_Frame->GetPixelSize().y);
    const float panel = static_cast<float>(m_Panel->GetPixelSize().y);
    // Before its first layout the page knows no heights: it measures at its next update.
    m_Recompute = frame == 0.0f && panel == 0.0f;
    if (!m_Recompute)
        m_Ramp = guiTimeRamp(0.0f, kLoopSeconds, frame, -panel);
}

bool CreditsWindow::Update(gui::UpdateContext& context)
{
    const bool result = guiWindow::Update(context);
    m_Elapsed += context.elapsed;
    // While the heights are unknown, OnShow runs every update and sets the elapsed time back to
    // zero, so the scroll waits at its start.
    if (m_Recompute)
        OnShow();
    // The time goes back to zero and any overshoot is dropped, so each pass starts at the ramp's
    // first value.
    if (m_Elapsed >= kLoopSeconds)
        m_Elapsed = 0.0f;
    if (m_Panel)
        m_Panel->SetPosition(guiCoord(0.0f, m_Ramp.Evaluate(m_Elapsed)));
    return result;
}

} // namespace game
