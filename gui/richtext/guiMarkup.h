#pragma once
// The tag markup of rich text (message boxes, help pages, comments, credits, the console): runs
// written as a "text" tag with font, color and align attributes followed by their words up to
// "</text>", and images written as an "image" tag with a quoted filename, align, alpha and filter.
// Text outside tags is never shown; unknown tags and attributes are ignored; names are
// case-sensitive. Markup comes from layouts, screens and scripts, so the scan takes any bytes: every
// step consumes at least one character and unterminated tags and quotes end at the end.

#include "gui/core/guiCreateParams.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace gui {

// One run or image: its creation parameters, its alignment (2 centres its lines) and whether it
// is appended as a run (keeping the end in view) or added as an image.
struct MarkupItem
{
    std::unique_ptr<guiCreateParams> params;
    std::int32_t alignment = 0;
    bool append = false;
};

// The items of the markup in order. A number that cannot be read as the number it should be ends
// its tag's attributes (those before it apply, the run still takes its text); a "<" with no ">"
// after it ends the markup; a quoted file name without its closing quote runs to the end of its
// tag. In a run's text each backslash-n pair becomes a line break.
std::vector<MarkupItem> ParseMarkup(std::string_view markup);

} // namespace gui
