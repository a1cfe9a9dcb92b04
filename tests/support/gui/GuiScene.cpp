/*
 * Runs a GUI manager and a graphics manager together for tests. Start resets the GUI's shared
 * state, makes both managers and initialises the graphics on a window host; RunFrames updates and
 * renders; Stop removes the render roots and frees fonts and textures before the graphics manager
 * goes, then uninstalls the backend only when StartNull installed it. Vertices and Indices copy a
 * buffer's contents out between a lock and an unlock. GuiGlTest and GuiGlWindowTest hold a scene
 * on the headless GL device, with the clear colour set to black for the test and put back
 * afterwards.
 */
#include "tests/support/gui/GuiScene.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "gui/windows/guiWindowHost.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/fonts/qwFont.h"
#include "render/textures/qwTexturePage.h"

#include <cstring>

namespace bftest {

namespace {

// Reports a fixed 800 x 600 client area, the scene's default size; its setters ignore their
// arguments.
class PlainHost : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

} // namespace

GuiScene::GuiScene() = default;

GuiScene::~GuiScene()
{
    Stop();
}

bool GuiScene::StartNull()
{
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    // Marks the backend as this scene's own, so Stop uninstalls it.
    ownsBackend_ = true;
    nullHost_ = std::make_unique<PlainHost>();
    return Start(*nullHost_);
}

bool GuiScene::StartOn(gfx::WindowHost& host, std::uint32_t width, std::uint32_t height)
{
    return Start(host, width, height);
}

bool GuiScene::Start(gfx::WindowHost& host, std::uint32_t width, std::uint32_t height)
{
    // Shared GUI state is reset before the managers are made, so each scene starts from the same
    // state whatever an earlier scene left.
    gui::UpdateContext::Get().Reset();
    guiManager::ResetModuleState();
    gui_ = std::make_unique<guiManager>();
    graphics_ = std::make_unique<qwGraphicsManager>();
    // As the application does: without the font host there is no "System" font.
    graphics_->SetFontHost(GetFontRegistryHost());
    qwGraphicsManager::Settings settings;
    settings.FSDisplayWidth = settings.FS3DDisplayWidth = width;
    settings.FSDisplayHeight = settings.FS3DDisplayHeight = height;
    // The start counts as failed when the manager initialises but has no device.
    return graphics_->Initialize(&host, nullptr, &settings, false) && graphics_->GetDevice();
}

void GuiScene::Stop()
{
    if (graphics_) {
        // The hosts die (and their windows with them) while the pools still exist.
        std::vector<qw3DObject*> roots;
        for (const auto& [id, object] : graphics_->GetRenderList())
            roots.push_back(object);
        for (qw3DObject* root : roots)
            graphics_->RemoveObject(root);
        ReleaseFontsAndTextures();
        DestroyTexturePages();
        graphics_.reset();
    }
    // The GUI manager goes only after the graphics manager.
    gui_.reset();
    gui::UpdateContext::Get().Reset();
    if (ownsBackend_)
        gfx::InstallBackend({});
    // Cleared so that a second Stop, such as the one from the destructor, leaves a backend
    // installed by someone else in place.
    ownsBackend_ = false;
}

guiWindow* GuiScene::AddWindowText(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    gui::LayoutResult result = gui::ReadLayout({bytes, text.size()}, "test layout");
    EXPECT_TRUE(result.ok) << result.context.Reason() << " at " << result.context.Where();
    auto* window = static_cast<guiWindow*>(gui::DynamicCast(result.root, guiWindow::TypeRecord()));
    if (!window) {
        ADD_FAILURE() << "the layout holds no window";
        // A root that is not a window is not kept; it goes through one AddRef and Release pair
        // rather than a direct delete.
        if (result.root) {
            result.root->AddRef();
            result.root->Release();
        }
        return nullptr;
    }
    AddWindow(window);
    return window;
}

void GuiScene::AddWindow(guiWindow* window)
{
    gui_->AddWindow(window);
}

void GuiScene::RunFrames(int n, float frameTime)
{
    for (int i = 0; i < n; ++i) {
        graphics_->UpdateScene(frameTime);
        graphics_->Render();
    }
}

std::vector<GuiVertex> GuiScene::Vertices(std::uint32_t handle, std::uint32_t count)
{
    std::vector<GuiVertex> out;
    const std::uint32_t fvf = graphics_->GetVertexFormat(handle);
    const gfx::FvfLayoutInfo layout = gfx::FvfLayout(fvf);
    const std::uint8_t* p = graphics_->LockVertices(handle);
    // An empty vector is returned when the lock gives nothing or the format has no valid layout.
    if (!p || !layout.valid)
        return out;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Vertex i starts at i times the format's stride; within it, 16 bytes of position (x, y,
        // z, rhw), then 4 bytes of colour and 8 of u and v, each only when the format has them.
        const std::uint8_t* at = p + static_cast<std::size_t>(i) * layout.stride;
        GuiVertex v;
        std::memcpy(&v.x, at + layout.position, 16);
        if (layout.diffuse >= 0)
            std::memcpy(&v.argb, at + layout.diffuse, 4);
        if (layout.texCount > 0)
            std::memcpy(&v.u, at + layout.tex[0], 8);
        out.push_back(v);
    }
    graphics_->UnlockVertices(handle);
    return out;
}

std::vector<std::uint16_t> GuiScene::Indices(std::uint32_t handle, std::uint32_t count)
{
    std::vector<std::uint16_t> out(count);
    const std::uint8_t* p = graphics_->LockIndices(handle);
    // An empty vector, not count zeros, marks a failed lock.
    if (!p)
        return {};
    // Two bytes per 16-bit index.
    std::memcpy(out.data(), p, count * 2u);
    graphics_->UnlockIndices(handle);
    return out;
}

void GuiGlTest::SetUp()
{
    HeadlessGlTest::SetUp();
    if (IsSkipped())
        return;
    // The clear colour is a setting of the class, not of one manager, so it is saved here and put
    // back in TearDown.
    savedClear_ = qwGraphicsManager::GetClearColor();
    qwGraphicsManager::SetClearColor(0xFF000000u);
    ASSERT_TRUE(scene.StartOn(host));
}

void GuiGlTest::TearDown()
{
    // The scene stops before the clear colour is restored and before the base class uninstalls the
    // backend it draws on.
    scene.Stop();
    qwGraphicsManager::SetClearColor(savedClear_);
    HeadlessGlTest::TearDown();
}

void GuiGlWindowTest::SetUp()
{
    GuiGlTest::SetUp();
    // The window is made only when the scene started, so a failed set-up never reaches AddWindow.
    if (IsSkipped() || HasFatalFailure())
        return;
    window = new guiWindow("screen", guiCoord(0, 0), guiCoord(800, 600), 9);
    scene.AddWindow(window);
}

std::vector<std::uint8_t> GuiGlTest::Frame()
{
    scene.RunFrames(1);
    std::vector<std::uint8_t> bgr;
    // The read-back covers the whole 800 x 600 back buffer.
    EXPECT_EQ(scene.Device()->ReadBackBuffer({0, 0, 800, 600}, bgr), gfx::Ok);
    return bgr;
}

} // namespace bftest
