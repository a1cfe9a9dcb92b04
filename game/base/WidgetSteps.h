#pragma once
// Null-safe steps on a screen's widgets (the in-game display's and the menus'): a layout may lack any
// of them, and a missing widget only loses what it shows.

#include "gui/core/guiGlyph.h"
#include "gui/widgets/guiTextBox.h"

#include <string>

namespace game {

inline bool IsShown(const guiGlyph* glyph)
{
    return glyph && glyph->IsVisible();
}

inline void SetShown(guiGlyph* glyph, bool visible)
{
    if (glyph)
        glyph->SetVisible(visible);
}

inline void SetText(guiTextBox* box, const std::string& text)
{
    if (box)
        box->SetText(text);
}

inline std::string TextOf(const guiTextBox* box)
{
    return box ? box->GetText() : std::string();
}

} // namespace game
