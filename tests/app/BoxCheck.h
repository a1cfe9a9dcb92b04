#pragma once
// A message box of the real game as a player meets it, judged from what the replay logged of it
// ("log_widgets") and from the screenshot taken while it showed: the box lies inside the window, its
// laid-out text inside the text's area (neither taller nor wider), and on the screen the box is
// drawn out to its corners and its text inside the area, none of it cut at the area's edges.

#include "tests/app/EndToEnd.h"
#include "tests/app/Pictures.h"
#include "tests/app/ScreenCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace bftest {

inline std::string DescribeRect(const ScreenRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The colour most of the rectangle shows on the picture (what a text there stands on).
inline std::array<int, 3> CommonestColour(const Picture& picture, const ScreenRect& at)
{
    std::map<std::array<int, 3>, int> counts;
    for (int y = std::max(0, at.top); y < std::min(picture.height, at.bottom); ++y)
        for (int x = std::max(0, at.left); x < std::min(picture.width, at.right); ++x)
            ++counts[picture.At(x, y)];
    if (counts.empty())
        return {-1000, -1000, -1000};
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The pixels of the rectangle that stand out from the colour: a letter's strokes on it.
inline int InkPixels(const Picture& picture, const ScreenRect& at, const std::array<int, 3>& back)
{
    int ink = 0;
    for (int y = std::max(0, at.top); y < std::min(picture.height, at.bottom); ++y)
        for (int x = std::max(0, at.left); x < std::min(picture.width, at.right); ++x)
            ink += !Near(picture.At(x, y), back, 60);
    return ink;
}

// The screenshot of that label in the run's artefacts, of the window's size.
inline bool LoadShot(const EndToEndRun& run, const std::string& label, int width, int height, Picture& shot)
{
    if (!LoadBmp(run.Artefacts() / (label + ".bmp"), shot)) {
        ADD_FAILURE() << label << ": no screenshot";
        return false;
    }
    EXPECT_EQ(shot.width, width) << label;
    EXPECT_EQ(shot.height, height) << label;
    return shot.width == width && shot.height == height;
}

// The pixels of the area's row (or column) that stand out from the colour.
inline int InkOnRow(const Picture& shot, const ScreenRect& area, int y, const std::array<int, 3>& back)
{
    return InkPixels(shot, ScreenRect{area.left, y, area.right, y + 1}, back);
}
inline int InkOnColumn(const Picture& shot, const ScreenRect& area, int x, const std::array<int, 3>& back)
{
    return InkPixels(shot, ScreenRect{x, area.top, x + 1, area.bottom}, back);
}

// The text of the box's area as the picture shows it: drawn there, in strokes that stand out from
// what the area shows most, and nothing of it cut at the area's lower or right edge, where the area
// clips what does not fit. The box itself is drawn out to its corners in its own colour.
inline void ExpectTextDrawnWhole(const Picture& shot, const ShownWindow& box, const ShownGlyph& area)
{
    const std::array<int, 3> back = CommonestColour(shot, area.box);
    EXPECT_GT(InkPixels(shot, area.box, back), 50) << box.label << ": no text drawn in " << DescribeRect(area.box);
    EXPECT_EQ(InkOnRow(shot, area.box, area.box.bottom - 1, back), 0)
        << box.label << ": the text is cut at the bottom of its area, " << DescribeRect(area.box);
    EXPECT_EQ(InkOnColumn(shot, area.box, area.box.right - 1, back), 0)
        << box.label << ": the text is cut at the right of its area, " << DescribeRect(area.box);
    const ScreenRect& b = box.box;
    for (const auto& [x, y] : {std::pair{b.left + 1, b.bottom - 2}, std::pair{b.right - 2, b.bottom - 2},
                               std::pair{b.left + 1, area.box.top}, std::pair{b.right - 2, area.box.top}}) {
        if (x >= 0 && y >= 0 && x < shot.width && y < shot.height) {
            EXPECT_TRUE(Near(shot.At(x, y), back, 30))
                << box.label << ": at " << x << "," << y << " the picture shows " << Describe(shot.At(x, y))
                << ", not the box's " << Describe(back);
        }
    }
}

// The message box logged under the label, in a window of the size given, against the screenshot of
// the same name in the run's artefacts.
inline void ExpectBoxFitsItsText(const EndToEndRun& run, const std::string& label, int width, int height)
{
    const ScreenRect screen{0, 0, width, height};
    ShownWindow box;
    ASSERT_TRUE(ReadShownWindow(run.Log(), label, box)) << run.Log();
    EXPECT_TRUE(box.box.Inside(screen)) << label << ": the box at " << DescribeRect(box.box);
    const ShownGlyph* text = box.Named("text box");
    ASSERT_NE(text, nullptr) << run.Log();
    EXPECT_GT(text->content, 0) << label;
    EXPECT_LE(text->content, text->box.bottom - text->box.top) << label << ": the text runs past its area";
    EXPECT_LE(text->contentWidth, text->box.right - text->box.left) << label << ": a word is clipped";
    EXPECT_TRUE(text->box.Inside(box.box)) << label << ": the text's area at " << DescribeRect(text->box);
    for (const std::string& fault : ScreenFaults(box))
        ADD_FAILURE() << fault;

    Picture shot;
    if (LoadShot(run, label, width, height, shot)) {
        ExpectTextDrawnWhole(shot, box, *text);
    }
}

// The console logged (and shot) under the label: inside the window, and its output's lines that
// stand in view drawn there.
inline void ExpectConsoleDrawn(const EndToEndRun& run, const ShownWindow& console, int width, int height)
{
    const ShownGlyph* output = console.Named("OutputBox");
    ASSERT_NE(output, nullptr) << run.Log();
    EXPECT_TRUE(output->box.Inside(console.box)) << DescribeRect(output->box);
    Picture shot;
    if (LoadShot(run, console.label, width, height, shot)) {
        EXPECT_GT(InkPixels(shot, output->box, CommonestColour(shot, output->box)), 50) << "the console shows no line";
    }
}

} // namespace bftest
