/*
 * Test helpers for the layout tests: a byte view of a string, and a read bundled with a counted
 * reference that keeps its root alive.
 */
#pragma once

#include "gui/core/guiGlyph.h"
#include "gui/layout/guiLayout.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace layouttest {

inline std::span<const std::uint8_t> Span(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A read whose root is released with the result.
struct Loaded
{
    // result is declared before root, so it is built first and root can safely take result.root.
    explicit Loaded(const std::string& bytes, const std::string& name = "test.qwb")
        : result(gui::ReadLayout(Span(bytes), name)), root(result.root)
    {
    }
    explicit Loaded(const std::vector<std::uint8_t>& bytes, const std::string& name = "test.qwb")
        : result(gui::ReadLayout(bytes, name)), root(result.root)
    {
    }
    gui::LayoutResult result;
    qwRefPtr<guiGlyph> root;
};

} // namespace layouttest
