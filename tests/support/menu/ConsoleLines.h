/*
 * Reads the developer console's output back as plain data. Each text item in the output box's
 * compositor becomes one entry, holding that item's text and its foreground colour as ARGB.
 */
#pragma once
// What the developer console shows: one entry per printed text, with its colour.

#include "game/menu/DebugWindow.h"
#include "gui/core/guiCreateParams.h"
#include "gui/richtext/guiCompositor.h"
#include "gui/widgets/guiDisplayBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bftest {

struct ConsoleLine
{
    std::string text;
    std::uint32_t argb = 0;
};

inline std::vector<ConsoleLine> ConsoleLines(const game::DebugWindow& console)
{
    std::vector<ConsoleLine> lines;
    const guiDisplayBox* box = console.GetOutputBox();
    // A console with no output box, or a box with no compositor, gives an empty list rather than
    // failing.
    if (!box || !box->GetCompositor())
        return lines;
    // Items whose params are not text params are left out, so the list holds text entries only.
    for (const guiCompositor::Item& item : box->GetCompositor()->GetItems())
        if (const auto* text = dynamic_cast<const guiTextParams*>(item.params.get()))
            lines.push_back({text->_Text, text->_ForeColor.GetARGB()});
    return lines;
}

} // namespace bftest
