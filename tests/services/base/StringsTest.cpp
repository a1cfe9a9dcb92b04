/*
 * Tests the newline escaping pair and ReadToken, which skips a stream up to an opening delimiter
 * and returns the text before the closing one. Each ReadToken case also checks what the stream
 * still holds afterwards.
 */
#include "services/base/qwStrings.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(Strings, EscapeAndUnescapeNewlines)
{
    EXPECT_EQ(EscapeNewlines("a\nb"), "a\\nb");
    EXPECT_EQ(UnescapeNewlines("a\\nb"), "a\nb");
    EXPECT_EQ(EscapeNewlines("\n\n"), "\\n\\n");
    // Only the pair backslash followed by "n" is turned back. A backslash before another backslash
    // is kept as is, so "\\n" gives a backslash and then a newline. A lone trailing backslash
    // stays.
    EXPECT_EQ(UnescapeNewlines("\\\\n"), "\\\n");
    EXPECT_EQ(UnescapeNewlines("end\\"), "end\\");
    EXPECT_EQ(UnescapeNewlines(EscapeNewlines("x\ny\n")), "x\ny\n");
}

struct TokenCase
{
    const char* input;
    const char* opening;
    const char* closing;
    const char* token;
    const char* rest; // what the stream still holds
};

class ReadTokenTest : public testing::TestWithParam<TokenCase>
{
};

// ReadToken may leave the stream at end of file, so clear() lets the remainder be read.
TEST_P(ReadTokenTest, ReadsBetweenDelimiters)
{
    const TokenCase& c = GetParam();
    std::istringstream in(c.input);
    EXPECT_EQ(ReadToken(in, c.opening, c.closing), c.token);
    in.clear();
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, c.rest);
}

// A failed partial match is scanned again, so "[a[[v]]" finds "[[" at offset 2. The first place an
// opening fits is taken, so "<<<v>" gives "<v". A broken-off partial closing stays in the token.
// Reaching the end inside a closing keeps what was read. With no opening, the whole stream is used
// up and the token is empty.
INSTANTIATE_TEST_SUITE_P(Cases, ReadTokenTest,
                         testing::Values(TokenCase{"xx<b>tail", "<", ">", "b", "tail"},
                                         TokenCase{"abc>rest", "", ">", "abc", "rest"}, // empty opening
                                         TokenCase{"[[x]]y", "[[", "]]", "x", "y"},     //
                                         TokenCase{"[a[[v]]", "[[", "]]", "v", ""}, // failed opening match re-scanned
                                         TokenCase{"<<<v>", "<<", ">", "<v", ""},   // opening found at its first place
                                         TokenCase{"{{v]x]]w", "{{", "]]", "v]x", "w"},  // partial closing kept
                                         TokenCase{"(v]]]", "(", "]]", "v", "]"},        //
                                         TokenCase{"(v]]", "(", "]]]", "v]]", ""},       // end inside closing: kept
                                         TokenCase{"(a]b]]c", "(", "]]", "a]b", "c"},    //
                                         TokenCase{"no opening here", "<", ">", "", ""}, // end of stream
                                         TokenCase{"<unterminated", "<", ">", "unterminated", ""}));

// Both an empty stream and one already in a failed state give an empty token.
TEST(ReadToken, FailedOrEmptyStreamGivesNothing)
{
    std::istringstream empty("");
    EXPECT_EQ(ReadToken(empty, "", ">"), "");
    std::istringstream failed("<x>");
    failed.setstate(std::ios::failbit);
    EXPECT_EQ(ReadToken(failed, "<", ">"), "");
}

} // namespace
