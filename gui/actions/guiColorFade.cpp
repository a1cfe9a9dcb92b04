#include "gui/actions/guiColorFade.h"

#include "gui/drawing/guiImage.h"

#include <algorithm>

guiColorFade::guiColorFade(guiImage* target) : guiAction(target), m_Image(target) {}

void guiColorFade::SetFade(const qwColor& from, const qwColor& to, float start, float duration)
{
    m_From = from;
    m_To = to;
    m_FadeStart = start;
    m_FadeDuration = duration;
    m_Flags |= kColorFade;
}

void guiColorFade::Update(float seconds)
{
    guiAction::Update(seconds);
    if (!m_Image || !(m_Elapsed >= m_FadeStart))
        return;
    // A fade of no duration (a script's instant fade, the loading frame's zero time) is at its
    // end at once rather than a division by zero.
    const float t = m_FadeDuration > 0.0f ? std::min((m_Elapsed - m_FadeStart) / m_FadeDuration, 1.0f) : 1.0f;
    m_Image->SetColor(qwColor::Lerp(m_From, m_To, t));
}

void guiColorFade::ForgetTargets()
{
    guiAction::ForgetTargets();
    m_Image = nullptr;
}
