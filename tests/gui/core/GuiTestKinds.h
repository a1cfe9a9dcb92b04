#pragma once
// A widget kind for tests: it counts its device-object calls and records the clip in force and the
// context's window during its own update.

#include "gui/core/guiUpdateContext.h"
#include "gui/widgets/guiPlaceholder.h"

#include <string>
#include <vector>

class ProbeGlyph : public guiPlaceholder
{
public:
    explicit ProbeGlyph(std::string name, const guiCoord& position = {}, const guiCoord& size = {})
        : guiPlaceholder(position, size)
    {
        SetName(std::move(name));
    }

    void CreateDeviceObjects() override { ++created; }
    void InvalidateDeviceObjects() override { ++invalidated; }
    void RestoreDeviceObjects() override { ++restored; }
    bool Update(gui::UpdateContext& context) override
    {
        clipDuringUpdate = context.TopClip();
        originDuringUpdate = context.TopOrigin();
        ++updates;
        return true;
    }
    bool OnMouseMove(const gui::MouseData& data) override
    {
        ++moves;
        return takeMoves ? true : guiPlaceholder::OnMouseMove(data);
    }
    bool OnMouseButton(int button, const gui::MouseData& data) override
    {
        ++presses;
        return takeMoves ? true : guiPlaceholder::OnMouseButton(button, data);
    }
    bool OnKey(const guiMsgKey& key) override
    {
        ++keys;
        return takeKeys ? true : guiPlaceholder::OnKey(key);
    }

    int created = 0, invalidated = 0, restored = 0, updates = 0, moves = 0, presses = 0, keys = 0;
    bool takeMoves = false, takeKeys = false;
    gui::Rect clipDuringUpdate;
    gui::Point originDuringUpdate;
};

// A plain glyph (no input) for trees that mix glyphs and widgets.
class PlainGlyph : public guiGlyph
{
public:
    explicit PlainGlyph(const guiCoord& position = {}, const guiCoord& size = {})
    {
        SetPosition(position);
        SetSize(size);
    }
};
