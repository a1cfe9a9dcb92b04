#pragma once
// Shared by the OpenGL backend's own sources only (it includes the GL headers): the context a
// factory owns and the table of GL entry points beyond what libOpenGL exports as plain symbols.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Device.h"

struct SDL_Window;

namespace gfx::gl {

// The device that last set the current context up for drawing (its framebuffer bound, its state
// cache true). Making another context current clears it, so the next device call sets itself up
// again; two devices, or two contexts, can then take turns.
inline const void* g_glUser = nullptr;

// The entry points that come from the context's loader.
struct GlFunctions
{
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
    PFNGLMULTITEXCOORD4FARBPROC MultiTexCoord4f = nullptr;
    PFNGLDRAWRANGEELEMENTSPROC DrawRangeElements = nullptr;
    PFNGLBLENDEQUATIONPROC BlendEquation = nullptr;
    PFNGLGETSTRINGIPROC GetStringi = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    PFNGLGENSAMPLERSPROC GenSamplers = nullptr;
    PFNGLDELETESAMPLERSPROC DeleteSamplers = nullptr;
    PFNGLBINDSAMPLERPROC BindSampler = nullptr;
    PFNGLSAMPLERPARAMETERIPROC SamplerParameteri = nullptr;
    PFNGLSAMPLERPARAMETERFVPROC SamplerParameterfv = nullptr;
    PFNGLCLIPCONTROLPROC ClipControl = nullptr; // optional
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
    PFNGLDRAWRANGEELEMENTSBASEVERTEXPROC DrawRangeElementsBaseVertex = nullptr; // optional
};

// What the context offers, read once when it is made current the first time.
struct GlInfo
{
    std::string version, renderer;
    int major = 0, minor = 0;
    std::uint32_t maxTextureSize = 0;
    std::uint32_t maxLights = 0;
    std::uint32_t textureUnits = 0;
    bool clipControl = false;
    // The window's own buffers hold what a back buffer needs (8-bit colour and alpha, 24-bit depth,
    // 8-bit stencil); false headless.
    bool fullWindowBuffers = false;
    std::string missing; // the required features this context lacks, comma-separated; empty when none
};

// One GL context and what it draws to.
class Context
{
public:
    virtual ~Context() = default;
    virtual bool MakeCurrent() = 0;
    // Shows the default framebuffer (the window); nothing headless.
    virtual void Swap() {}
    virtual bool Windowed() const { return false; }
    // The size of the window's drawable in pixels (0 x 0 headless).
    virtual void DrawableSize(int& w, int& h) const { w = h = 0; }
    virtual void SetFullscreen(bool on) {}
    virtual SDL_Window* Window() const { return nullptr; }

    const GlFunctions& Fn() const { return fn_; }
    const GlInfo& Info() const { return info_; }

    // The device that draws straight into the window's back buffer; at most one at a time, the
    // others on the context draw into framebuffer objects.
    const void* windowDrawer = nullptr;

protected:
    // Fills the table and the info through the loader; call with the context current.
    void Load(void* (*getProc)(const char*));

private:
    GlFunctions fn_;
    GlInfo info_;
};

// Null (with a diagnostic) when no context can be made.
std::shared_ptr<Context> MakeHeadlessContext();
std::shared_ptr<Context> MakeWindowContext(SDL_Window* window);

// A device over a current context whose required features are all present.
Device* CreateGlDevice(RefCounted* factory, std::uint32_t adapter, const Caps& caps, std::uint32_t behaviourFlags,
                       WindowHost* window, const PresentParams& params, std::shared_ptr<Context> context);

} // namespace gfx::gl
