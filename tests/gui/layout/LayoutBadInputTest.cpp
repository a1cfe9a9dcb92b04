// Malformed layout files: each stops the read with one diagnostic line, keeps what was built and
// never allocates from a length or count it was given.

#include "LayoutTestUtil.h"

#include "gui/core/guiUpdateContext.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/gui/LayoutFixtures.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class MalformedLayout : public ::testing::TestWithParam<bftest::MalformedLayout>
{
protected:
    // Resets the shared update context after each case, so state left by a failed read does not
    // carry into the next file.
    void TearDown() override { gui::UpdateContext::Get().Reset(); }
};

TEST_P(MalformedLayout, FailsWithOneDiagnosticLineAndNoWildAllocation)
{
    const std::string& bytes = GetParam().bytes;
    qw::DiagnosticsCapture capture;
    // The counter covers both the construction and the destruction of Loaded, because the block
    // closes before Stop.
    bftest::HeapCounter::Start();
    {
        layouttest::Loaded l(bytes, "bad.qwb");
        EXPECT_FALSE(l.result.ok);
        EXPECT_TRUE(l.result.context.Failed());
    }
    bftest::HeapCounter::Stop();
    // No single allocation may reach 64 KiB, so a huge length or count in the file cannot become
    // an allocation of that size.
    EXPECT_LT(bftest::HeapCounter::Largest(), 64u * 1024u);
    // regex_match must match the whole capture, so the output must be exactly one line with a
    // reason and a line or byte position.
    const std::regex line(R"(\[ guiManager::LoadLayout \] : bad\.qwb: [^\n]+ at (line|byte) [0-9]+\n)");
    EXPECT_TRUE(std::regex_match(capture.output, line)) << capture.output;
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedLayout, ::testing::ValuesIn(bftest::MalformedLayouts()),
                         [](const ::testing::TestParamInfo<bftest::MalformedLayout>& info) {
                             std::string name;
                             // Test names allow only letters, digits and underscores; any other
                             // character becomes '_', so "bad-count" turns into "bad_count".
                             for (char c : std::string(info.param.name))
                                 name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return name;
                         });

TEST(LayoutDepth, ThirtyTwoRecordsDeepLoadsThirtyThreeDoesNotButKeepsWhatItBuilt)
{
    // The same depth limit is checked on the text form and on the binary form.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const auto make = [&](int depth) {
            if (!binary)
                return bftest::NestedText(depth);
            const auto b = bftest::NestedBinary(depth);
            return std::string(b.begin(), b.end());
        };
        layouttest::Loaded ok(make(32));
        EXPECT_TRUE(ok.result.ok) << ok.result.context.Reason();
        EXPECT_NE(ok.root->FindByName("level32"), nullptr);
        qw::DiagnosticsCapture capture;
        // Depth 33 fails, but the tree built up to level32 is kept, and the diagnostic names the
        // limit of 32.
        layouttest::Loaded deep(make(33));
        EXPECT_FALSE(deep.result.ok);
        ASSERT_NE(deep.root.Get(), nullptr);
        EXPECT_NE(deep.root->FindByName("level32"), nullptr);
        EXPECT_EQ(deep.root->FindByName("level33"), nullptr);
        EXPECT_NE(capture.output.find("nested deeper than 32"), std::string::npos) << capture.output;
    }
}

TEST(LayoutPartial, RecordsBeforeAFailureKeepTheirFieldsAndTheRestKeepDefaults)
{
    std::string text = bftest::CanonicalWindowText();
    // The text is cut just before "Name Narrow", so the record that would have carried that name
    // is left incomplete.
    text = text.substr(0, text.find("Name Narrow"));
    layouttest::Loaded l(text, "cut.qwb");
    EXPECT_FALSE(l.result.ok);
    ASSERT_NE(l.root.Get(), nullptr);
    EXPECT_EQ(l.root->GetName(), "Main");
    EXPECT_NE(l.root->FindByName("Half"), nullptr);
    // The cut record was added with its defaults.
    ASSERT_EQ(l.root->GetChildCount(), 3u);
    EXPECT_EQ(l.root->GetChild(2)->GetName(), "");
    EXPECT_EQ(l.root->GetChild(2)->GetID(), -1);
}

} // namespace
