// The window's constructors, its record, loading through the file manager and GetChild.

#include "gui/core/guiUpdateContext.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

namespace {

// Resets the shared update context around each test, and TearDown deletes the file manager
// instance that a test may have given a search path.
class WindowRecord : public ::testing::Test
{
protected:
    void SetUp() override { gui::UpdateContext::Get().Reset(); }
    void TearDown() override
    {
        delete qwFileManager::GetInstance();
        gui::UpdateContext::Get().Reset();
    }
    bftest::TempDir dir;
};

TEST_F(WindowRecord, AScreenLoadsItsLayoutThroughTheSearchPathsInEitherSeparator)
{
    // The text and binary forms sit under the same UI directory, which becomes the only search
    // path added.
    dir.Write("UI/career/contract.qwb", bftest::SampleWindowText());
    dir.Write("UI/career/binary.qwb", bftest::SampleWindowBinary());
    qwFileManager::GetInstance()->AddSearchPath(dir.Str() + "/UI");
    // A backslash path and a slash path must both resolve to the same file under the search path.
    for (const char* path : {"career\\contract.qwb", "career/contract.qwb", "career/binary.qwb"}) {
        SCOPED_TRACE(path);
        guiWindow screen(path);
        EXPECT_EQ(screen.GetName(), "Main");
        EXPECT_EQ(screen.GetWindow(), &screen);
        EXPECT_EQ(screen.GetChildCount(), 3u);
        EXPECT_EQ(screen.FindByName("Half")->GetWindow(), &screen);
        // A loaded screen keeps its anchor and reported position equal to the position read from
        // the record.
        EXPECT_EQ(screen.GetAnchorPos(), screen.GetPosition());
        EXPECT_EQ(screen.GetReportedPos(), screen.GetPosition());
        // After each load, the update context's clip depth is 1.
        EXPECT_EQ(gui::UpdateContext::Get().ClipDepth(), 1u);
    }
}

TEST_F(WindowRecord, AScreenWithoutItsLayoutKeepsTheDefaults)
{
    // Captures the diagnostics output so the test can check that the missing path was reported.
    qw::DiagnosticsCapture capture;
    guiWindow screen("missing\\nothing.qwb");
    EXPECT_EQ(screen.GetName(), "");
    EXPECT_EQ(screen.GetChildCount(), 0u);
    EXPECT_EQ(screen.GetSize(), guiCoord(0, 0));
    EXPECT_EQ(screen.GetAlignment(), 0);
    // The report names the path as written, backslash included.
    EXPECT_NE(capture.output.find("missing\\nothing.qwb"), std::string::npos);
}

TEST_F(WindowRecord, TheManagerLoadsARootWithNoReferenceTaken)
{
    const auto path = dir.Write("main.qwb", bftest::CanonicalWindowText());
    guiManager manager;
    EXPECT_EQ(guiManager::GetInstance(), &manager);
    bool ok = false;
    qwRefPtr<guiGlyph> root(manager.LoadLayout(path.string(), &ok));
    ASSERT_TRUE(root);
    EXPECT_TRUE(ok);
    // Count 1 is the qwRefPtr's own reference, so LoadLayout hands over the root without keeping
    // one.
    EXPECT_EQ(root->GetRefCount(), 1); // ours
    // A missing file yields null and clears ok.
    EXPECT_EQ(manager.LoadLayout((dir.Path() / "none.qwb").string(), &ok), nullptr);
    EXPECT_FALSE(ok);
}

TEST_F(WindowRecord, BuiltWindowsTakeTheirAlignmentAndAnchor)
{
    // A position built with the third coordinate argument 1 also sets clip mode 1.
    guiWindow centred("Popup", guiCoord(0.5f, 0.5f, 1), guiCoord(250, 150), 18);
    EXPECT_EQ(centred.GetName(), "Popup");
    EXPECT_EQ(centred.GetAlignment(), 18);
    EXPECT_EQ(centred.GetAnchorPos(), guiCoord(0.5f, 0.5f, 1));
    EXPECT_EQ(centred.GetSize(), guiCoord(250, 150));
    EXPECT_EQ(centred.GetClipMode(), 1);
    guiWindow plain(guiCoord(3, 4), guiCoord(5, 6));
    // The two-argument constructor defaults the alignment to 9.
    EXPECT_EQ(plain.GetAlignment(), 9);
    EXPECT_EQ(plain.GetWindow(), &plain);
}

TEST_F(WindowRecord, GetChildFindsByNameAndKindAndStopsAtTheFirstName)
{
    guiWindow window(guiCoord(0, 0), guiCoord(100, 100));
    auto* nested = new guiWindow(guiCoord(0, 0), guiCoord(10, 10));
    nested->SetName("dup");
    auto* wanted = new guiPlaceholder(guiCoord(0, 0), guiCoord(10, 10));
    wanted->SetName("slot");
    auto* late = new guiPlaceholder(guiCoord(0, 0), guiCoord(10, 10));
    late->SetName("dup");
    window.AddChild(nested);
    window.AddChild(wanted);
    window.AddChild(late);
    // Adding a window as a child does not make it report its parent as its window.
    EXPECT_EQ(nested->GetWindow(), nested); // a nested window stays its own window

    guiPlaceholder* found = nullptr;
    EXPECT_TRUE(window.GetChild("slot", found));
    EXPECT_EQ(found, wanted);
    guiWidget* asWidget = nullptr;
    EXPECT_TRUE(window.GetChild("slot", asWidget)); // a kind derived from T counts
    // found is preset so the test can see it being cleared on a failed lookup.
    found = wanted;
    // The first child named dup is the nested window, which is not a guiPlaceholder; the search
    // stops there instead of going on to late.
    EXPECT_FALSE(window.GetChild("dup", found)); // the window of that name comes first
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(window.GetChild("absent", found));
    guiWindow* win = nullptr;
    // Asking for the right type finds the nested window by the same name.
    EXPECT_TRUE(window.GetChild("dup", win));
    EXPECT_EQ(win, nested);
}

TEST_F(WindowRecord, SavedFilesReplaceTheOldOneWhole)
{
    // The file starts with stale content so the test can tell whether saving truncates it.
    const auto path = dir.Write("out.qwb", "old");
    guiWindow window("Saved", guiCoord(0, 0), guiCoord(10, 10), 9);
    ASSERT_TRUE(gui::SaveLayout(window, gui::LayoutForm::Binary, path.string()));
    const std::string bytes = bftest::ReadFileText(path);
    // The file must equal WriteLayout's bytes exactly, with no tail of the old content.
    EXPECT_EQ(bytes, gui::WriteLayout(window, gui::LayoutForm::Binary));
    gui::LayoutResult back = gui::LoadLayout(path.string());
    qwRefPtr<guiGlyph> root(back.root);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(root->GetName(), "Saved");
}

} // namespace
