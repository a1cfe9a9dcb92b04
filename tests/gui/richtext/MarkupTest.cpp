// The markup parser on its own: which runs and images a markup gives, with their attributes.

#include "gui/richtext/guiMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected item: a run (its text) or an image (its file name).
struct Expected
{
    // When true the item is a text run, checked as guiTextParams and expected to have its append
    // flag set; when false it is an image, checked as guiImageParams with append clear.
    bool run = true;
    std::string value;
    // Defaults stand for a run whose tag sets no align, font or color, so a case can list just the
    // flag and the value, as {true, "ok"} does.
    std::int32_t alignment = 0;
    std::string font = "System";
    // Compared by ARGB only, so a default-constructed qwColor here must match what the parser
    // leaves in a run that has no color attribute.
    qwColor color;
};

struct MarkupCase
{
    // Returned as the gtest parameter name by the instantiation's lambda, so it must be a unique
    // identifier with no blanks.
    const char* name;
    std::string markup;
    std::vector<Expected> items;
};

class Markup : public ::testing::TestWithParam<MarkupCase>
{
};

TEST_P(Markup, GivesItsRunsAndImagesWithTheirAttributes)
{
    const MarkupCase& c = GetParam();
    const std::vector<gui::MarkupItem> items = gui::ParseMarkup(c.markup);
    // ASSERT, not EXPECT: the loop indexes both vectors, so a count mismatch has to stop the test
    // first.
    ASSERT_EQ(items.size(), c.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = c.items[i];
        EXPECT_EQ(items[i].alignment, e.alignment);
        EXPECT_EQ(items[i].append, e.run);
        if (e.run) {
            // dynamic_cast yields null when the item holds the other kind of params, and the
            // ASSERT then fails cleanly instead of reading the wrong type.
            const auto* text = dynamic_cast<const guiTextParams*>(items[i].params.get());
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->_Text, e.value);
            EXPECT_EQ(text->_Font, e.font);
            EXPECT_EQ(text->_ForeColor.GetARGB(), e.color.GetARGB());
        } else {
            const auto* image = dynamic_cast<const guiImageParams*>(items[i].params.get());
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->_Filename, e.value);
            // No case sets a size, so every image is expected to keep a default guiCoord.
            EXPECT_EQ(image->_Size, guiCoord());
        }
    }
}

const qwColor kRed(1, 0, 0, 1);

// Worked cases: color 2 -1 0.5 7 clamps to 1 0 0.5 1; align 2.5 reads as 2; in the bad-number case
// "red" stops the attributes, so the color and the later font stay at their defaults while align 2
// and the following run still come through.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markup,
    ::testing::Values(
        MarkupCase{"TwoRunsRedAndWhite",
                   "<text color 1 0 0 1>Error</text><text>ok</text>",
                   {{true, "Error", 0, "System", kRed}, {true, "ok"}}},
        MarkupCase{
            "TextOutsideTagsIsNotShown", "before<text>a</text>between<text>b</text>after", {{true, "a"}, {true, "b"}}},
        MarkupCase{"Font", "<text font fg_dcn16>a</text>", {{true, "a", 0, "fg_dcn16"}}},
        MarkupCase{"NamesAreCaseSensitive", "<Text>a</Text><TEXT>b", {}},
        MarkupCase{"ARunWithoutClosingTagRunsToTheEnd", "<text>a <b>", {{true, "a <b>"}}},
        MarkupCase{"BackslashNBecomesABreak", R"(<text>one\ntwo</text>)", {{true, "one\ntwo"}}},
        MarkupCase{"LeadingPointNumbers", "<text color .8 0 0 1>w</text>", {{true, "w", 0, "System", {0.8f, 0, 0, 1}}}},
        MarkupCase{"ColoursAreClamped", "<text color 2 -1 0.5 7>w</text>", {{true, "w", 0, "System", {1, 0, 0.5f, 1}}}},
        MarkupCase{"ABadNumberEndsTheAttributesNotTheMarkup",
                   "<text align 2 color red 0 0 1 font fg_dcn16>x</text><text>y</text>",
                   {{true, "x", 2}, {true, "y"}}},
        MarkupCase{"UnknownWordsAreSkipped", "<text align 2 bogus 5>x</text>", {{true, "x", 2}}},
        MarkupCase{"AnIntTakesItsLongestPrefix", "<text align 2.5>x</text>", {{true, "x", 2}}},
        MarkupCase{"ATagWithoutEndStopsParsing", "<text>a</text><text color 1 0 0 1", {{true, "a"}}},
        MarkupCase{
            "AnUnquotedFileNameIsNotRead", "<image filename=x><image filename x align 2>", {{false, ""}, {false, ""}}},
        MarkupCase{"AQuotedFileNameKeepsItsBlanks", "<image filename \"a b.tga\" align 2>", {{false, "a b.tga", 2}}},
        MarkupCase{"AnOpenQuoteRunsToTheEndOfTheTag",
                   "<image filename \"open align 2><text>t</text>",
                   {{false, "open align 2"}, {true, "t"}}},
        MarkupCase{"AFileNameEndsAtALineBreak", "<image filename \"a\nb.tga\" align 2>", {{false, "a", 2}}},
        MarkupCase{"AClosingTagAloneIsIgnored", "</text><image filename \"i.tga\">", {{false, "i.tga"}}}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

TEST(MarkupImage, AlphaAndFilterApplyAndABadAlphaEndsTheTag)
{
    // alpha 1 and filter 2 are taken. alpha 2 is rejected and ends that tag's attributes, so its
    // filename is never read.
    auto items = gui::ParseMarkup("<image alpha 1 filter 2 filename \"x.tga\"><image alpha 2 filename \"y.tga\">");
    ASSERT_EQ(items.size(), 2u);
    const auto& first = static_cast<const guiImageParams&>(*items[0].params);
    EXPECT_TRUE(first._Alpha);
    EXPECT_EQ(first._Filtering, 2);
    EXPECT_EQ(first._Filename, "x.tga");
    const auto& second = static_cast<const guiImageParams&>(*items[1].params);
    EXPECT_FALSE(second._Alpha);
    EXPECT_EQ(second._Filename, "");
}

// Feeds every byte value, a float too large for its type, a NUL and an open quote, and only bounds
// the item count: the check is that parsing ends.
TEST(MarkupBytes, AnyBytesEndWithoutHangOrOverread)
{
    std::string markup;
    for (int i = 0; i < 256; ++i)
        markup.push_back(static_cast<char>(i));
    markup += "<text color 1e39 0 0 1>x<image filename \"";
    // The second operand is read as a C string, so nothing from its embedded \0 onward is
    // appended.
    markup += std::string(1, '\0') + "<text\t\rcolor\n1 1 1 1>\0>";
    EXPECT_LE(gui::ParseMarkup(markup).size(), 3u);
    EXPECT_TRUE(gui::ParseMarkup("").empty());
    EXPECT_TRUE(gui::ParseMarkup("<").empty());
    EXPECT_TRUE(gui::ParseMarkup("<>").empty());
}

} // namespace
