// gui_gallery: the GUI toolkit's gallery, one instance of every kind in one window.
//
//   gui_gallery [--data DIR] [--layouts DIR]      opens the gallery in a window, live mouse and keys
//   gui_gallery [...] --screenshot FILE           draws one frame headless into a 24-bit BMP
//   gui_gallery [--data DIR] --write-layout DIR   builds the gallery in code and writes its layouts
//
// DIR of --data is the game's data tree (its cursor, scroll-bar pictures and fonts); --layouts is
// where gallery.qwb and gallery_panel.qwb are read from.

#include "gui/core/guiUpdateContext.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "platform/window/Window.h"
#include "render/fonts/qwFont.h"
#include "render/images/qwBmpWriter.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexturePage.h"
#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "services/input/qwInputManager.h"
#include "tests/support/gui/Gallery.h"
#include "tools/window_loop/WindowLoop.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Options
{
    std::string data = BF_GALLERY_DATA_DIR;
    std::string layouts = BF_GALLERY_LAYOUT_DIR;
    std::string screenshot;
    std::string writeLayout;
};

constexpr const char* kUsage =
    "usage: gui_gallery [--data DIR] [--layouts DIR] [--screenshot FILE | --write-layout DIR]\n";

int Usage()
{
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}

// The folders searched as the game searches its own: the data root for the cursor, its "UI"
// folder for the pictures screens load, and the gallery's layouts.
void AddSearchPaths(const Options& options)
{
    qwFileManager* files = qwFileManager::GetInstance();
    files->AddSearchPath(options.data);
    files->AddSearchPath(options.data + "/UI");
    files->AddSearchPath(options.layouts);
}

// The renderer with the game's fonts, on the device installed before.
std::unique_ptr<qwGraphicsManager> StartGraphics(gfx::WindowHost& host, const Options& options)
{
    auto graphics = std::make_unique<qwGraphicsManager>();
    graphics->SetFontHost(GetFontRegistryHost());
    qwGraphicsManager::Settings settings;
    if (!graphics->Initialize(&host, nullptr, &settings, false) || !graphics->GetDevice()) {
        std::fprintf(stderr, "gui_gallery: the renderer did not start\n");
        return nullptr;
    }
    for (const char* font :
         {"fg_mcn12", "fg_mcn14", "fg_mcn16", "fg_dcn14", "fg_dcn16", "fg_d18", "fg_d20", "fg_d24", "fg_d26"})
        graphics->LoadFont(options.data + "/" + font + ".qwff", font, 0);
    qwGraphicsManager::SetClearColor(0xFF000000u);
    return graphics;
}

// The renderer's objects go before the renderer; the GUI manager after.
void StopGraphics(std::unique_ptr<qwGraphicsManager>& graphics)
{
    if (!graphics)
        return;
    std::vector<qw3DObject*> roots;
    for (const auto& [id, object] : graphics->GetRenderList())
        roots.push_back(object);
    for (qw3DObject* root : roots)
        graphics->RemoveObject(root);
    ReleaseFontsAndTextures();
    DestroyTexturePages();
    graphics.reset();
}

// The gallery read from its layout file and filled, added to the GUI; null when it did not load.
guiWindow* LoadGallery(guiManager& gui)
{
    gui::LayoutResult result = gui::LoadLayout("gallery.qwb");
    auto* window = static_cast<guiWindow*>(gui::DynamicCast(result.root, guiWindow::TypeRecord()));
    if (!result.ok || !window) {
        std::fprintf(stderr, "gui_gallery: gallery.qwb did not load: %s\n", result.context.Reason().c_str());
        if (result.root) {
            result.root->AddRef();
            result.root->Release();
        }
        return nullptr;
    }
    bftest::FillGallery(*window);
    gui.AddWindow(window);
    return window;
}

void Frame(guiManager& gui, qwGraphicsManager& graphics, float seconds)
{
    gui.Update(seconds);
    graphics.UpdateScene(seconds);
    graphics.Render();
}

int WriteLayouts(const Options& options)
{
    // The pictures must load while the tree is built: buttons take their pictures' sizes.
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    gfx::gl::HeadlessWindowHost host;
    std::unique_ptr<qwGraphicsManager> graphics = StartGraphics(host, options);
    if (!graphics)
        return 1;
    int status = 0;
    {
        guiManager gui;
        std::error_code ignored;
        std::filesystem::create_directories(options.writeLayout, ignored);
        Options written = options;
        written.layouts = options.writeLayout;
        AddSearchPaths(written);
        guiGlyph* panel = bftest::BuildGalleryPanel();
        panel->AddRef();
        if (!gui::SaveLayout(*panel, gui::LayoutForm::Text, options.writeLayout + "/" + bftest::kGalleryPanelFile))
            status = 1;
        panel->Release();
        guiWindow* window = bftest::BuildGallery();
        window->AddRef();
        // Laid out once, as a layout tool saves what it shows: a drop-down read from a file keeps
        // the places its parts have there.
        gui::RunWindowPass(*window, 0.0f);
        if (!gui::SaveLayout(*window, gui::LayoutForm::Text, options.writeLayout + "/gallery.qwb"))
            status = 1;
        window->Release();
        if (status != 0)
            std::fprintf(stderr, "gui_gallery: cannot write the layouts into %s\n", options.writeLayout.c_str());
    }
    StopGraphics(graphics);
    gfx::InstallBackend({});
    return status;
}

int Screenshot(const Options& options)
{
    gfx::gl::InstallHeadless();
    gfx::gl::HeadlessWindowHost host;
    std::unique_ptr<qwGraphicsManager> graphics = StartGraphics(host, options);
    if (!graphics)
        return 1;
    int status = 1;
    {
        guiManager gui;
        AddSearchPaths(options);
        gui.Initialize();
        if (LoadGallery(gui)) {
            for (int i = 0; i < 3; ++i)
                Frame(gui, *graphics, 0.02f);
            std::vector<std::uint8_t> bgr;
            if (graphics->GetDevice()->ReadBackBuffer({0, 0, 800, 600}, bgr) == gfx::Ok) {
                const std::vector<std::uint8_t> bmp = qw::EncodeBmp24(800, 600, bgr);
                if (!bmp.empty() &&
                    qw::WriteFileSafely(options.screenshot,
                                        std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size())))
                    status = 0;
            }
            if (status != 0)
                std::fprintf(stderr, "gui_gallery: cannot write %s\n", options.screenshot.c_str());
        }
    }
    StopGraphics(graphics);
    gfx::InstallBackend({});
    return status;
}

// The application's six mouse actions, fed to the GUI as the game feeds them.
bool OnMouseAction(guiManager& gui, int actionId, bool pressed, int value)
{
    return actionId < 1 || actionId > 6 || gui.OnMouse(gui::MouseActionMessage(actionId, pressed, value));
}

int Interactive(const Options& options)
{
    return tools::RunInGlWindow(
        "Brickfall GUI gallery", 800, 600, [&](window::Window& mainWindow, gfx::WindowHost& host) {
            std::unique_ptr<qwGraphicsManager> graphics = StartGraphics(host, options);
            if (!graphics)
                return 1;
            int status = 1;
            guiManager gui;
            AddSearchPaths(options);
            gui.Initialize();
            qwInputManager* input = qwInputManager::GetInstance();
            input->Initialize("");
            input->SetActionCallback([&gui](int action, bool pressed, int value, int) {
                return OnMouseAction(gui, action, pressed, value);
            });
            input->SetKeyEventCallback([&gui](std::uint8_t code, bool special, bool shift, bool alt, bool ctrl) {
                gui.OnKey(guiMsgKey(code, special, shift, alt, ctrl));
            });
            input->AddCursorActions();
            const unsigned char guid[16] = {};
            input->CreateActionMap("gui_gallery", &mainWindow, 1, guid, 0x03000000);
            input->SetMouseWindow(&mainWindow);
            if (LoadGallery(gui)) {
                status = 0;
                tools::RunFrames(*input, {}, [&](int, float dt) {
                    Frame(gui, *graphics, dt);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return true;
                });
            }
            delete input;
            StopGraphics(graphics);
            return status;
        });
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
        if (i + 1 >= argc)
            return Usage();
        if (arg == "--data")
            options.data = argv[++i];
        else if (arg == "--layouts")
            options.layouts = argv[++i];
        else if (arg == "--screenshot")
            options.screenshot = argv[++i];
        else if (arg == "--write-layout")
            options.writeLayout = argv[++i];
        else
            return Usage();
    }
    if (!options.writeLayout.empty())
        return WriteLayouts(options);
    if (!options.screenshot.empty())
        return Screenshot(options);
    return Interactive(options);
}
