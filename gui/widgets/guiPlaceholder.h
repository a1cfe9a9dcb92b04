#pragma once
// An empty widget with a kind of its own: a layout uses it to reserve a named, placed and sized
// area of a window that takes input like any widget and shows nothing itself; its children are
// drawn and hit as usual.

#include "gui/core/guiWidget.h"

class guiPlaceholder : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Placeholder(); }

    guiPlaceholder(const guiCoord& position, const guiCoord& size);
    explicit guiPlaceholder(gui::TextReader& in);
    explicit guiPlaceholder(gui::BinaryReader& in);

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
};
