/*
 * Makes one graphics manager on the null device: the default profile is installed before the
 * manager is created, and it is initialised against a fixed-size window and a font host that
 * accepts every request.
 */
#include "tests/support/render/NullGraphics.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"

namespace bftest {

namespace {

class FixedWindow : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

class NoFonts : public qwFontHost
{
public:
    bool LoadFont(const std::string&, const std::string&, int) override { return true; }
    bool MakeFont(const std::string&, int, const std::string&) override { return true; }
};

} // namespace

qwGraphicsManager* NullGraphicsManager()
{
    static FixedWindow window;
    static NoFonts fonts;
    // The lambda runs once, on the first call. The window and font host are statics as well, so
    // they outlive the manager, which is never deleted.
    static qwGraphicsManager* manager = [] {
        gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
        auto* m = new qwGraphicsManager();
        m->SetFontHost(&fonts);
        qwGraphicsManager::Settings settings;
        m->Initialize(&window, nullptr, &settings, false);
        return m;
    }();
    return manager;
}

} // namespace bftest
