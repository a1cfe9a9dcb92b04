#pragma once
// Blends an image's colour from one colour to another over a span: the manager's fades to and
// from black run on its full-screen image.

#include "gui/actions/guiAction.h"
#include "render/math/qwColor.h"

class guiImage;

class guiColorFade : public guiAction
{
public:
    explicit guiColorFade(guiImage* target);

    // From start on the colour runs from from to to over duration.
    void SetFade(const qwColor& from, const qwColor& to, float start, float duration);

    void Update(float seconds) override;
    bool IsFinished() const override { return m_FadeStart + m_FadeDuration < m_Elapsed; }
    void ForgetTargets() override;

private:
    guiImage* m_Image = nullptr; // not counted
    qwColor m_From;
    qwColor m_To;
    float m_FadeStart = 0.0f;
    float m_FadeDuration = 0.0f;
};
