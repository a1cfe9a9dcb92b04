#pragma once
// A timed change of one glyph: its visibility set at a moment and/or a slide from one position to
// another over a span. Screens queue them to animate their parts; the manager's fades and window
// switch derive from it.

#include "gui/actions/guiActionBase.h"
#include "gui/actions/guiTimeRamp.h"

class guiAction : public guiActionBase
{
public:
    explicit guiAction(guiGlyph* target) : m_Target(target) {}

    // From the first update after time on, every update sets Visible to visible.
    void SetVisibility(bool visible, float time);
    // From start on the glyph's position runs from from to to over duration, on both axes with
    // the given relative flag.
    void SetMove(const float (&from)[2], const float (&to)[2], std::int32_t relative, float start, float duration);

    void Update(float seconds) override;
    // Every part that is set up is done.
    bool IsFinished() const override;
    bool Targets(const guiGlyph* glyph) const override { return glyph && glyph == m_Target; }
    void ForgetTargets() override { m_Target = nullptr; }

    guiGlyph* GetTarget() const { return m_Target; }

protected:
    guiGlyph* m_Target = nullptr; // not counted
    bool m_Visible = false;
    float m_MoveFrom[2] = {0.0f, 0.0f};
    float m_MoveTo[2] = {0.0f, 0.0f};
    float m_VisibilityTime = 0.0f;
    float m_MoveStart = 0.0f;
    float m_MoveDuration = 0.0f;
    std::int32_t m_MoveRelative = 0;
    guiTimeRamp m_RampX;
    guiTimeRamp m_RampY;
};
