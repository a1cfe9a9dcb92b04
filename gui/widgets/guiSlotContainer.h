#pragma once
// A widget that divides its area among slots it arranges itself: content is put into a slot, and
// the slots are placed again at every update, so they follow any change of the container's size.
// It has no kind of its own.

#include "gui/core/guiWidget.h"

class guiSlotContainer : public guiWidget
{
public:
    // The glyph becomes the slot's only content; false when there is no such slot.
    virtual bool SetSlot(int index, guiGlyph* glyph) = 0;
    virtual void Arrange() = 0;

    void BeginUpdate(gui::UpdateContext& context) override
    {
        Arrange();
        guiWidget::BeginUpdate(context);
    }
};
