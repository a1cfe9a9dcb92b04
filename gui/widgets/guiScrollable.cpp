/*
 * Keeps the last scroll fraction in the base around each kind's hooks: the Apply calls pass a
 * fraction on and store it as given, while the Step calls move one unit and store what the kind
 * reports after the move.
 */
#include "gui/widgets/guiScrollable.h"

void guiScrollable::ApplyVerticalPosition(float fraction)
{
    SetVerticalPosition(fraction);
    m_VerticalPosition = fraction;
}

void guiScrollable::ApplyHorizontalPosition(float fraction)
{
    SetHorizontalPosition(fraction);
    m_HorizontalPosition = fraction;
}

float guiScrollable::StepVertical(int step)
{
    ScrollVertical(step);
    m_VerticalPosition = GetVerticalPosition();
    return m_VerticalPosition;
}

float guiScrollable::StepHorizontal(int step)
{
    ScrollHorizontal(step);
    m_HorizontalPosition = GetHorizontalPosition();
    return m_HorizontalPosition;
}
