/*
 * Tests for the diagnostics service: in headless mode, message boxes and yes/no questions are
 * recorded in a DiagnosticsCapture instead of going to the presenter, and each question returns
 * its default answer. DebugPrintf output is checked for a long argument. ReportAssetOnce prints a
 * missing asset once per run however its path is written, until ForgetReportedAssets clears the
 * record.
 */
#include "services/base/qwDiagnostics.h"

#include <gtest/gtest.h>

namespace {

TEST(Diagnostics, HeadlessBoxesAreLoggedAndQuestionsTakeTheirDefault)
{
    // Every check below depends on headless mode, where the presenter installed next must never be
    // called.
    ASSERT_TRUE(qw::IsHeadless());
    bool presenterCalled = false;
    qw::SetMessageBoxPresenter([&](std::string_view, std::string_view, bool, qw::BoxIcon, bool&) {
        presenterCalled = true;
        return true;
    });
    // While it lives, the capture collects printed text in output and one record per box in boxes.
    qw::DiagnosticsCapture capture;
    qw::ShowMessageBox("Unable to Initialize Graphics Engine", "Application Error");
    EXPECT_TRUE(qw::AskYesNo("Continue?", "Brickfall", true));
    EXPECT_FALSE(qw::AskYesNo("Continue?", "Brickfall", false));
    // The presenter is global state, so it is cleared again before later tests run.
    qw::SetMessageBoxPresenter(nullptr);

    EXPECT_FALSE(presenterCalled);
    // Three records: the plain box and both questions, each logged even though its answer came
    // from the default.
    ASSERT_EQ(capture.boxes.size(), 3u);
    EXPECT_EQ(capture.boxes[0].caption, "Application Error");
    EXPECT_FALSE(capture.boxes[0].yesNo);
    // A plain box gets the Information icon, while a question (boxes[1]) gets Warning.
    EXPECT_EQ(capture.boxes[0].icon, qw::BoxIcon::Information);
    EXPECT_TRUE(capture.boxes[1].yesNo);
    EXPECT_EQ(capture.boxes[1].icon, qw::BoxIcon::Warning);
    EXPECT_NE(capture.output.find("Unable to Initialize Graphics Engine"), std::string::npos);
}

TEST(Diagnostics, PrintfFormatsLongTextsWhole)
{
    qw::DiagnosticsCapture capture;
    // The expected text shows the 2000-character argument arriving whole, with nothing cut from
    // the end.
    std::string longName(2000, 'x');
    qw::DebugPrintf("[ qwGraphicsManager::Initialize ] : Settings loaded from file %s\n", longName.c_str());
    EXPECT_EQ(capture.output, "[ qwGraphicsManager::Initialize ] : Settings loaded from file " + longName + "\n");
}

// A missing file is named once whichever way its name is spelt, and a line made on demand is made
// only for that once.
TEST(Diagnostics, AnAssetIsReportedOnceAndItsLineMadeOnlyThen)
{
    // The set of reported assets outlives a test, so it is cleared before and after this one.
    qw::ForgetReportedAssets();
    qw::DiagnosticsCapture capture;
    int made = 0;
    auto line = [&made] {
        ++made;
        return std::string("Model Models\\Tree.qm not loaded\n");
    };
    // The three calls differ only in letter case and separator, so only the first prints, and the
    // plain string given to the third never appears.
    qw::ReportAssetOnce("Models\\Tree.qm", line);
    qw::ReportAssetOnce("models/TREE.qm", line);
    qw::ReportAssetOnce("Models/Tree.qm", "again\n");
    // The callable that makes the line runs only for the report that prints.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(capture.output, "Model Models\\Tree.qm not loaded\n");
    qw::ForgetReportedAssets();
    // Once the set is cleared, the same path counts as new and its line is made again.
    qw::ReportAssetOnce("Models/Tree.qm", line);
    EXPECT_EQ(made, 2);
    qw::ForgetReportedAssets();
}

} // namespace
