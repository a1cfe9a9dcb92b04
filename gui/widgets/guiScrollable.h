#pragma once
// The widget base of everything that shows more content than fits (the grid and its kin, the
// display box): a scroller asks it which directions need scrolling, steps its content by one unit
// and moves it to a fraction of its range, always through the paired members that also keep the
// fraction last applied. It has no record of its own and no creator.

#include "gui/core/guiWidget.h"

class guiScrollable : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Scrollable(); }

    guiScrollable() = default;
    explicit guiScrollable(std::string name) : guiWidget(std::move(name)) {}

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // Bit 1: the content needs vertical scrolling; bit 2: horizontal.
    virtual int GetScrollDirections() const = 0;
    // -1 one unit back (up or left), +1 one unit forward.
    virtual void ScrollVertical(int step) {}
    virtual void SetVerticalPosition(float fraction) {}
    virtual float GetVerticalPosition() const { return 0.0f; }
    virtual void ScrollHorizontal(int step) {}
    virtual void SetHorizontalPosition(float fraction) {}
    virtual float GetHorizontalPosition() const { return 0.0f; }

    void ApplyVerticalPosition(float fraction);
    void ApplyHorizontalPosition(float fraction);
    // One step, then the kind's own fraction is stored and returned.
    float StepVertical(int step);
    float StepHorizontal(int step);
    float StepUp() { return StepVertical(-1); }
    float StepDown() { return StepVertical(1); }
    float StepLeft() { return StepHorizontal(-1); }
    float StepRight() { return StepHorizontal(1); }
    float GetStoredVerticalPosition() const { return m_VerticalPosition; }
    float GetStoredHorizontalPosition() const { return m_HorizontalPosition; }

protected:
    float m_VerticalPosition = 0.0f;
    float m_HorizontalPosition = 0.0f;
};
