/*
 * Builds a canonical fixture by constructing real GUI widgets in a 400 x 300 window and handing
 * the window to gui::WriteLayout, so the fixture is exactly what the GUI's writer produces. One
 * Write function serves both forms. The binary form copies the writer's string into a byte vector.
 */
#include "tests/support/gui/PanelFixtures.h"

#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/widgets/guiProxy.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiSplitFrame.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"

namespace bftest {

namespace {

std::string Write(gui::LayoutForm form)
{
    // At the origin and top-left aligned, as is every group: a file's reported corner is replaced
    // by its position on reading.
    guiWindow window("panels", guiCoord(0, 0), guiCoord(400, 300), 9);

    // The text box is configured through its params struct before construction, while the other
    // widgets are set up through setters afterwards.
    guiTextBoxParams params;
    params._Name = "name";
    params._Text = "Player one";
    params._Size = guiCoord(200, 24);
    params._Position = guiCoord(10, 10);
    params._Align = 18;
    params._ForeColor = qwColor(1, 0.7f, 0.26f, 1);
    auto* box = new guiTextBox(params);
    box->SetMaxCharacters(20);
    box->SetBuffer(3);
    box->SetScrollable(false);
    window.AddChild(box);

    guiImageParams thumb;
    thumb._Size = guiCoord(16, 20);
    thumb._Filename = "UI\\slider_thumb.tga";
    auto* slider = new guiSlider(thumb, true);
    slider->SetName("volume");
    slider->SetPosition(guiCoord(10, 50));
    // The coordinate uses the layout's x, xflag, y, yflag order, giving a relative width of 0.5
    // and a height of 20 pixels.
    slider->SetSize(guiCoord(0.5f, 1, 20, 0));
    slider->SetRange(guiCoord(10, 0), guiCoord(0.95f, 1, 0, 0));
    window.AddChild(slider);

    auto* group = new guiGroup(guiCoord(10, 90), guiCoord(120, 60));
    group->SetName("buttons");
    group->SetAspectSetting(guiGroup::ASPECT_HEIGHT_FROM_WIDTH);
    group->SetAspectRatio(0.5f);
    group->AddChild(new guiPlaceholder(guiCoord(5, 5), guiCoord(40, 20)));
    window.AddChild(group);

    auto* frame = new guiSplitFrame(guiCoord(150, 90), guiCoord(200, 100));
    frame->SetName("split");
    frame->SetHorizontal(false);
    frame->SetMaster(1);
    frame->SetMasterSize(30, 0);
    // The placeholder enters the frame through slot 1 rather than through AddChild.
    frame->SetSlot(1, new guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1, 1)));
    window.AddChild(frame);

    auto* proxy = new guiProxy(guiCoord(0, 200), guiCoord(0, 0));
    proxy->SetName("panel");
    // The file is missing: the proxy stays empty and says so once.
    proxy->SetFilename(kPanelsProxyFile);
    window.AddChild(proxy);
    return gui::WriteLayout(window, form);
}

} // namespace

std::string PanelKindsText()
{
    return Write(gui::LayoutForm::Text);
}

std::vector<std::uint8_t> PanelKindsBinary()
{
    const std::string bytes = Write(gui::LayoutForm::Binary);
    return {bytes.begin(), bytes.end()};
}

} // namespace bftest
