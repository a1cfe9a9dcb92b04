// Proxies that load another layout file from disk: name normalisation, reloads, nesting, files
// that name themselves, the outer file's version, what is written and what is hit.

#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/widgets/guiProxy.h"
#include "gui/windows/guiWindow.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "tests/support/TempDir.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/gui/widgets/WidgetTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A text layout whose root is a group named name, 200 x 100 at (100, 100), holding a placeholder
// "<name>Button" at (10, 10) of 50 x 20 and, when given, a proxy to another file.
std::string PanelFile(const std::string& name, const std::string& proxyTo = "", const char* version = "1.11")
{
    bftest::LayoutText t(version);
    t.Section("[Group]").Line("ReportedPos", "100 0 100 0").Line("Alignment", "0").Line("AspectSetting", "0");
    t.Line("AspectRatio", "0").Widget(true, "");
    bftest::GlyphFields g;
    g.name = name;
    // Index 0 is the x and index 2 the y, giving the 200 x 100 at (100, 100) above.
    g.position[0] = g.position[2] = 100;
    g.size[0] = 200;
    g.size[2] = 100;
    // The group's record declares its child count, so the placeholder and, when given, the proxy
    // record after it are read as its children.
    g.numChildren = proxyTo.empty() ? 1 : 2;
    t.Glyph(g);
    bftest::GlyphFields button;
    button.name = name + "Button";
    button.position[0] = button.position[2] = 10;
    button.size[0] = 50;
    button.size[2] = 20;
    t.Placeholder(button);
    if (!proxyTo.empty()) {
        // The proxy is named name + "Proxy", which is how the cycle cases find "sProxy" and
        // "bProxy".
        t.Section("[Proxy]").Line("Filename", proxyTo);
        bftest::GlyphFields p;
        p.name = name + "Proxy";
        t.Glyph(p);
    }
    return t.Str();
}

// Files are found through the file manager in the test's folder.
class ProxyTest : public bftest::DrawingTest
{
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        qwFileManager::GetInstance()->AddSearchPath(dir.Str());
        // The panel is written with a forward slash, while the records name it with backslashes.
        dir.Write("common/bar.qwb", PanelFile("bar"));
    }
    // The search path is removed so that later tests in the same process do not find this test's
    // folder.
    void TearDown() override { qwFileManager::GetInstance()->RemoveOneSearchPath(dir.Str()); }

    // Each diagnostic ends with a newline, so a count of 1 means exactly one diagnostic.
    static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

    // A window of 800 x 600 holding the records given.
    static std::string WindowWith(int children, const std::string& records, const char* version = "1.11")
    {
        // children must match the number of records appended, since the window's record declares
        // that count.
        return widgettest::ScreenWindow(children, version).Str() + records;
    }
    static std::string ProxyRecord(const std::string& file, bool ids = true)
    {
        bftest::LayoutText t;
        bftest::GlyphFields g;
        g.name = "proxy";
        g.withId = ids;
        g.clipMode = 0; // a proxy has no size: a clip of its own would hide what it loads
        t.Section("[Proxy]").Line("Filename", file).Glyph(g);
        return widgettest::Records(t);
    }
};

// The name "common\panels\..\bar.qwb" is stored as "common\bar.qwb", since each ".." drops the
// step before it. The tree the proxy loads is not saved, belongs to the proxy's window, sits one
// layer below the proxy and is ready for the device, all without a diagnostic.
TEST_F(ProxyTest, TheTextNameLosesItsParentStepsAndAReloadReplacesTheTree)
{
    qw::DiagnosticsCapture capture;
    guiWindow* window = scene.AddWindowText(WindowWith(1, ProxyRecord("common\\panels\\..\\bar.qwb")));
    ASSERT_NE(window, nullptr);
    guiProxy* proxy = nullptr;
    ASSERT_TRUE(window->GetChild("proxy", proxy));
    EXPECT_EQ(proxy->GetFilename(), "common\\bar.qwb");
    EXPECT_FALSE(proxy->IsListed());
    ASSERT_EQ(proxy->GetChildCount(), 1u);
    guiGlyph* old = proxy->GetChild(0);
    EXPECT_EQ(old->GetName(), "bar");
    // The loaded tree is not saved, which is why writing a tree with a proxy writes only its
    // record.
    EXPECT_FALSE(old->IsSaved());
    EXPECT_EQ(old->GetWindow(), window);
    EXPECT_EQ(old->GetLayer(), proxy->GetLayer() + 1);
    EXPECT_TRUE(old->IsDeviceReady());
    EXPECT_EQ(capture.output, "");

    // The extra reference keeps the old tree alive through the reload. Afterwards it has no parent
    // and this is its only reference, so the reload detached it and dropped the proxy's hold on
    // it.
    old->AddRef();
    // Giving the name it already has still reloads: a new child replaces the old one.
    proxy->SetFilename("common\\bar.qwb");
    ASSERT_EQ(proxy->GetChildCount(), 1u);
    EXPECT_NE(proxy->GetChild(0), old);
    EXPECT_TRUE(proxy->GetChild(0)->IsDeviceReady());
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_EQ(old->GetRefCount(), 1);
    old->Release();
}

// mid.qwb holds its own proxy to common\bar.qwb, so both panels' buttons are found from the
// window, and the innermost one belongs to the same window.
TEST_F(ProxyTest, AProxyInsideALoadedFileLoadsItsOwnFile)
{
    dir.Write("mid.qwb", PanelFile("mid", "common\\bar.qwb"));
    guiWindow* window = scene.AddWindowText(WindowWith(1, ProxyRecord("mid.qwb")));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->FindByName("midButton"), nullptr);
    EXPECT_NE(window->FindByName("barButton"), nullptr);
    EXPECT_EQ(window->FindByName("barButton")->GetWindow(), window);
}

// The files are written in the order listed and the first is loaded. Each panel is named after the
// first letter of its file, so the proxy inside s.qwb is "sProxy".
struct CycleCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // file, the file its proxy names
    const char* emptyProxy;                                 // the innermost proxy, left empty
};

class ProxyCycle : public ProxyTest, public ::testing::WithParamInterface<CycleCase>
{
};

// The load still succeeds. It gives one diagnostic saying the file is already being loaded, and
// the proxy that would reopen a file being loaded is left with no children. In "Pair", a.qwb loads
// b.qwb, and b.qwb's proxy names a.qwb, so "bProxy" stays empty.
TEST_P(ProxyCycle, StopsWithOneDiagnosticAndAnEmptyInnermostProxy)
{
    for (const auto& [file, target] : GetParam().files)
        dir.Write(file, PanelFile(std::string(file).substr(0, 1), target));
    qw::DiagnosticsCapture capture;
    gui::LayoutResult result = gui::LoadLayout(GetParam().files.front().first);
    const qwRefPtr<guiGlyph> root(result.root);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(Lines(capture.output), 1) << capture.output;
    EXPECT_NE(capture.output.find("already being loaded"), std::string::npos) << capture.output;
    guiGlyph* innermost = root->FindByName(GetParam().emptyProxy);
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(innermost->GetChildCount(), 0u);
}

// "UI\..\S.QWB" reduces to "S.QWB", which differs from "s.qwb" only in case and is still caught as
// the file being loaded.
INSTANTIATE_TEST_SUITE_P(Files, ProxyCycle,
                         ::testing::Values(CycleCase{"Self", {{"s.qwb", "s.qwb"}}, "sProxy"},
                                           CycleCase{"SelfOtherSpelling", {{"s.qwb", "UI\\..\\S.QWB"}}, "sProxy"},
                                           CycleCase{"Pair", {{"a.qwb", "b.qwb"}, {"b.qwb", "a.qwb"}}, "bProxy"}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

// The missing file gives one diagnostic and an empty proxy. The record after the proxy is still
// read with its x of 7, so reading the outer file carries on at the right place.
TEST_F(ProxyTest, AMissingFileLeavesTheProxyEmptyAndTheOuterFileGoesOn)
{
    qw::DiagnosticsCapture capture;
    bftest::GlyphFields after;
    after.name = "after";
    after.position[0] = 7;
    bftest::LayoutText rest;
    rest.Placeholder(after);
    const std::string records = ProxyRecord("missing.qwb") + widgettest::Records(rest);
    guiWindow* window = scene.AddWindowText(WindowWith(2, records));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Lines(capture.output), 1) << capture.output;
    guiProxy* proxy = nullptr;
    ASSERT_TRUE(window->GetChild("proxy", proxy));
    EXPECT_EQ(proxy->GetChildCount(), 0u);
    guiPlaceholder* placeholder = nullptr;
    ASSERT_TRUE(window->GetChild("after", placeholder));
    EXPECT_EQ(placeholder->GetPosition(), guiCoord(7, 0));
}

// The outer window and its records are version 1.03 and written without IDs, while bar.qwb is
// 1.11. "after" is read with its x of 7 after the nested load, so the outer file is still read
// with its own version.
TEST_F(ProxyTest, AnOldOuterFileKeepsItsVersionAroundANewerNestedFile)
{
    bftest::GlyphFields after;
    after.name = "after";
    after.withId = false;
    after.position[0] = 7;
    bftest::LayoutText rest("1.03");
    rest.Placeholder(after);
    const std::string records = ProxyRecord("common\\bar.qwb", false) + widgettest::Records(rest);
    guiWindow* window = scene.AddWindowText(WindowWith(2, records, "1.03"));
    ASSERT_NE(window, nullptr);
    guiPlaceholder* placeholder = nullptr;
    ASSERT_TRUE(window->GetChild("after", placeholder));
    EXPECT_EQ(placeholder->GetPosition(), guiCoord(7, 0));
    EXPECT_NE(window->FindByName("barButton"), nullptr);
}

TEST_F(ProxyTest, WritingATreeWithAProxyWritesOnlyItsFileName)
{
    guiWindow* window = scene.AddWindowText(WindowWith(1, ProxyRecord("common\\bar.qwb")));
    ASSERT_NE(window, nullptr);
    const std::string text = gui::WriteLayout(*window, gui::LayoutForm::Text);
    EXPECT_NE(text.find("[Proxy]\nFilename common\\bar.qwb\nName proxy\n"), std::string::npos) << text;
    // The first "bar" in the text is the one in "bar.qwb", so the loaded group is not written
    // before it.
    EXPECT_EQ(text.find("bar"), text.find("bar.qwb")) << text;
    // Everything from the proxy's ClipMode to the end is exactly these two lines. The proxy is the
    // last record and declares no children, so nothing of the loaded tree is written after it.
    EXPECT_EQ(text.substr(text.find("ClipMode", text.find("[Proxy]"))), "ClipMode 0\nNumChildren 0\n");

    // The binary form carries the name as it stands and loads it too.
    const std::string binary = gui::WriteLayout(*window, gui::LayoutForm::Binary);
    // Reading the binary form loads bar.qwb again, and writing the result gives the same bytes,
    // loaded tree left out.
    gui::LayoutResult again =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(binary.data()), binary.size()}, "again.qwb");
    const qwRefPtr<guiGlyph> root(again.root);
    ASSERT_TRUE(again.ok);
    EXPECT_NE(root->FindByName("barButton"), nullptr);
    EXPECT_EQ(gui::WriteLayout(*root, gui::LayoutForm::Binary), binary);
}

// The panel's group covers (100, 100) to (300, 200), and its button covers (110, 110) to (160,
// 130). A press at (250, 150) is inside the group but on no widget of it, so it falls through to
// "back", which is listed first and covers the screen. A press at (115, 115) lands on the button.
TEST_F(ProxyTest, AClickWhereTheLoadedTreeHasNoWidgetReachesWhatLiesBehind)
{
    bftest::GlyphFields back;
    back.name = "back";
    back.size[0] = 800;
    back.size[2] = 600;
    bftest::LayoutText rest;
    rest.Placeholder(back);
    const std::string records = widgettest::Records(rest) + ProxyRecord("common\\bar.qwb");
    guiWindow* window = scene.AddWindowText(WindowWith(2, records));
    ASSERT_NE(window, nullptr);
    scene.RunFrames(1);
    gui::MouseData press;
    press.buttons[0] = true;
    press.position = {250, 150};
    EXPECT_TRUE(window->OnMouseButton(0, press));
    EXPECT_EQ(window->GetFocusWidget()->GetName(), "back");
    press.position = {115, 115};
    EXPECT_TRUE(window->OnMouseButton(0, press));
    EXPECT_EQ(window->GetFocusWidget()->GetName(), "barButton");
}

TEST_F(ProxyTest, ANestedLoadCountsTowardsTheDepthCap)
{
    // The window is level 1 and 29 placeholders nest below it: the proxy stands at level 31, the
    // panel's group at 32, and its button would be at 33.
    std::string records;
    const int nested = 29;
    for (int i = 0; i < nested; ++i) {
        bftest::GlyphFields g;
        g.name = "level" + std::to_string(i + 2);
        // One child each, so every placeholder record nests inside the one before it, named after
        // its level from 2 to 30.
        g.numChildren = 1;
        bftest::LayoutText t;
        t.Placeholder(g);
        records += widgettest::Records(t);
    }
    records += ProxyRecord("common\\bar.qwb");
    qw::DiagnosticsCapture capture;
    const std::string text = WindowWith(1, records);
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "deep.qwb");
    const qwRefPtr<guiGlyph> root(result.root);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(Lines(capture.output), 1) << capture.output;
    // The diagnostic names the nested file. The load still succeeds, but the button that would
    // stand at level 33 is not built.
    EXPECT_NE(capture.output.find("bar.qwb: records nested deeper than 32"), std::string::npos) << capture.output;
    EXPECT_EQ(root->FindByName("barButton"), nullptr);
}

} // namespace
