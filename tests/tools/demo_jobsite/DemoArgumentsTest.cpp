// The demo jobsite's command line and its scripted key lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/demo_jobsite/DemoJobsite.h"

namespace {

// One command line, given without the program name, and whether ParseDemoArguments is expected to
// accept it.
struct ArgumentCase
{
    std::vector<std::string> args;
    bool ok;
};

class Arguments : public ::testing::TestWithParam<ArgumentCase>
{
};

TEST_P(Arguments, ParseOrSayWhy)
{
    const ArgumentCase& c = GetParam();
    demo::DemoOptions options;
    std::string error;
    EXPECT_EQ(demo::ParseDemoArguments(c.args, options, error), c.ok) << error;
    // A success must leave the error text empty and a failure must fill it, so each case checks
    // the message as well as the result.
    EXPECT_EQ(error.empty(), c.ok);
}

// Tab@1 is a valid key list on its own, so its rejection without "--play" shows that a key list
// needs the playable mode. The other cases are rejected for these reasons: no arguments at all,
// "--content" with no value, a negative or non-numeric frame count, an unknown key name and an
// unknown option.
INSTANTIATE_TEST_SUITE_P(
    Lines, Arguments,
    ::testing::Values(ArgumentCase{{"--content", "game"}, true},
                      ArgumentCase{{"--content", "game", "--frames", "30", "--gl", "--screenshot", "shot"}, true},
                      ArgumentCase{{"--play", "--content", "game", "--keys", "Tab@10,Up@20-80"}, true},
                      ArgumentCase{{}, false}, ArgumentCase{{"--content"}, false},
                      ArgumentCase{{"--content", "game", "--frames", "-1"}, false},
                      ArgumentCase{{"--content", "game", "--frames", "ten"}, false},
                      ArgumentCase{{"--content", "game", "--keys", "Tab@1"}, false},
                      ArgumentCase{{"--play", "--content", "game", "--keys", "Warp@1"}, false},
                      ArgumentCase{{"--content", "game", "--fast"}, false}));

TEST(KeyScript, NamesSingleFramesAndRanges)
{
    std::vector<demo::ScriptedKey> keys;
    std::string error;
    // "W@5-5" shows that a range may start and end on the same frame, and "LeftArrow@0" shows that
    // frame zero is allowed.
    ASSERT_TRUE(demo::ParseKeyScript("Tab@10,Up@20-80,W@5-5,LeftArrow@0", keys, error)) << error;
    ASSERT_EQ(keys.size(), 4u);
    // The program's key numbers: Tab 15, the up arrow 200, W 17, the left arrow 203.
    EXPECT_EQ(keys[0].key, 15);
    EXPECT_EQ(keys[0].first, 10);
    EXPECT_EQ(keys[0].last, 10);
    EXPECT_EQ(keys[1].key, 200);
    EXPECT_EQ(keys[1].first, 20);
    EXPECT_EQ(keys[1].last, 80);
    EXPECT_EQ(keys[2].key, 17);
    EXPECT_EQ(keys[3].key, 203);

    // An empty script is valid and gives an empty list, which replaces the four keys parsed above.
    EXPECT_TRUE(demo::ParseKeyScript("", keys, error));
    EXPECT_TRUE(keys.empty());
    // The bad scripts are: a name with no '@', an '@' with no frame, a frame with no name, a
    // reversed range, a negative frame, a non-numeric range end and an empty item between two
    // commas.
    for (const char* bad : {"Tab", "Tab@", "@3", "Tab@5-4", "Tab@-1", "Tab@1-x", "Tab@1,,W@2"}) {
        keys = {demo::ScriptedKey{1, 2, 3}};
        EXPECT_FALSE(demo::ParseKeyScript(bad, keys, error)) << bad;
        EXPECT_EQ(keys.size(), 1u) << bad << ": a failed list leaves the old one";
    }
}

} // namespace
