#pragma once
// Layout text for the widget tests: a full-screen window around the records under test.

#include "tests/support/gui/LayoutFixtures.h"

#include <string>
#include <string_view>

namespace widgettest {

// The header and an 800 x 600 "[Window]" record named "screen" holding children records, which
// the caller appends; fields a version lacks are left out.
inline bftest::LayoutText ScreenWindow(int children, std::string_view version = "1.11")
{
    bftest::LayoutText t(version);
    bftest::WindowFields w;
    w.withAlphaHitTesting = version >= "1.11";
    bftest::GlyphFields g;
    g.name = "screen";
    g.withId = version >= "1.04";
    g.size[0] = 800;
    g.size[2] = 600;
    g.numChildren = children;
    t.Section("[Window]").Window(w).Widget(true, "").Glyph(g);
    return t;
}

// The records of a layout text without its header line.
inline std::string Records(const bftest::LayoutText& t)
{
    const std::string& s = t.Str();
    return s.substr(s.find('\n') + 1);
}

} // namespace widgettest
