/*
 * Builds one window of controls in code and serialises it with the GUI's layout writer, in text or
 * in binary form, so tests get the same tree in both. Write holds the only copy of the
 * tree-building steps; the two public functions pick the form, and the binary one copies the
 * writer's string into a byte vector.
 */
#include "tests/support/gui/ControlFixtures.h"

#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiCursor.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/windows/guiWindow.h"

namespace bftest {

namespace {

std::string Write(gui::LayoutForm form)
{
    // The window lives on this function's stack; each child is made with new and passed to it
    // through AddChild.
    guiWindow window("controls", guiCoord(0, 0), guiCoord(400, 300), 9);
    auto* button = new guiButton(guiCoord(10, 10), guiCoord(80, 24));
    button->SetName("ok");
    button->SetRepeat(0.1f, 0.5f);
    button->SetOnClick(true);
    window.AddChild(button);

    auto* box = new guiCheckBox(guiCoord(10, 50), guiCoord(16, 16));
    box->SetName("sound");
    box->SetChecked(true, false);
    window.AddChild(box);

    auto* group = new guiOptionGroup(guiCoord(100, 50), guiCoord(200, 100));
    group->SetName("choices");
    for (const char* name : {"One", "Two", "Three"}) {
        auto* option = new guiCheckBox(guiCoord(0, 0), guiCoord(16, 16));
        option->SetName(name);
        group->AddChild(option);
    }
    // The choice is made by name after all three boxes are in the group, so "Two" can be found
    // when it is chosen.
    group->SetSelection("Two", false);
    window.AddChild(group);

    auto* cursor = new guiCursor("UI\\pointer.tga", 3, 2);
    cursor->SetName("pointer");
    window.AddChild(cursor);
    return gui::WriteLayout(window, form);
}

} // namespace

std::string ControlKindsText()
{
    return Write(gui::LayoutForm::Text);
}

std::vector<std::uint8_t> ControlKindsBinary()
{
    const std::string bytes = Write(gui::LayoutForm::Binary);
    // The string carries its own length, so every byte the writer produced, zero bytes included,
    // is copied into the vector.
    return {bytes.begin(), bytes.end()};
}

} // namespace bftest
