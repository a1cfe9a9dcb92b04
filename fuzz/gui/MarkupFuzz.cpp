// Any bytes as the markup of a display box with device objects on the null device, followed by
// one update pass: the parse, the compositor's layout and the drawing glyphs of every unit.

#include "gui/core/guiUpdateContext.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/windows/guiWindow.h"
#include "render/fonts/qwFont.h"
#include "tests/support/render/NullGraphics.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    bftest::NullGraphicsManager();
    // Runs are measured in the application's own "System" font.
    GetFontRegistryHost()->MakeFont("Arial", 16, "System");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gui::UpdateContext::Get().Reset();
    const qwRefPtr<guiWindow> window(new guiWindow("fuzz", guiCoord(0, 0), guiCoord(800, 600), 9));
    auto* box = new guiDisplayBox(guiCoord(20, 20), guiCoord(300, 120));
    window->AddChild(box);
    window->CreateDeviceObjectsPass();
    box->SetDisplay(std::string(reinterpret_cast<const char*>(data), size));
    gui::RunWindowPass(*window, 0.01f);
    window->Draw();
    gui::UpdateContext::Get().Reset();
    return 0;
}
