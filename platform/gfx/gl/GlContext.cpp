// The contexts of the OpenGL backend (a headless EGL one and one on the SDL window), the entry
// point table, the window hosts and the SDL attributes the window needs.

#include "platform/gfx/gl/GlInternal.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "platform/gfx/gl/GlBackend.h"
#include "services/base/qwDiagnostics.h"

namespace gfx::gl {

namespace {

// Stores whatever getProc returns, cast to the slot's pointer type, so a name the driver lacks
// leaves a null slot; the needs table in Load checks those slots, so a missing entry point marks a
// feature missing instead of failing here.
template <class F> void LoadOne(F& slot, void* (*getProc)(const char*), const char* name)
{
    slot = reinterpret_cast<F>(getProc(name));
}

bool AtLeast(const GlInfo& info, int major, int minor)
{
    return info.major > major || (info.major == major && info.minor >= minor);
}

} // namespace

// Needs this context to be current, because it calls glGetString and glGetIntegerv directly; both
// Open methods call it only after MakeCurrent succeeds. It fills the entry point table first, then
// info_: version, limits, window buffer sizes, extensions, the missing list and clip control.
void Context::Load(void* (*getProc)(const char*))
{
    g_glUser = nullptr;
    GlFunctions& f = fn_;
    LoadOne(f.ActiveTexture, getProc, "glActiveTexture");
    LoadOne(f.ClientActiveTexture, getProc, "glClientActiveTexture");
    LoadOne(f.MultiTexCoord4f, getProc, "glMultiTexCoord4f");
    LoadOne(f.DrawRangeElements, getProc, "glDrawRangeElements");
    LoadOne(f.BlendEquation, getProc, "glBlendEquation");
    LoadOne(f.GetStringi, getProc, "glGetStringi");
    LoadOne(f.GenFramebuffers, getProc, "glGenFramebuffers");
    LoadOne(f.DeleteFramebuffers, getProc, "glDeleteFramebuffers");
    LoadOne(f.BindFramebuffer, getProc, "glBindFramebuffer");
    LoadOne(f.FramebufferRenderbuffer, getProc, "glFramebufferRenderbuffer");
    LoadOne(f.CheckFramebufferStatus, getProc, "glCheckFramebufferStatus");
    LoadOne(f.GenRenderbuffers, getProc, "glGenRenderbuffers");
    LoadOne(f.DeleteRenderbuffers, getProc, "glDeleteRenderbuffers");
    LoadOne(f.BindRenderbuffer, getProc, "glBindRenderbuffer");
    LoadOne(f.RenderbufferStorage, getProc, "glRenderbufferStorage");
    LoadOne(f.BlitFramebuffer, getProc, "glBlitFramebuffer");
    LoadOne(f.GenSamplers, getProc, "glGenSamplers");
    LoadOne(f.DeleteSamplers, getProc, "glDeleteSamplers");
    LoadOne(f.BindSampler, getProc, "glBindSampler");
    LoadOne(f.SamplerParameteri, getProc, "glSamplerParameteri");
    LoadOne(f.SamplerParameterfv, getProc, "glSamplerParameterfv");
    LoadOne(f.ClipControl, getProc, "glClipControl");
    LoadOne(f.GenBuffers, getProc, "glGenBuffers");
    LoadOne(f.DeleteBuffers, getProc, "glDeleteBuffers");
    LoadOne(f.BindBuffer, getProc, "glBindBuffer");
    LoadOne(f.BufferData, getProc, "glBufferData");
    LoadOne(f.BufferSubData, getProc, "glBufferSubData");
    LoadOne(f.DrawRangeElementsBaseVertex, getProc, "glDrawRangeElementsBaseVertex");

    GlInfo& i = info_;
    const auto text = [](GLenum name) {
        // glGetString can return null, for example without a current context; that becomes an
        // empty string rather than a crash in std::string.
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    i.version = text(GL_VERSION);
    i.renderer = text(GL_RENDERER);
    // A string such as "4.6 (Compatibility Profile) ..." yields 4 and 6; anything that does not
    // begin with two dotted numbers leaves 0.0, so every version-only need is then reported
    // missing.
    if (std::sscanf(i.version.c_str(), "%d.%d", &i.major, &i.minor) != 2) {
        i.major = i.minor = 0;
    }
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    // Negative results are clamped to 0. v is reset before each query, so a query that writes
    // nothing reads 0 instead of the previous limit.
    i.maxTextureSize = static_cast<std::uint32_t>(v > 0 ? v : 0);
    v = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &v);
    i.maxLights = static_cast<std::uint32_t>(v > 0 ? v : 0);
    v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    i.textureUnits = static_cast<std::uint32_t>(v > 0 ? v : 0);
    // Only the window's default framebuffer is checked. fullWindowBuffers needs exactly 8 bits per
    // colour channel, at least 8 alpha, 24 depth and 8 stencil bits, which is what
    // SetWindowAttributes asks SDL for.
    if (Windowed()) {
        GLint bits[6] = {};
        const GLenum names[6] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                                 GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
        for (int k = 0; k < 6; ++k) {
            glGetIntegerv(names[k], &bits[k]);
        }
        i.fullWindowBuffers =
            bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && bits[3] >= 8 && bits[4] >= 24 && bits[5] >= 8;
    }

    // std::less<> makes the set transparent, so has() looks up a string_view without building a
    // string. Extensions are listed only through glGetStringi; without it the set stays empty and
    // only the version checks count.
    std::set<std::string, std::less<>> ext;
    if (f.GetStringi) {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint k = 0; k < n; ++k) {
            if (const auto* s = reinterpret_cast<const char*>(f.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(k)))) {
                ext.emplace(s);
            }
        }
    }
    const auto has = [&](std::string_view name) { return ext.find(name) != ext.end(); };

    bool compatibility = true;
    // The profile mask query exists from 3.2 on; older contexts have the whole API, so they count
    // as compatibility.
    if (AtLeast(i, 3, 2)) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        compatibility = (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
    }
    // Each need is present only when the version or an extension offers it and every entry point
    // it uses was loaded. A driver that advertises a feature without exporting its functions is
    // therefore still reported missing.
    const struct
    {
        const char* name;
        bool present;
    } needs[] = {
        {"compatibility profile", compatibility},
        {"texture_env_combine", (AtLeast(i, 1, 3) || has("GL_ARB_texture_env_combine")) && f.ActiveTexture &&
                                    f.ClientActiveTexture && f.MultiTexCoord4f},
        {"framebuffer_object", (AtLeast(i, 3, 0) || has("GL_ARB_framebuffer_object")) && f.GenFramebuffers &&
                                   f.DeleteFramebuffers && f.BindFramebuffer && f.FramebufferRenderbuffer &&
                                   f.CheckFramebufferStatus && f.GenRenderbuffers && f.DeleteRenderbuffers &&
                                   f.BindRenderbuffer && f.RenderbufferStorage && f.BlitFramebuffer},
        {"sampler_objects", (AtLeast(i, 3, 3) || has("GL_ARB_sampler_objects")) && f.GenSamplers && f.DeleteSamplers &&
                                f.BindSampler && f.SamplerParameteri && f.SamplerParameterfv},
        {"vertex_array_bgra", AtLeast(i, 3, 2) || has("GL_ARB_vertex_array_bgra") || has("GL_EXT_vertex_array_bgra")},
        {"draw_range_elements", AtLeast(i, 1, 2) && f.DrawRangeElements},
        {"vertex_buffer_object",
         AtLeast(i, 1, 5) && f.GenBuffers && f.DeleteBuffers && f.BindBuffer && f.BufferData && f.BufferSubData},
        {"blend_equation", AtLeast(i, 1, 4) && f.BlendEquation},
        {"depth_clamp", AtLeast(i, 3, 2) || has("GL_ARB_depth_clamp") || has("GL_NV_depth_clamp")},
    };
    // Cleared first so a second Load does not append to an old list. With framebuffer and sampler
    // objects both absent, this loop builds "framebuffer_object, sampler_objects".
    i.missing.clear();
    for (const auto& n : needs) {
        if (!n.present) {
            i.missing += i.missing.empty() ? n.name : std::string(", ") + n.name;
        }
    }
    // BRICKFALL_GL_NO_CLIP_CONTROL=1 takes the path of contexts without clip control, so it is
    // tested on machines that have it.
    const char* noClipControl = std::getenv("BRICKFALL_GL_NO_CLIP_CONTROL");
    // Clip control is optional and never enters the missing list. The variable must be exactly "1"
    // to turn it off; any other value leaves it on when supported.
    i.clipControl = (AtLeast(i, 4, 5) || has("GL_ARB_clip_control")) && f.ClipControl &&
                    !(noClipControl && std::strcmp(noClipControl, "1") == 0);
}

// ---------------------------------------------------------------- headless (EGL)

namespace {

// Open builds the display, config, context and 1x1 pbuffer in that order and stops at the first
// failure. The destructor frees whichever of them exist, so a half-opened context is cleaned up
// once its last shared_ptr goes.
class EglContext final : public Context
{
public:
    ~EglContext() override
    {
        g_glUser = nullptr;
        // Open resets display_ to EGL_NO_DISPLAY when initialisation fails, so nothing is
        // destroyed against a display that never initialised.
        if (display_ != EGL_NO_DISPLAY) {
            if (context_ != EGL_NO_CONTEXT) {
                eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                // The context is released from the current thread before it is destroyed.
                eglDestroyContext(display_, context_);
            }
            if (surface_ != EGL_NO_SURFACE) {
                eglDestroySurface(display_, surface_);
            }
        }
    }

    bool Open()
    {
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) {
            return Fail("no eglGetPlatformDisplayEXT");
        }
        // The Mesa surfaceless platform needs no window system, so this works on machines without
        // a display server.
        display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            display_ = EGL_NO_DISPLAY;
            return Fail("no surfaceless display");
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            return Fail("eglBindAPI(EGL_OPENGL_API)");
        }
        // The sizes are asked for explicitly: left open, a 5-6-5 configuration can come first and
        // every clear colour reads back rounded.
        const EGLint configAttribs[] = {EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_DEPTH_SIZE,
                                        24,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Only one config is requested; count < 1 means nothing matched the sizes above.
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count < 1) {
            return Fail("no 8/8/8/8 colour, 24-bit depth configuration");
        }
        // The compatibility profile is requested explicitly; if the driver ignores that, Load
        // reports it in the missing list.
        const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                         EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            return Fail("eglCreateContext");
        }
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, pbufferAttribs);
        if (!MakeCurrent()) {
            return Fail("eglMakeCurrent");
        }
        // Load runs only after the context is current, because it queries GL state as well as
        // entry points.
        Load(reinterpret_cast<void* (*)(const char*)>(&eglGetProcAddress));
        return true;
    }

    bool MakeCurrent() override
    {
        // Everything draws into the framebuffer object, so the 1x1 surface (or none) only makes
        // the context current.
        return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
    }

private:
    // Always returns false, so each step in Open can return Fail(...) directly; the EGL error code
    // is printed in hex next to the step that failed.
    bool Fail(const char* what)
    {
        qw::DebugPrintf("[gfx::gl] headless context: %s (EGL error 0x%x)\n", what, eglGetError());
        return false;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
};

// ---------------------------------------------------------------- window (SDL)

class SdlContext final : public Context
{
public:
    explicit SdlContext(SDL_Window* window) : window_(window) {}
    ~SdlContext() override
    {
        // The context is released from the window before it is deleted, matching the EGL teardown.
        g_glUser = nullptr;
        if (context_) {
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(context_);
        }
    }

    bool Open()
    {
        // The window must have been created with SDL_WINDOW_OPENGL, after SetWindowAttributes;
        // otherwise SDL cannot create a GL context on it.
        if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)) {
            qw::DebugPrintf("[gfx::gl] window context: the window was not made for OpenGL\n");
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_ || !MakeCurrent()) {
            qw::DebugPrintf("[gfx::gl] window context: %s\n", SDL_GetError());
            return false;
        }
        // Interval 0 turns off vertical sync, so Swap does not wait for the display refresh.
        SDL_GL_SetSwapInterval(0);
        Load(&SDL_GL_GetProcAddress);
        return true;
    }

    bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void Swap() override { SDL_GL_SwapWindow(window_); }
    // Returning true makes Load check the window's colour, depth and stencil sizes.
    bool Windowed() const override { return true; }
    // Gives the size in drawable pixels, which SDL may report larger than the window size on
    // high-density displays.
    void DrawableSize(int& w, int& h) const override { SDL_GL_GetDrawableSize(window_, &w, &h); }
    void SetFullscreen(bool on) override { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
    SDL_Window* Window() const override { return window_; }

private:
    SDL_Window* window_;
    SDL_GLContext context_ = nullptr;
};

// Window styles the device layer passes.
constexpr std::uint32_t StyleCaption = 0x00C00000u;
constexpr std::uint32_t StyleVisible = 0x10000000u;

class SdlWindowHost final : public WindowHost
{
public:
    explicit SdlWindowHost(SDL_Window* window) : window_(window) {}

    // The caption bit takes priority: 0x10C00000 has the caption bit, so the window leaves
    // fullscreen and gets its border back. Visible without a caption switches to desktop
    // fullscreen, and a style with neither bit changes nothing.
    void SetStyle(std::uint32_t style) override
    {
        if (style & StyleCaption) {
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowBordered(window_, SDL_TRUE);
        } else if (style & StyleVisible) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }

    // x, y, w and h give the outer rectangle; the frame SDL reports is taken off so two-step
    // sizing ends at the client size the caller works out.
    void SetPos(int x, int y, int w, int h) override
    {
        // If SDL cannot report the frame, it is treated as zero and the outer rectangle becomes
        // the client size.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
            top = left = bottom = right = 0;
        }
        // With borders of top 31, left 8, right 8 and bottom 8, an outer rectangle of 816x639 at
        // (x, y) becomes a client area of 800x600 placed at (x+8, y+31).
        SDL_SetWindowPosition(window_, x + left, y + top);
        // std::max keeps the size at least 1 when the rectangle given is smaller than the frame.
        SDL_SetWindowSize(window_, std::max(1, w - left - right), std::max(1, h - top - bottom));
        SDL_ShowWindow(window_);
    }

    Rect GetClientRect() override
    {
        int w = 0, h = 0;
        // The size is in window coordinates, not drawable pixels; DrawableSize gives the pixel
        // size.
        SDL_GetWindowSize(window_, &w, &h);
        return {0, 0, w, h};
    }

    Rect GetDesktopRect() override
    {
        SDL_Rect r{};
        // A negative index, meaning SDL could not tell which display, falls back to display 0.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDisplayBounds(display, &r) != 0) {
            return {};
        }
        // Converts SDL's x, y, width and height into left, top, right and bottom: a 1920x1080
        // display at the origin gives {0, 0, 1920, 1080}. A failed query gives an empty rectangle
        // instead.
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }

private:
    SDL_Window* window_;
};

} // namespace

// Returns null when Open fails at any step; the partly opened context's destructor then frees what
// was made.
std::shared_ptr<Context> MakeHeadlessContext()
{
    auto c = std::make_shared<EglContext>();
    return c->Open() ? c : nullptr;
}

std::shared_ptr<Context> MakeWindowContext(SDL_Window* window)
{
    auto c = std::make_shared<SdlContext>(window);
    return c->Open() ? c : nullptr;
}

// Every attribute is tried even after one fails, so each failure is printed; the result is false
// if any of them failed.
bool SetWindowAttributes()
{
    const std::pair<SDL_GLattr, int> attrs[] = {
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY},
        {SDL_GL_RED_SIZE, 8},
        {SDL_GL_GREEN_SIZE, 8},
        {SDL_GL_BLUE_SIZE, 8},
        {SDL_GL_ALPHA_SIZE, 8},
        {SDL_GL_DEPTH_SIZE, 24},
        {SDL_GL_STENCIL_SIZE, 8},
        {SDL_GL_DOUBLEBUFFER, 1},
    };
    bool ok = true;
    for (const auto& [attr, value] : attrs) {
        if (SDL_GL_SetAttribute(attr, value) != 0) {
            qw::DebugPrintf("[gfx::gl::SetWindowAttributes] : %s\n", SDL_GetError());
            ok = false;
        }
    }
    return ok;
}

// glGetError returns one recorded error per call, so the loop drains them. The count is capped at
// 64, which is also the most this can report.
std::uint32_t TakeGlErrors()
{
    std::uint32_t count = 0;
    // A lost context repeats GL_CONTEXT_LOST forever; the bound keeps this finite.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && count < 64; e = glGetError()) {
        qw::DebugPrintf("[gfx::gl] GL error 0x%x\n", e);
        ++count;
    }
    return count;
}

std::unique_ptr<WindowHost> MakeWindowHost(SDL_Window* window)
{
    return std::make_unique<SdlWindowHost>(window);
}

// The desktop rectangle is in left, top, right and bottom form, starting at the origin.
HeadlessWindowHost::HeadlessWindowHost(int clientWidth, int clientHeight, int desktopWidth, int desktopHeight)
    : width_(clientWidth), height_(clientHeight), desktop_{0, 0, desktopWidth, desktopHeight}
{
}

// The position is ignored and the whole outer size becomes the client size, because there is no
// frame to take off, unlike the SDL window host.
void HeadlessWindowHost::SetPos(int, int, int w, int h)
{
    width_ = w;
    height_ = h;
}

} // namespace gfx::gl
