// The OpenGL device: the shared device core (state, CPU-memory resources, validation, call log,
// loss rules) realised with fixed-function GL. Frames render into one framebuffer object, which
// the present copies (scaled in full screen) into the window and which keeps the presented frame
// for read-back; only the window's first frame, when the window's own back buffer is of the back
// buffer's size and kind, is drawn straight into it, so the first picture shows without the
// framebuffer object and the copy's shader being made first.
// State is applied lazily when a draw, clear or present needs it, and only the GL values that
// differ from what was last sent go out.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gfx/DriverCall.h"
#include "platform/gfx/gl/GlInternal.h"
#include "services/base/FillAllocator.h"
#include "platform/gfx/null/NullDevice.h"
#include "services/base/qwDiagnostics.h"

namespace gfx::gl {

namespace {

// Vertex and index bytes every GL device of the process has sent, and the textures made in GL.
std::uint64_t uploadedBytes = 0;
std::uint64_t texturesMade = 0;

using null::NullTexture;

constexpr std::uint32_t MaxUnits = MaxTextureStages;

GLenum CompareFunc(std::uint32_t d3d)
{
    return (d3d >= cmp::Never && d3d <= cmp::Always) ? GL_NEVER + (d3d - cmp::Never) : GL_ALWAYS;
}

GLenum BlendFactor(std::uint32_t d3d)
{
    switch (d3d) {
    case blend::Zero:
        return GL_ZERO;
    case blend::One:
        return GL_ONE;
    case blend::SrcColor:
        return GL_SRC_COLOR;
    case blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case blend::DestAlpha:
        return GL_DST_ALPHA;
    case blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case blend::DestColor:
        return GL_DST_COLOR;
    case blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case 11: // source alpha saturated
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquationOf(std::uint32_t op)
{
    switch (op) {
    case blendop::Subtract:
        return GL_FUNC_SUBTRACT;
    case blendop::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case blendop::Min:
        return GL_MIN;
    case blendop::Max:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum PrimitiveMode(PrimitiveType t)
{
    switch (t) {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

using Color4 = std::array<float, 4>;

Color4 FromArgb(std::uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

Color4 FromValue(const ColorValue& c)
{
    return {c.r, c.g, c.b, c.a};
}

void Toggle(GLenum cap, bool on)
{
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

// One texel of a level in its stored layout, as R, G, B, A bytes. The X formats read as opaque.
void DecodeRow(Format format, const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width)
{
    const auto expand5 = [](std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
    const auto expand6 = [](std::uint32_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
    for (std::uint32_t x = 0; x < width; ++x, dst += 4) {
        if (format == Format::R8G8B8) {
            const std::uint8_t* p = src + 3 * x;
            dst[0] = p[2];
            dst[1] = p[1];
            dst[2] = p[0];
            dst[3] = 0xFF;
            continue;
        }
        if (FormatBytes(format) == 4) {
            const std::uint8_t* p = src + 4 * x;
            dst[0] = p[2];
            dst[1] = p[1];
            dst[2] = p[0];
            dst[3] = format == Format::A8R8G8B8 ? p[3] : 0xFF;
            continue;
        }
        const std::uint32_t w = src[2 * x] | (static_cast<std::uint32_t>(src[2 * x + 1]) << 8);
        switch (format) {
        case Format::R5G6B5:
            dst[0] = expand5((w >> 11) & 31);
            dst[1] = expand6((w >> 5) & 63);
            dst[2] = expand5(w & 31);
            dst[3] = 0xFF;
            break;
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
            dst[0] = expand5((w >> 10) & 31);
            dst[1] = expand5((w >> 5) & 31);
            dst[2] = expand5(w & 31);
            dst[3] = (format == Format::X1R5G5B5 || (w & 0x8000)) ? 0xFF : 0;
            break;
        case Format::A4R4G4B4:
            dst[0] = static_cast<std::uint8_t>(((w >> 8) & 15) * 17);
            dst[1] = static_cast<std::uint8_t>(((w >> 4) & 15) * 17);
            dst[2] = static_cast<std::uint8_t>((w & 15) * 17);
            dst[3] = static_cast<std::uint8_t>(((w >> 12) & 15) * 17);
            break;
        default:
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
            break;
        }
    }
}

// The GL side of one texture stage's blending: a GL_COMBINE set-up.
struct Combine
{
    GLint mode = GL_MODULATE;
    std::array<GLint, 3> source{GL_TEXTURE, GL_PREVIOUS, GL_PREVIOUS};
    std::array<GLint, 3> operand{GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
    GLfloat scale = 1.0f;
    bool operator==(const Combine&) const = default;
};

struct StageEnv
{
    Combine rgb, alpha;
    Color4 constant{};
    bool operator==(const StageEnv&) const = default;
};

struct SamplerState
{
    GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST, wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    Color4 border{};
    bool operator==(const SamplerState&) const = default;
};

void ArgSource(std::uint32_t arg, bool alpha, GLint& source, GLint& operand)
{
    switch (arg & 0xF) {
    case ta::Diffuse:
    case ta::Specular:
        source = GL_PRIMARY_COLOR;
        break;
    case ta::Texture:
        source = GL_TEXTURE;
        break;
    case ta::TFactor:
        source = GL_CONSTANT;
        break;
    default: // current, temporary
        source = GL_PREVIOUS;
        break;
    }
    const bool complement = (arg & ta::Complement) != 0;
    if (alpha || (arg & ta::AlphaReplicate)) {
        operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    } else {
        operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    }
}

// A stage operation with its two arguments as a GL combine.
Combine MakeCombine(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2, bool alpha)
{
    Combine c;
    ArgSource(arg1, alpha, c.source[0], c.operand[0]);
    ArgSource(arg2, alpha, c.source[1], c.operand[1]);
    c.source[2] = GL_PREVIOUS;
    c.operand[2] = GL_SRC_ALPHA;
    switch (op) {
    case top::SelectArg1:
        c.mode = GL_REPLACE;
        break;
    case top::SelectArg2:
        c.mode = GL_REPLACE;
        c.source[0] = c.source[1];
        c.operand[0] = c.operand[1];
        break;
    case top::Modulate:
        c.mode = GL_MODULATE;
        break;
    case top::Modulate2x:
        c.mode = GL_MODULATE;
        c.scale = 2.0f;
        break;
    case top::Modulate4x:
        c.mode = GL_MODULATE;
        c.scale = 4.0f;
        break;
    case top::Add:
    case 11: // add smooth
        c.mode = GL_ADD;
        break;
    case top::AddSigned:
        c.mode = GL_ADD_SIGNED;
        break;
    case 9: // add signed 2x
        c.mode = GL_ADD_SIGNED;
        c.scale = 2.0f;
        break;
    case 10: // subtract
        c.mode = GL_SUBTRACT;
        break;
    case top::BlendDiffuseAlpha:
    case top::BlendTextureAlpha:
    case 14: // blend factor alpha
    case 15: // blend premultiplied texture alpha
    case top::BlendCurrentAlpha:
        c.mode = GL_INTERPOLATE;
        c.source[2] = op == top::BlendDiffuseAlpha   ? GL_PRIMARY_COLOR
                      : op == top::BlendCurrentAlpha ? GL_PREVIOUS
                      : op == 14                     ? GL_CONSTANT
                                                     : GL_TEXTURE;
        break;
    case 24: // dot product
        c.mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
        break;
    default:
        c.mode = GL_MODULATE;
        break;
    }
    return c;
}

GLint MinFilter(std::uint32_t min, std::uint32_t mip)
{
    const bool linear = min >= texf::Linear;
    switch (mip) {
    case texf::None:
        return linear ? GL_LINEAR : GL_NEAREST;
    case texf::Point:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

GLint Wrap(std::uint32_t mode)
{
    switch (mode) {
    case address::Mirror:
        return GL_MIRRORED_REPEAT;
    case address::Clamp:
        return GL_CLAMP_TO_EDGE;
    case address::Border:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

bool SameMatrix(const Matrix& a, const Matrix& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The interface's camera space looks down +z; GL's fixed function puts its distant viewer (of
// specular highlights) at +z and so wants the scene at -z. GL's eye space here is camera space
// turned half a turn about y, x and z negated: a turn and not a mirror, so a rigid world and view
// stay rigid in GL's eyes and it can light them without transforming every normal.
// M x T negates M's first and third columns, T x M its first and third rows.
Matrix HalfTurnAfter(Matrix m)
{
    for (auto& row : m.m) {
        row[0] = -row[0];
        row[2] = -row[2];
    }
    return m;
}

Matrix HalfTurnBefore(Matrix m)
{
    for (const int r : {0, 2}) {
        for (float& v : m.m[r]) {
            v = -v;
        }
    }
    return m;
}

// A vertex's two texture coordinates enter a texture transform as (u, v, 1, 0), so the transform's
// third row moves them; GL hands them on as (s, t, 0, 1) and takes the move from the fourth. GL
// divides by the fourth output, which stays 1 unless the stage asks for a projection.
Matrix TwoCoordinateTexMatrix(Matrix m, bool projected)
{
    std::swap(m.m[2], m.m[3]);
    if (!projected) {
        for (int r = 0; r < 4; ++r) {
            m.m[r][3] = r == 3 ? 1.0f : 0.0f;
        }
    }
    return m;
}

// No GL object has this name; a binding recorded as it is sent again.
constexpr GLuint NoName = 0xFFFFFFFFu;

// A GL buffer shared by vertex buffers of one vertex size, and its free byte ranges (first, size)
// in address order. Big enough for the game's 64 KiB pools by the dozen.
struct Arena
{
    GLuint name = 0;
    std::uint32_t stride = 0, size = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> free;
};
constexpr std::uint32_t ArenaBytes = 4u << 20;

// Where the vertex arrays point: the GL buffer (0 for memory), the first vertex, the layout, and
// per texture unit the coordinate set it reads (NoName for a unit that is off).
struct ArraysKey
{
    GLuint buffer;
    std::uintptr_t base;
    std::uint32_t stride, fvf;
    std::array<std::uint32_t, MaxUnits> sets;
    bool operator==(const ArraysKey&) const = default;
};

// What was last sent to GL; `known` false sends everything at the next draw, for every unit.
struct Sent
{
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 2> depthRange{};
    bool depthTest = false, depthWrite = false, depthClamp = false;
    GLenum depthFunc = 0;
    GLenum cull = 0; // 0: culling off
    GLenum polygonMode = 0, shadeModel = 0;
    bool blend = false;
    GLenum blendSrc = 0, blendDst = 0, blendEq = 0;
    bool alphaTest = false;
    GLenum alphaFunc = 0;
    GLfloat alphaRef = 0.0f;
    bool lighting = false, localViewer = false, separateSpecular = false;
    Color4 ambient{0.2f, 0.2f, 0.2f, 1.0f}; // GL's own start value
    bool fog = false;
    GLint fogMode = 0;
    std::array<GLfloat, 3> fogParams{};
    Color4 fogColor{};
    GLenum colorMaterial = 0; // 0: off
    Material material{};
    bool materialSpecular = false;
    bool materialKnown = false;
    Matrix projection, modelview;
    bool normalArray = false, colorArray = false;
    std::array<bool, MaxUnits> unitOn{};
    std::array<GLuint, MaxUnits> bound{};
    std::array<StageEnv, MaxUnits> env{};
    std::array<SamplerState, MaxUnits> sampler{};
    std::array<std::uint32_t, MaxUnits> texGen{}; // the camera-space flag, 0 for none
    std::array<Matrix, MaxUnits> texMatrix{};
    std::array<bool, MaxUnits> texArray{};
    GLuint activeUnit = 0, clientUnit = 0;
    GLenum matrixMode = 0;
    GLuint arrayBuffer = NoName, elementBuffer = NoName;
    ArraysKey arrays{};
    bool arraysKnown = false;
    bool colorWhite = false; // the current colour is opaque white
};

class GlDevice final : public null::DeviceCore
{
public:
    GlDevice(RefCounted* factory, std::uint32_t adapter, const Caps& caps, std::uint32_t behaviourFlags,
             WindowHost* window, const PresentParams& params, std::shared_ptr<Context> context)
        : DeviceCore(factory, adapter, caps, behaviourFlags, window, params), ctx_(std::move(context)), fn_(ctx_->Fn()),
          units_(std::min<std::uint32_t>(MaxUnits, ctx_->Info().textureUnits)), maxLights_(ctx_->Info().maxLights),
          clipControl_(ctx_->Info().clipControl)
    {
        fn_.GenSamplers(static_cast<GLsizei>(units_), samplers_.data());
        for (std::uint32_t u = 0; u < units_; ++u) {
            fn_.BindSampler(u, samplers_[u]);
        }
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        const std::uint8_t texel[4] = {255, 255, 255, 255};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (clipControl_) {
            fn_.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        // Camera-space positions are generated from eye planes, which GL takes through the
        // modelview of the moment and starts with r's as zero: every unit gets x, y and z as they
        // are in eye space.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (std::uint32_t u = 0; u < units_; ++u) {
            fn_.ActiveTexture(GL_TEXTURE0 + u);
            const GLfloat planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
            glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
            glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
            glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
        }
        fn_.ActiveTexture(GL_TEXTURE0);
        SetDiscardFill(false);
        ChooseBackBuffer();
        g_glUser = this;
    }

    ~GlDevice() override
    {
        ctx_->MakeCurrent();
        fn_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (fbo_) {
            fn_.DeleteFramebuffers(1, &fbo_);
            fn_.DeleteRenderbuffers(1, &colorRb_);
            fn_.DeleteRenderbuffers(1, &depthRb_);
        }
        if (ctx_->windowDrawer == this) {
            ctx_->windowDrawer = nullptr;
        }
        for (std::uint32_t u = 0; u < units_; ++u) {
            fn_.BindSampler(u, 0);
        }
        fn_.DeleteSamplers(static_cast<GLsizei>(units_), samplers_.data());
        glDeleteTextures(1, &white_);
        for (const Arena& a : arenas_) {
            fn_.DeleteBuffers(1, &a.name);
        }
        g_glUser = nullptr;
    }

    bool Complete() const { return complete_; }

    Result Reset(PresentParams& params) override
    {
        const bool wasWindowed = GetPresentParams().windowed;
        stagesCurrent_ = false;
        const Result r = DeviceCore::Reset(params);
        if (r == Ok && ctx_->Windowed() && wasWindowed != GetPresentParams().windowed) {
            ctx_->SetFullscreen(!GetPresentParams().windowed);
        }
        return r;
    }

    Result SetLight(std::uint32_t index, const Light& light) override
    {
        lightsDirty_ = true;
        return DeviceCore::SetLight(index, light);
    }

    Result LightEnable(std::uint32_t index, bool enable) override
    {
        lightsDirty_ = true;
        return DeviceCore::LightEnable(index, enable);
    }

    // What the texture stages send depends on these alone; a draw after none of them changed
    // leaves the stages as the last draw set them.
    Result SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override
    {
        stagesCurrent_ = false;
        return DeviceCore::SetTextureStageState(stage, type, value);
    }

    Result SetTexture(std::uint32_t stage, Texture* texture) override
    {
        stagesCurrent_ = false;
        return DeviceCore::SetTexture(stage, texture);
    }

    Result SetRenderState(std::uint32_t state, std::uint32_t value) override
    {
        if (state == rs::TextureFactor) {
            stagesCurrent_ = false;
        }
        return DeviceCore::SetRenderState(state, value);
    }

    Result SetTransform(std::uint32_t state, const Matrix& m) override
    {
        if (state >= ts::Texture0 && state < ts::Texture0 + MaxUnits) {
            stagesCurrent_ = false;
        }
        return DeviceCore::SetTransform(state, m);
    }

    void OnTextureUnlocked(NullTexture& texture, std::uint32_t level) override
    {
        if (texture.backendHandle == 0) {
            return; // made and filled whole when first drawn with
        }
        Activate();
        BindForUpload(texture.backendHandle);
        Upload(texture, level);
        CheckErrors("UnlockRect");
    }

    // A written range goes up before the buffer is next drawn from, joined with the ranges written
    // since it was last drawn: a buffer locked many times between two draws (a terrain patch under
    // a loader's thirteen scoop points) is sent once. The range is kept on the buffer itself, so
    // noting it costs no look-up and no memory.
    void OnBufferUnlocked(null::BufferCore& buffer, std::uint32_t begin, std::uint32_t end, bool discarded) override
    {
        if (buffer.backendHandle == 0) {
            return; // made and filled whole when first drawn from
        }
        if (buffer.backendPendingBegin == buffer.backendPendingEnd) {
            buffer.backendPendingBegin = begin;
            buffer.backendPendingEnd = end;
        } else {
            buffer.backendPendingBegin = std::min(buffer.backendPendingBegin, begin);
            buffer.backendPendingEnd = std::max(buffer.backendPendingEnd, end);
        }
        buffer.backendDiscarded = buffer.backendDiscarded || discarded;
    }

    // A dynamic buffer whose contents were discarded gets fresh storage before its new bytes go up
    // (the old storage stays with the draws that may still read it), so the driver never waits
    // for them; within its storage, appended bytes go where no earlier draw reads.
    void SendPending(null::BufferCore& buffer)
    {
        const std::uint32_t begin = buffer.backendPendingBegin, end = buffer.backendPendingEnd;
        if (begin == end) {
            return;
        }
        buffer.backendPendingBegin = buffer.backendPendingEnd = 0;
        BindBuffer(GL_ARRAY_BUFFER, sent_.arrayBuffer, buffer.backendHandle);
        const DriverCall driver;
        if (std::exchange(buffer.backendDiscarded, false) && (buffer.Usage() & usage::Dynamic)) {
            fn_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.Size()), nullptr, GL_STREAM_DRAW);
        }
        fn_.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(buffer.backendOffset) + begin,
                          static_cast<GLsizeiptr>(end - begin), buffer.Bytes().data() + begin);
        uploadedBytes += end - begin;
        CheckErrors("Unlock");
    }

    void OnPreLoad(null::ResourceCore& resource) override
    {
        Activate();
        switch (resource.Kind()) {
        case ResourceKind::Texture:
            Realise(static_cast<NullTexture&>(resource));
            break;
        case ResourceKind::VertexBuffer: {
            auto& buffer = static_cast<null::NullVertexBuffer&>(resource);
            RealiseVertexBuffer(buffer, FvfLayout(buffer.Fvf()).stride);
            break;
        }
        case ResourceKind::IndexBuffer:
            RealiseBuffer(static_cast<null::BufferCore&>(resource));
            break;
        }
        CheckErrors("PreLoad");
    }

    void OnResourceDestroyed(null::ResourceCore& resource) override
    {
        if (resource.backendHandle == 0) {
            return;
        }
        Activate();
        const GLuint name = resource.backendHandle;
        resource.backendHandle = 0;
        if (resource.Kind() == ResourceKind::VertexBuffer && FreeSlice(name, resource)) {
            return;
        }
        if (resource.Kind() != ResourceKind::Texture) {
            DeleteBuffer(name);
            return;
        }
        // GL unbinds a deleted texture everywhere; forget it so a new texture given the same name
        // is bound again.
        stagesCurrent_ = false;
        for (GLuint& b : sent_.bound) {
            if (b == name) {
                b = 0;
            }
        }
        const DriverCall driver;
        glDeleteTextures(1, &name);
    }

protected:
    // A reset leaves the GL context's state as it was, so the record of it stays true; only what
    // resizing the back buffer touches is noted. The core's lights are gone: they go out again.
    void OnBackBufferResized() override
    {
        lightsDirty_ = true;
        Activate();
        ChooseBackBuffer();
        sent_.depthWrite = true;
    }

    void OnClear(const Rect& area, std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override
    {
        Activate();
        LeaveWindowAfterFirstFrame();
        GLbitfield bits = 0;
        if (flags & clear::Target) {
            const Color4 c = FromArgb(argb);
            glClearColor(c[0], c[1], c[2], c[3]);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & clear::ZBuffer) {
            glClearDepth(z);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & clear::Stencil) {
            glClearStencil(static_cast<GLint>(stencil));
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        // A device clear ignores the write masks, glClear honours them: open them for the clear.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFFFFFFFFu);
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.left, static_cast<GLint>(BackBufferHeight()) - area.bottom, area.right - area.left,
                  area.bottom - area.top);
        {
            const DriverCall driver;
            glClear(bits);
        }
        glDisable(GL_SCISSOR_TEST);
        if (known_) {
            glDepthMask(sent_.depthWrite ? GL_TRUE : GL_FALSE);
        }
        CheckErrors("Clear");
    }

    Result OnPresent() override
    {
        Activate();
        const DriverCall driver;
        if (direct_) {
            ctx_->Swap();
            firstFrameShown_ = true;
        } else if (ctx_->Windowed()) {
            int dw = 0, dh = 0;
            ctx_->DrawableSize(dw, dh);
            const int w = static_cast<int>(BackBufferWidth()), h = static_cast<int>(BackBufferHeight());
            int x0 = 0, y0 = 0, x1 = dw, y1 = dh;
            if (!GetPresentParams().windowed && w > 0 && h > 0) {
                // Full screen keeps the aspect: bars on the long side.
                if (static_cast<long long>(dw) * h > static_cast<long long>(dh) * w) {
                    const int sw = static_cast<int>(static_cast<long long>(dh) * w / h);
                    x0 = (dw - sw) / 2;
                    x1 = x0 + sw;
                } else {
                    const int sh = static_cast<int>(static_cast<long long>(dw) * h / w);
                    y0 = (dh - sh) / 2;
                    y1 = y0 + sh;
                }
            }
            fn_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            const bool same = (x1 - x0) == w && (y1 - y0) == h;
            fn_.BlitFramebuffer(0, 0, w, h, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
            ctx_->Swap();
            fn_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        }
        CheckErrors("Present");
        return Ok;
    }

    Result OnReadBack(const Rect& rect, std::vector<std::uint8_t>& out) override
    {
        Activate();
        const auto w = static_cast<std::size_t>(rect.right - rect.left);
        const auto h = static_cast<std::size_t>(rect.bottom - rect.top);
        out.resize(w * h * 3);
        fn_.BindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : fbo_);
        {
            const DriverCall driver;
            glReadPixels(rect.left, static_cast<GLint>(BackBufferHeight()) - rect.bottom, static_cast<GLsizei>(w),
                         static_cast<GLsizei>(h), GL_BGR, GL_UNSIGNED_BYTE, out.data());
        }
        const std::size_t row = w * 3;
        for (std::size_t y = 0; y < h / 2; ++y) {
            std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(y * row),
                             out.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                             out.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
        }
        CheckErrors("ReadBackBuffer");
        return Ok;
    }

    // Mesa's software rasteriser, like a GPU, draws a frame on its own threads after the calls
    // return.
    void OnFinish() override
    {
        Activate();
        const DriverCall driver;
        glFinish();
        CheckErrors("Finish");
    }

    void OnDraw(const null::DrawInfo& draw) override
    {
        Activate();
        LeaveWindowAfterFirstFrame();
        const FvfLayoutInfo layout = FvfLayout(draw.fvf);
        const bool rhw = layout.positionFloats == 4;
        ApplyTarget(rhw);
        ApplyRaster();
        ApplyTransforms(rhw);
        ApplyLighting(rhw, layout);
        ApplyFog(rhw);
        ApplyStages(layout);

        // Arrays in a GL buffer are given as offsets into it, the others as addresses. A draw from
        // a GL buffer counts its vertices from the whole vertices before the buffer's slice, and
        // an indexed one hands its base vertex to the draw, so the arrays stay as they point from
        // one such draw to the next, across the buffers sharing a GL buffer.
        SendPending(*draw.stream);
        if (draw.indexed) {
            SendPending(*draw.indices);
        }
        // Colours handed over as copies are read from the vertices in memory, with the rest.
        const bool colorCopy = layout.diffuse >= 0 && RecordableColors();
        const GLuint vertexBuffer = colorCopy ? 0 : RealiseVertexBuffer(*draw.stream, draw.stride);
        BindBuffer(GL_ARRAY_BUFFER, sent_.arrayBuffer, vertexBuffer);
        const bool baseInDraw = draw.indexed && vertexBuffer != 0 && fn_.DrawRangeElementsBaseVertex;
        std::uintptr_t base = vertexBuffer ? 0 : reinterpret_cast<std::uintptr_t>(draw.stream->Bytes().data());
        std::uint32_t sliceVertices = 0;
        if (vertexBuffer != 0) {
            const std::uint32_t stride = std::max<std::uint32_t>(1, draw.stride);
            sliceVertices = draw.stream->backendOffset / stride;
            base += draw.stream->backendOffset % stride;
        }
        if (draw.indexed && !baseInDraw) {
            base += (static_cast<std::size_t>(sliceVertices) + draw.baseVertexIndex) * draw.stride;
        }
        SetArrays(vertexBuffer, base, draw.stride, draw.fvf, layout);
        if (colorCopy) {
            PointColorsAtCopy(draw, base, layout);
        }
        const GLenum mode = PrimitiveMode(draw.type);
        // The driver makes what it draws this state with on its first draw with it.
        const DriverCall driver;
        if (draw.indexed) {
            const GLuint indexBuffer = RealiseBuffer(*draw.indices);
            BindBuffer(GL_ELEMENT_ARRAY_BUFFER, sent_.elementBuffer, indexBuffer);
            const std::uintptr_t indices =
                (indexBuffer ? 0 : reinterpret_cast<std::uintptr_t>(draw.indices->Bytes().data())) +
                static_cast<std::size_t>(draw.startIndex) * 2;
            const GLuint last = draw.minIndex + draw.numVertices - 1;
            const auto count = static_cast<GLsizei>(draw.vertexCount);
            if (baseInDraw) {
                fn_.DrawRangeElementsBaseVertex(mode, draw.minIndex, last, count, GL_UNSIGNED_SHORT,
                                                reinterpret_cast<const void*>(indices),
                                                static_cast<GLint>(sliceVertices + draw.baseVertexIndex));
            } else {
                fn_.DrawRangeElements(mode, draw.minIndex, last, count, GL_UNSIGNED_SHORT,
                                      reinterpret_cast<const void*>(indices));
            }
        } else {
            glDrawArrays(mode, static_cast<GLint>(sliceVertices + draw.startVertex),
                         static_cast<GLsizei>(draw.vertexCount));
        }
        if (sent_.colorMaterial != 0) {
            // Colour tracking wrote vertex colours into the material.
            sent_.materialKnown = false;
        }
        if (layout.diffuse >= 0) {
            // A draw from a colour array leaves the current colour undefined.
            sent_.colorWhite = false;
        }
        known_ = true;
        CheckErrors("Draw");
    }

private:
    // The draw's vertex colours (B, G, R, A in memory) as R, G, B, A bytes in a copy, one per
    // element the draw may read counted from base, for the colour array.
    void PointColorsAtCopy(const null::DrawInfo& draw, std::uintptr_t base, const FvfLayoutInfo& layout)
    {
        const std::uint32_t first = draw.indexed ? draw.minIndex : draw.startVertex;
        const std::uint32_t count = draw.indexed ? draw.numVertices : draw.vertexCount;
        colorCopy_.assign((static_cast<std::size_t>(first) + count) * 4, 0);
        const auto* vertices = reinterpret_cast<const std::uint8_t*>(base);
        const std::uint8_t* end = draw.stream->Bytes().data() + draw.stream->Bytes().size();
        for (std::uint32_t e = first; e < first + count; ++e) {
            const std::uint8_t* c = vertices + static_cast<std::size_t>(e) * draw.stride + layout.diffuse;
            if (c + 4 > end) {
                break;
            }
            std::uint8_t* to = colorCopy_.data() + static_cast<std::size_t>(e) * 4;
            to[0] = c[2];
            to[1] = c[1];
            to[2] = c[0];
            to[3] = c[3];
        }
        glColorPointer(4, GL_UNSIGNED_BYTE, 4, colorCopy_.data());
        sent_.arraysKnown = false; // the next draw points the colours back into its vertices
    }

    void Activate()
    {
        if (g_glUser == this) {
            return;
        }
        {
            const DriverCall driver;
            ctx_->MakeCurrent();
        }
        fn_.BindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_);
        // Another device may have bound its own buffers and pointed the arrays into them.
        sent_.arrayBuffer = sent_.elementBuffer = NoName;
        sent_.arraysKnown = false;
        // Another device may have bound its own samplers on the shared context.
        for (std::uint32_t u = 0; u < units_; ++u) {
            fn_.BindSampler(u, samplers_[u]);
        }
        known_ = false;
        lightsDirty_ = true;
        g_glUser = this;
    }

    template <class T> bool Differs(T& sent, const T& wanted)
    {
        if (known_ && sent == wanted) {
            return false;
        }
        sent = wanted;
        return true;
    }

    // Whether the window's own back buffer can be this device's for its first frame: a window
    // context whose buffers are of the back buffer's kind, no other device drawing into it, a
    // windowed back buffer of the window's size.
    bool WindowFits() const
    {
        if (firstFrameShown_ || !ctx_->Windowed() || !ctx_->Info().fullWindowBuffers || !GetPresentParams().windowed ||
            (ctx_->windowDrawer && ctx_->windowDrawer != this)) {
            return false;
        }
        int dw = 0, dh = 0;
        ctx_->DrawableSize(dw, dh);
        return dw > 0 && dh > 0 && static_cast<std::uint32_t>(dw) == BackBufferWidth() &&
               static_cast<std::uint32_t>(dh) == BackBufferHeight();
    }

    // Draws into the window where it fits, else into the framebuffer object (made at its first
    // use), and starts the back buffer black with the far depth, as the null device's does.
    void ChooseBackBuffer()
    {
        direct_ = WindowFits();
        if (!direct_) {
            if (ctx_->windowDrawer == this) {
                ctx_->windowDrawer = nullptr;
            }
            SizeFramebuffer();
            return;
        }
        ctx_->windowDrawer = this;
        complete_ = true;
        fn_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        ClearBackBuffer();
    }

    // The frame after the window's first goes to the framebuffer object, made now. Till then
    // the first frame stays in the window's back buffer for read-back: a swap leaves that buffer
    // undefined in general, but Mesa's software drivers keep it.
    void LeaveWindowAfterFirstFrame()
    {
        if (direct_ && firstFrameShown_) {
            ChooseBackBuffer();
            sent_.depthWrite = true;
        }
    }

    void SizeFramebuffer()
    {
        const DriverCall driver;
        if (!fbo_) {
            fn_.GenFramebuffers(1, &fbo_);
            fn_.GenRenderbuffers(1, &colorRb_);
            fn_.GenRenderbuffers(1, &depthRb_);
        }
        const auto w = static_cast<GLsizei>(std::max(1u, BackBufferWidth()));
        const auto h = static_cast<GLsizei>(std::max(1u, BackBufferHeight()));
        fn_.BindRenderbuffer(GL_RENDERBUFFER, colorRb_);
        fn_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        fn_.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        fn_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        fn_.BindRenderbuffer(GL_RENDERBUFFER, 0);
        fn_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        fn_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
        fn_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        complete_ = fn_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!complete_) {
            qw::DebugPrintf("[gfx::gl] the %dx%d back buffer is incomplete\n", w, h);
        }
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        ClearBackBuffer();
    }

    void ClearBackBuffer()
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        CheckErrors("back buffer");
    }

    // ---- per-draw state ----

    void ApplyTarget(bool rhw)
    {
        const Viewport& v = CurrentViewport();
        const auto bbH = static_cast<GLint>(BackBufferHeight());
        // Pre-transformed vertices are in back-buffer pixels whatever the viewport.
        const std::array<GLint, 4> vp =
            rhw ? std::array<GLint, 4>{0, 0, static_cast<GLint>(BackBufferWidth()), bbH}
                : std::array<GLint, 4>{static_cast<GLint>(v.x), bbH - static_cast<GLint>(v.y + v.height),
                                       static_cast<GLint>(v.width), static_cast<GLint>(v.height)};
        if (Differs(sent_.viewport, vp)) {
            glViewport(vp[0], vp[1], vp[2], vp[3]);
        }
        const std::array<GLfloat, 2> range =
            rhw ? std::array<GLfloat, 2>{0.0f, 1.0f} : std::array<GLfloat, 2>{v.minZ, v.maxZ};
        if (Differs(sent_.depthRange, range)) {
            glDepthRange(range[0], range[1]);
        }
        // z 1.0 from the interface must pass less-or-equal against a depth cleared to 1.0.
        if (Differs(sent_.depthClamp, rhw)) {
            Toggle(GL_DEPTH_CLAMP, rhw);
        }
    }

    void ApplyRaster()
    {
        const bool depthTest = RenderStateValue(rs::ZEnable) != 0 && GetPresentParams().autoDepthStencil;
        if (Differs(sent_.depthTest, depthTest)) {
            Toggle(GL_DEPTH_TEST, depthTest);
        }
        const bool depthWrite = RenderStateValue(rs::ZWriteEnable) != 0;
        if (Differs(sent_.depthWrite, depthWrite)) {
            glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
        }
        const GLenum depthFunc = CompareFunc(RenderStateValue(rs::ZFunc));
        if (Differs(sent_.depthFunc, depthFunc)) {
            glDepthFunc(depthFunc);
        }
        // Windings are judged as seen on the screen, which the back buffer shows unflipped: the
        // counter-clockwise cull drops GL's counter-clockwise (front) faces.
        const std::uint32_t cullMode = RenderStateValue(rs::CullMode);
        const GLenum cull = cullMode == cull::CounterClockwise ? GL_FRONT : cullMode == cull::Clockwise ? GL_BACK : 0;
        if (Differs(sent_.cull, cull)) {
            Toggle(GL_CULL_FACE, cull != 0);
            if (cull != 0) {
                glFrontFace(GL_CCW);
                glCullFace(cull);
            }
        }
        const std::uint32_t fillMode = RenderStateValue(rs::FillMode);
        const GLenum polygonMode = fillMode == fill::Point ? GL_POINT : fillMode == fill::Wireframe ? GL_LINE : GL_FILL;
        if (Differs(sent_.polygonMode, polygonMode)) {
            glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        }
        const GLenum shadeModel = RenderStateValue(rs::ShadeMode) == shade::Flat ? GL_FLAT : GL_SMOOTH;
        if (Differs(sent_.shadeModel, shadeModel)) {
            glShadeModel(shadeModel);
        }

        const bool blend = RenderStateValue(rs::AlphaBlendEnable) != 0;
        if (Differs(sent_.blend, blend)) {
            Toggle(GL_BLEND, blend);
        }
        if (blend) {
            std::uint32_t src = RenderStateValue(rs::SrcBlend), dst = RenderStateValue(rs::DestBlend);
            if (src == 12 || src == 13) { // both source alpha, both inverse source alpha
                dst = src == 12 ? blend::InvSrcAlpha : blend::SrcAlpha;
                src = src == 12 ? blend::SrcAlpha : blend::InvSrcAlpha;
            }
            const bool a = Differs(sent_.blendSrc, BlendFactor(src));
            const bool b = Differs(sent_.blendDst, BlendFactor(dst));
            if (a || b) {
                glBlendFunc(sent_.blendSrc, sent_.blendDst);
            }
            if (Differs(sent_.blendEq, BlendEquationOf(RenderStateValue(rs::BlendOp)))) {
                fn_.BlendEquation(sent_.blendEq);
            }
        }

        const bool alphaTest = RenderStateValue(rs::AlphaTestEnable) != 0;
        if (Differs(sent_.alphaTest, alphaTest)) {
            Toggle(GL_ALPHA_TEST, alphaTest);
        }
        if (alphaTest) {
            const bool a = Differs(sent_.alphaFunc, CompareFunc(RenderStateValue(rs::AlphaFunc)));
            const bool b =
                Differs(sent_.alphaRef, static_cast<GLfloat>(RenderStateValue(rs::AlphaRef) & 0xFF) / 255.0f);
            if (a || b) {
                glAlphaFunc(sent_.alphaFunc, sent_.alphaRef);
            }
        }
    }

    // Loads a row-vector matrix as GL's column-major one: the memory order is the same.
    void Load(GLenum mode, const Matrix& m)
    {
        if (sent_.matrixMode != mode || !known_) {
            sent_.matrixMode = mode;
            glMatrixMode(mode);
        }
        glLoadMatrixf(&m.m[0][0]);
    }

    // Asked on every draw; the inputs seldom change, so the last answer is kept with them.
    const Matrix& ProjectionFor(bool rhw)
    {
        ProjectionInputs in{rhw, {}, BackBufferWidth(), BackBufferHeight()};
        if (rhw) {
            in.projection = math::Identity();
        } else {
            in.projection = TransformValue(ts::Projection);
            in.width = CurrentViewport().width;
            in.height = CurrentViewport().height;
        }
        if (!projectionKnown_ || std::memcmp(&in, &projectionInputs_, sizeof in) != 0) {
            projectionInputs_ = in;
            projection_ = MakeProjection(rhw);
            projectionKnown_ = true;
        }
        return projection_;
    }

    Matrix MakeProjection(bool rhw) const
    {
        constexpr float kTieStep = 1.0f / 256.0f;
        Matrix p = math::Identity();
        if (rhw) {
            // ortho(-0.5, W - 0.5, H - 0.5, -0.5): pixel centres on integer coordinates, y down,
            // z from 0 to 1 straight to depth.
            const float w = static_cast<float>(std::max(1u, BackBufferWidth()));
            const float h = static_cast<float>(std::max(1u, BackBufferHeight()));
            p.m[0][0] = 2.0f / w;
            p.m[3][0] = -(w - 1.0f) / w;
            p.m[1][1] = -2.0f / h;
            p.m[3][1] = (h - 1.0f) / h;
            // An edge through pixel centres (a band or a line at whole pixels) belongs to the
            // pixels right of and below it, as with the top-left fill rule: GL leaves such ties to
            // the implementation, and with y up it counts the other row. Moving everything a fine
            // sub-pixel step up and left decides every tie that way and changes nothing else.
            p.m[3][0] -= 2.0f * kTieStep / w;
            p.m[3][1] += 2.0f * kTieStep / h;
        } else {
            p = HalfTurnBefore(TransformValue(ts::Projection));
            // Pixel centres on integer coordinates: half a pixel in normalised coordinates, and the
            // same fine step up and left as above, so that an edge through pixel centres (the top
            // of a full-screen quad, a billboard sized in whole pixels) keeps the row below it.
            const Viewport& v = CurrentViewport();
            const float w = static_cast<float>(std::max(1u, v.width));
            const float h = static_cast<float>(std::max(1u, v.height));
            Matrix shift = math::Identity();
            shift.m[3][0] = (1.0f - 2.0f * kTieStep) / w;
            shift.m[3][1] = -(1.0f - 2.0f * kTieStep) / h;
            p = p * shift;
        }
        if (!clipControl_) {
            // Clip depth runs from 0 to w here; GL without clip control wants -w to w.
            Matrix remap = math::Identity();
            remap.m[2][2] = 2.0f;
            remap.m[3][2] = -1.0f;
            p = p * remap;
        }
        return p;
    }

    void ApplyTransforms(bool rhw)
    {
        const Matrix& projection = ProjectionFor(rhw);
        if (Differs(sent_.projection, projection) || !known_) {
            Load(GL_PROJECTION, projection);
        }
        const bool lighting = !rhw && RenderStateValue(rs::Lighting) != 0;
        const Matrix& view = TransformValue(ts::View);
        if (!SameMatrix(view, view_)) {
            view_ = view;
            eyeView_ = HalfTurnAfter(view);
        }
        if (lighting && (lightsDirty_ || !known_ || !SameMatrix(view, lightsView_))) {
            SendLights(eyeView_);
            sent_.modelview = eyeView_;
            lightsView_ = view;
        }
        const Matrix modelview = rhw ? math::Identity() : TransformValue(ts::World) * eyeView_;
        if (!SameMatrix(sent_.modelview, modelview) || !known_) {
            sent_.modelview = modelview;
            Load(GL_MODELVIEW, modelview);
        }
    }

    // Lights are kept as world-space records; GL transforms a light by the modelview when it is
    // set, so they go out with the eye-space view loaded.
    void SendLights(const Matrix& eyeView)
    {
        Load(GL_MODELVIEW, eyeView);
        const auto& lights = Lights();
        auto it = lights.begin();
        for (std::uint32_t i = 0; i < maxLights_; ++i) {
            while (it != lights.end() && it->first < i) {
                ++it;
            }
            const GLenum id = GL_LIGHT0 + i;
            if (it == lights.end() || it->first != i || !it->second.enabled) {
                glDisable(id);
                continue;
            }
            const Light& l = it->second.light;
            glLightfv(id, GL_DIFFUSE, FromValue(l.diffuse).data());
            glLightfv(id, GL_SPECULAR, FromValue(l.specular).data());
            glLightfv(id, GL_AMBIENT, FromValue(l.ambient).data());
            if (l.type == LightType::Directional) {
                const GLfloat pos[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
                glLightfv(id, GL_POSITION, pos);
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            } else {
                const GLfloat pos[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
                glLightfv(id, GL_POSITION, pos);
                const bool none = l.attenuation0 == 0.0f && l.attenuation1 == 0.0f && l.attenuation2 == 0.0f;
                glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : std::max(0.0f, l.attenuation0));
                glLightf(id, GL_LINEAR_ATTENUATION, std::max(0.0f, l.attenuation1));
                glLightf(id, GL_QUADRATIC_ATTENUATION, std::max(0.0f, l.attenuation2));
                if (l.type == LightType::Spot) {
                    const GLfloat dir[3] = {l.direction.x, l.direction.y, l.direction.z};
                    glLightfv(id, GL_SPOT_DIRECTION, dir);
                    const float cutoff = std::clamp(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f);
                    glLightf(id, GL_SPOT_CUTOFF, cutoff);
                    glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
                } else {
                    glLightf(id, GL_SPOT_CUTOFF, 180.0f);
                }
            }
            glEnable(id);
        }
        lightsDirty_ = false;
    }

    void ApplyLighting(bool rhw, const FvfLayoutInfo& layout)
    {
        const bool lighting = !rhw && RenderStateValue(rs::Lighting) != 0;
        if (Differs(sent_.lighting, lighting)) {
            Toggle(GL_LIGHTING, lighting);
        }
        // The light model goes out on unlit draws too, so the record never holds a value GL lacks.
        if (Differs(sent_.ambient, FromArgb(RenderStateValue(rs::Ambient)))) {
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sent_.ambient.data());
        }
        if (Differs(sent_.localViewer, RenderStateValue(rs::LocalViewer) != 0)) {
            glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, sent_.localViewer ? GL_TRUE : GL_FALSE);
        }
        const bool specular = RenderStateValue(rs::SpecularEnable) != 0;
        if (Differs(sent_.separateSpecular, specular)) {
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        }
        if (!lighting) {
            if (Differs(sent_.colorMaterial, GLenum{0})) {
                glDisable(GL_COLOR_MATERIAL);
            }
            return;
        }

        // glColorMaterial tracks one property (or ambient and diffuse together).
        GLenum track = 0;
        if (layout.diffuse >= 0 && RenderStateValue(rs::ColorVertex) != 0) {
            const bool diffuse = RenderStateValue(rs::DiffuseMaterialSource) == mcs::Color1;
            const bool ambient = RenderStateValue(rs::AmbientMaterialSource) == mcs::Color1;
            track = diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE : diffuse ? GL_DIFFUSE : ambient ? GL_AMBIENT : 0;
        }
        const Material& m = CurrentMaterial();
        const bool materialChanged = !sent_.materialKnown || !known_ || sent_.materialSpecular != specular ||
                                     std::memcmp(&sent_.material, &m, sizeof m) != 0;
        if (materialChanged || (track != sent_.colorMaterial && sent_.colorMaterial != 0)) {
            if (sent_.colorMaterial != 0) {
                glDisable(GL_COLOR_MATERIAL);
                sent_.colorMaterial = 0;
            }
            sent_.material = m;
            sent_.materialSpecular = specular;
            sent_.materialKnown = true;
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, FromValue(m.ambient).data());
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, FromValue(m.diffuse).data());
            const Color4 none{0, 0, 0, 0};
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? FromValue(m.specular).data() : none.data());
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, FromValue(m.emissive).data());
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
        }
        if (Differs(sent_.colorMaterial, track)) {
            glDisable(GL_COLOR_MATERIAL);
            if (track != 0) {
                glColorMaterial(GL_FRONT_AND_BACK, track);
                glEnable(GL_COLOR_MATERIAL);
            }
        }
    }

    void ApplyFog(bool rhw)
    {
        const std::uint32_t table = RenderStateValue(rs::FogTableMode);
        const std::uint32_t mode = table != fog::None ? table : RenderStateValue(rs::FogVertexMode);
        const bool on = !rhw && RenderStateValue(rs::FogEnable) != 0 && mode != fog::None;
        if (Differs(sent_.fog, on)) {
            Toggle(GL_FOG, on);
        }
        if (!on) {
            return;
        }
        const GLint glMode = mode == fog::Exp ? GL_EXP : mode == fog::Exp2 ? GL_EXP2 : GL_LINEAR;
        if (Differs(sent_.fogMode, glMode)) {
            glFogi(GL_FOG_MODE, glMode);
        }
        const std::array<GLfloat, 3> params{BitsFloat(RenderStateValue(rs::FogStart)),
                                            BitsFloat(RenderStateValue(rs::FogEnd)),
                                            BitsFloat(RenderStateValue(rs::FogDensity))};
        if (Differs(sent_.fogParams, params)) {
            glFogf(GL_FOG_START, params[0]);
            glFogf(GL_FOG_END, params[1]);
            glFogf(GL_FOG_DENSITY, params[2]);
        }
        if (Differs(sent_.fogColor, FromArgb(RenderStateValue(rs::FogColor)))) {
            glFogfv(GL_FOG_COLOR, sent_.fogColor.data());
        }
    }

    void ActiveUnit(GLuint unit)
    {
        if (sent_.activeUnit != unit || !known_) {
            sent_.activeUnit = unit;
            fn_.ActiveTexture(GL_TEXTURE0 + unit);
        }
    }

    void ClientUnit(GLuint unit)
    {
        if (sent_.clientUnit != unit || !known_) {
            sent_.clientUnit = unit;
            fn_.ClientActiveTexture(GL_TEXTURE0 + unit);
        }
    }

    // Makes the texture's GL object on first use, filled from every level of its shadow.
    GLuint Realise(NullTexture& t)
    {
        if (t.backendHandle != 0) {
            return t.backendHandle;
        }
        GLuint name = 0;
        {
            const DriverCall driver;
            glGenTextures(1, &name);
        }
        t.backendHandle = name;
        ++texturesMade;
        BindForUpload(name);
        // Chains may stop before 1x1; without the limit the texture is incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.GetLevelCount()) - 1);
        for (std::uint32_t level = 0; level < t.GetLevelCount(); ++level) {
            Upload(t, level);
        }
        return name;
    }

    // Binds on unit 0 for an upload; the draw binds its own textures again.
    void BindForUpload(GLuint name)
    {
        ActiveUnit(0);
        glBindTexture(GL_TEXTURE_2D, name);
        sent_.bound[0] = name;
        stagesCurrent_ = false;
    }

    void Upload(const NullTexture& t, std::uint32_t level)
    {
        const NullTexture::Level& l = t.Levels()[level];
        const Format format = t.GetFormat();
        if (format == Format::A8R8G8B8 || format == Format::X8R8G8B8) {
            // These texels lie in memory as B, G, R and A (or unused) bytes: GL reads the level in
            // place, with no converted copy. Without alpha the texture keeps none and samples
            // opaque, whatever the unused bytes hold.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.pitch / 4));
            const DriverCall driver;
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format == Format::A8R8G8B8 ? GL_RGBA8 : GL_RGB8,
                         static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         l.bytes.data());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            return;
        }
        convert_.resize(static_cast<std::size_t>(l.width) * l.height * 4);
        for (std::uint32_t y = 0; y < l.height; ++y) {
            DecodeRow(t.GetFormat(), l.bytes.data() + static_cast<std::size_t>(y) * l.pitch,
                      convert_.data() + static_cast<std::size_t>(y) * l.width * 4, l.width);
        }
        const DriverCall driver;
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(l.width),
                     static_cast<GLsizei>(l.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, convert_.data());
    }

    void ApplyStages(const FvfLayoutInfo& layout)
    {
        if (known_ && stagesCurrent_) {
            return;
        }
        // Textures are made first: making one binds it on unit 0.
        std::uint32_t enabled = 0;
        std::array<GLuint, MaxUnits> names{};
        while (enabled < units_ && StageStateValue(enabled, tss::ColorOp) != top::Disable) {
            NullTexture* texture = BoundTexture(enabled);
            names[enabled] = texture ? Realise(*texture) : white_; // no texture reads opaque white
            ++enabled;
        }
        for (std::uint32_t s = 0; s < units_; ++s) {
            if (s >= enabled) {
                // A disabled stage ends the cascade.
                if (!known_) {
                    // GL keeps a unit's settings while it is off: an unknown unit gets the stage's
                    // own now, so a later draw that enables it finds the record true.
                    sent_.bound[s] = ~GLuint{0};
                    ApplyEnv(s);
                    ApplySampler(s);
                    ApplyTexCoordSource(s, layout);
                }
                if (Differs(sent_.unitOn[s], false)) {
                    ActiveUnit(s);
                    glDisable(GL_TEXTURE_2D);
                }
                continue;
            }
            const GLuint name = names[s];
            if (Differs(sent_.unitOn[s], true)) {
                ActiveUnit(s);
                glEnable(GL_TEXTURE_2D);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            }
            if (Differs(sent_.bound[s], name)) {
                ActiveUnit(s);
                glBindTexture(GL_TEXTURE_2D, name);
            }
            ApplyEnv(s);
            ApplySampler(s);
            ApplyTexCoordSource(s, layout);
        }
        // Making a texture above binds it on unit 0 for its upload; the loop bound the stage's own
        // after that, so the record is true now.
        stagesCurrent_ = true;
    }

    void ApplyEnv(std::uint32_t s)
    {
        StageEnv env;
        env.rgb = MakeCombine(StageStateValue(s, tss::ColorOp), StageStateValue(s, tss::ColorArg1),
                              StageStateValue(s, tss::ColorArg2), false);
        const std::uint32_t alphaOp = StageStateValue(s, tss::AlphaOp);
        if (alphaOp == top::Disable) {
            // The alpha of the stage before passes on.
            env.alpha.mode = GL_REPLACE;
            env.alpha.source = {GL_PREVIOUS, GL_PREVIOUS, GL_PREVIOUS};
            env.alpha.operand = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA};
        } else {
            env.alpha =
                MakeCombine(alphaOp, StageStateValue(s, tss::AlphaArg1), StageStateValue(s, tss::AlphaArg2), true);
        }
        env.constant = FromArgb(RenderStateValue(rs::TextureFactor));
        StageEnv& sent = sent_.env[s];
        if (known_ && sent == env) {
            return;
        }
        // Materials that differ in one argument are common; only the settings that changed go out.
        const bool all = !known_;
        ActiveUnit(s);
        auto set = [all](GLenum name, GLint& was, GLint now) {
            if (all || was != now) {
                was = now;
                glTexEnvi(GL_TEXTURE_ENV, name, now);
            }
        };
        auto setScale = [all](GLenum name, GLfloat& was, GLfloat now) {
            if (all || was != now) {
                was = now;
                glTexEnvf(GL_TEXTURE_ENV, name, now);
            }
        };
        static constexpr GLenum rgbSource[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
        static constexpr GLenum rgbOperand[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
        static constexpr GLenum alphaSource[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
        static constexpr GLenum alphaOperand[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
        set(GL_COMBINE_RGB, sent.rgb.mode, env.rgb.mode);
        set(GL_COMBINE_ALPHA, sent.alpha.mode, env.alpha.mode);
        for (int i = 0; i < 3; ++i) {
            set(rgbSource[i], sent.rgb.source[i], env.rgb.source[i]);
            set(rgbOperand[i], sent.rgb.operand[i], env.rgb.operand[i]);
            set(alphaSource[i], sent.alpha.source[i], env.alpha.source[i]);
            // The record keeps the stage's operand; GL takes its alpha form.
            if (all || sent.alpha.operand[i] != env.alpha.operand[i]) {
                sent.alpha.operand[i] = env.alpha.operand[i];
                glTexEnvi(GL_TEXTURE_ENV, alphaOperand[i],
                          env.alpha.operand[i] == GL_SRC_COLOR ? GL_SRC_ALPHA : env.alpha.operand[i]);
            }
        }
        setScale(GL_RGB_SCALE, sent.rgb.scale, env.rgb.scale);
        setScale(GL_ALPHA_SCALE, sent.alpha.scale, env.alpha.scale);
        if (all || sent.constant != env.constant) {
            sent.constant = env.constant;
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env.constant.data());
        }
    }

    // Filters and addressing belong to the stage here and to the texture in GL: each unit has a
    // sampler object that carries them.
    void ApplySampler(std::uint32_t s)
    {
        SamplerState st;
        st.magFilter = StageStateValue(s, tss::MagFilter) >= texf::Linear ? GL_LINEAR : GL_NEAREST;
        st.minFilter = MinFilter(StageStateValue(s, tss::MinFilter), StageStateValue(s, tss::MipFilter));
        st.wrapS = Wrap(StageStateValue(s, tss::AddressU));
        st.wrapT = Wrap(StageStateValue(s, tss::AddressV));
        st.border = FromArgb(StageStateValue(s, tss::BorderColor));
        if (!Differs(sent_.sampler[s], st)) {
            return;
        }
        const GLuint sampler = samplers_[s];
        fn_.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, st.minFilter);
        fn_.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, st.magFilter);
        fn_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, st.wrapS);
        fn_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, st.wrapT);
        fn_.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, st.border.data());
    }

    void ApplyTexCoordSource(std::uint32_t s, const FvfLayoutInfo& layout)
    {
        const std::uint32_t index = StageStateValue(s, tss::TexCoordIndex);
        const std::uint32_t gen = index & 0xFFFF0000u;
        if (Differs(sent_.texGen[s], gen)) {
            ActiveUnit(s);
            const GLint mode = gen == tci::CameraSpaceNormal     ? GL_NORMAL_MAP
                               : gen == tci::CameraSpacePosition ? GL_EYE_LINEAR
                                                                 : GL_REFLECTION_MAP;
            for (GLenum coord : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) {
                Toggle(coord, gen != 0);
            }
            glDisable(GL_TEXTURE_GEN_Q);
            if (gen != 0) {
                for (GLenum coord : {GL_S, GL_T, GL_R}) {
                    glTexGeni(coord, GL_TEXTURE_GEN_MODE, mode);
                }
                // q stays 1: the generated coordinate is (x, y, z, 1).
                fn_.MultiTexCoord4f(GL_TEXTURE0 + s, 0.0f, 0.0f, 0.0f, 1.0f);
            }
        }
        const std::uint32_t flags = StageStateValue(s, tss::TextureTransformFlags) & 0xFF;
        Matrix texMatrix = flags == ttff::Disable ? math::Identity() : TransformValue(ts::Texture0 + s);
        if (gen != 0) {
            // Generated coordinates come out in GL's eye space: back to camera space first.
            texMatrix = HalfTurnBefore(texMatrix);
        } else if (flags != ttff::Disable) {
            texMatrix = TwoCoordinateTexMatrix(texMatrix,
                                               (StageStateValue(s, tss::TextureTransformFlags) & ttff::Projected) != 0);
        }
        if (Differs(sent_.texMatrix[s], texMatrix)) {
            ActiveUnit(s);
            Load(GL_TEXTURE, texMatrix);
        }
        (void)layout;
    }

    // Every buffer lives in a GL buffer, made and filled whole when first drawn from and brought up
    // to date before each draw that follows a write, so a draw reads it where the GL keeps it
    // instead of having the driver copy it out of memory again at every draw. Dynamic buffers,
    // rewritten between draws, are marked for streaming. Answers the GL buffer, or 0 for an empty
    // buffer (drawn from memory).
    GLuint RealiseBuffer(null::BufferCore& buffer)
    {
        if (buffer.Size() == 0) {
            return 0;
        }
        if (buffer.backendHandle == 0) {
            GLuint name = 0;
            const DriverCall driver;
            fn_.GenBuffers(1, &name);
            buffer.backendHandle = name;
            BindBuffer(GL_ARRAY_BUFFER, sent_.arrayBuffer, name);
            fn_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.Size()), buffer.Bytes().data(),
                           (buffer.Usage() & usage::Dynamic) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
            uploadedBytes += buffer.Size();
        }
        return buffer.backendHandle;
    }

    // A vertex buffer the game does not rewrite between draws is a slice of a shared GL buffer of
    // its vertex size, starting on a whole vertex: draws from the many pooled buffers of one
    // format then keep one array setup and differ only in the vertex they count from. Pointing
    // the arrays elsewhere makes GL check all its vertex state again at the next draw, which the
    // transparent pass, hopping between buffers triangle run by triangle run, would pay each run.
    // The stride is the one the buffer is first drawn with; a later draw with another still reads
    // right, only with arrays of its own. A dynamic buffer has a GL buffer of its own, which its
    // discards replace. Answers the GL buffer, or 0 (drawn from memory).
    GLuint RealiseVertexBuffer(null::BufferCore& buffer, std::uint32_t stride)
    {
        if (buffer.backendHandle != 0 || buffer.Size() == 0) {
            return buffer.backendHandle;
        }
        if (stride == 0 || stride > ArenaBytes / 4 || (buffer.Usage() & usage::Dynamic)) {
            return RealiseBuffer(buffer);
        }
        const std::uint32_t size = SliceBytes(buffer.Size(), stride);
        Arena* arena = nullptr;
        std::uint32_t offset = 0;
        for (Arena& a : arenas_) {
            if (a.stride == stride && TakeRange(a, size, offset)) {
                arena = &a;
                break;
            }
        }
        if (!arena) {
            Arena a;
            a.stride = stride;
            a.size = std::max(ArenaBytes / stride * stride, size);
            {
                const DriverCall driver;
                fn_.GenBuffers(1, &a.name);
                BindBuffer(GL_ARRAY_BUFFER, sent_.arrayBuffer, a.name);
                fn_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.size), nullptr, GL_STATIC_DRAW);
            }
            a.free.push_back({0, a.size});
            arenas_.push_back(std::move(a));
            arena = &arenas_.back();
            TakeRange(*arena, size, offset);
        }
        buffer.backendHandle = arena->name;
        buffer.backendOffset = offset;
        BindBuffer(GL_ARRAY_BUFFER, sent_.arrayBuffer, arena->name);
        const DriverCall driver;
        fn_.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(buffer.Size()),
                          buffer.Bytes().data());
        uploadedBytes += buffer.Size();
        return arena->name;
    }

    static std::uint32_t SliceBytes(std::uint32_t size, std::uint32_t stride)
    {
        return static_cast<std::uint32_t>((std::uint64_t{size} + stride - 1) / stride * stride);
    }

    // First fit; ranges stay in address order, so neighbours join again when freed.
    static bool TakeRange(Arena& a, std::uint32_t size, std::uint32_t& offset)
    {
        for (auto it = a.free.begin(); it != a.free.end(); ++it) {
            if (it->second < size) {
                continue;
            }
            offset = it->first;
            it->first += size;
            it->second -= size;
            if (it->second == 0) {
                a.free.erase(it);
            }
            return true;
        }
        return false;
    }

    // Gives a vertex buffer's slice back to its GL buffer. False when the name is no shared buffer
    // (the vertex buffer had one of its own).
    bool FreeSlice(GLuint name, null::ResourceCore& resource)
    {
        const auto arena =
            std::find_if(arenas_.begin(), arenas_.end(), [name](const Arena& a) { return a.name == name; });
        if (arena == arenas_.end()) {
            return false;
        }
        const auto& buffer = static_cast<const null::BufferCore&>(resource);
        const std::uint32_t first = resource.backendOffset, size = SliceBytes(buffer.Size(), arena->stride);
        resource.backendOffset = 0;
        auto& ranges = arena->free;
        auto next = std::find_if(ranges.begin(), ranges.end(), [first](const auto& r) { return r.first > first; });
        next = ranges.insert(next, {first, size});
        if (auto after = std::next(next); after != ranges.end() && next->first + next->second == after->first) {
            next->second += after->second;
            ranges.erase(after);
        }
        if (next != ranges.begin()) {
            if (auto before = std::prev(next); before->first + before->second == next->first) {
                before->second += next->second;
                ranges.erase(next);
            }
        }
        // One empty GL buffer of a vertex size is kept, so a buffer made and released again and
        // again does not make and delete a shared buffer each time.
        const auto empty = [](const Arena& a) {
            return a.free.size() == 1 && a.free.front().first == 0 && a.free.front().second == a.size;
        };
        if (empty(*arena) && std::any_of(arenas_.begin(), arenas_.end(), [&](const Arena& a) {
                return &a != &*arena && a.stride == arena->stride && empty(a);
            })) {
            DeleteBuffer(name);
            arenas_.erase(arena);
        }
        return true;
    }

    // GL unbinds a deleted buffer from the current bindings and the arrays; a new buffer given the
    // same name is bound again and the arrays pointed into it.
    void DeleteBuffer(GLuint name)
    {
        for (GLuint* b : {&sent_.arrayBuffer, &sent_.elementBuffer}) {
            if (*b == name) {
                *b = 0;
            }
        }
        if (sent_.arrays.buffer == name) {
            sent_.arraysKnown = false;
        }
        const DriverCall driver;
        fn_.DeleteBuffers(1, &name);
    }

    void BindBuffer(GLenum target, GLuint& sent, GLuint name)
    {
        if (sent != name || !known_) {
            sent = name;
            fn_.BindBuffer(target, name);
        }
    }

    // base: the first vertex's address in memory, or its offset in the bound GL buffer. Arrays
    // that would point where they already do are left alone.
    void SetArrays(GLuint buffer, std::uintptr_t base, std::uint32_t stride, std::uint32_t fvf,
                   const FvfLayoutInfo& layout)
    {
        ArraysKey key{buffer, base, stride, fvf, {}};
        for (std::uint32_t s = 0; s < units_; ++s) {
            key.sets[s] = sent_.unitOn[s] ? StageStateValue(s, tss::TexCoordIndex) : NoName;
        }
        if (known_ && sent_.arraysKnown && sent_.arrays == key) {
            return;
        }
        sent_.arrays = key;
        sent_.arraysKnown = true;
        const auto gStride = static_cast<GLsizei>(stride);
        auto at = [base](std::ptrdiff_t offset) {
            return reinterpret_cast<const void*>(base + static_cast<std::uintptr_t>(offset));
        };
        glVertexPointer(3, GL_FLOAT, gStride, at(layout.position));
        const bool normal = layout.normal >= 0;
        if (Differs(sent_.normalArray, normal)) {
            normal ? glEnableClientState(GL_NORMAL_ARRAY) : glDisableClientState(GL_NORMAL_ARRAY);
            // A vertex without a normal is lit by ambient and emissive light alone: GL's current
            // normal (+z at the start, left undefined by a draw with normals) would otherwise
            // light it through whatever world matrix it is drawn with.
            if (!normal) {
                glNormal3f(0.0f, 0.0f, 0.0f);
            }
        }
        if (normal) {
            glNormalPointer(GL_FLOAT, gStride, at(layout.normal));
        }
        const bool color = layout.diffuse >= 0;
        if (Differs(sent_.colorArray, color)) {
            color ? glEnableClientState(GL_COLOR_ARRAY) : glDisableClientState(GL_COLOR_ARRAY);
        }
        if (color) {
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, gStride, at(layout.diffuse));
        } else if (!sent_.colorWhite || !known_) {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f); // no vertex colour: opaque white
            sent_.colorWhite = true;
        }
        for (std::uint32_t s = 0; s < units_; ++s) {
            const std::uint32_t index = StageStateValue(s, tss::TexCoordIndex);
            const std::uint32_t set = index & 0xFFFF;
            const bool array = sent_.unitOn[s] && (index & 0xFFFF0000u) == 0 && set < layout.texCount;
            if (Differs(sent_.texArray[s], array)) {
                ClientUnit(s);
                array ? glEnableClientState(GL_TEXTURE_COORD_ARRAY) : glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            if (array) {
                ClientUnit(s);
                glTexCoordPointer(2, GL_FLOAT, gStride, at(layout.tex[set]));
            }
        }
    }

    void CheckErrors(const char* where)
    {
#ifndef NDEBUG
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            qw::DebugPrintf("[gfx::gl] GL error 0x%x after %s\n", e, where);
        }
#else
        (void)where;
#endif
    }

    std::shared_ptr<Context> ctx_;
    const GlFunctions& fn_;
    std::uint32_t units_;
    std::uint32_t maxLights_;
    bool clipControl_;
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0, white_ = 0;
    std::array<GLuint, MaxUnits> samplers_{};
    bool complete_ = false;
    bool direct_ = false;          // drawing into the window's back buffer
    bool firstFrameShown_ = false; // a frame was presented from the window's back buffer
    bool known_ = false;
    bool lightsDirty_ = true;
    bool stagesCurrent_ = false; // the texture stages are as the last draw sent them
    // The inputs of the last projection worked out (no padding: compared bytewise) and the answer.
    struct ProjectionInputs
    {
        std::uint32_t rhw;
        Matrix projection;
        std::uint32_t width, height;
    };
    ProjectionInputs projectionInputs_{};
    Matrix projection_;
    bool projectionKnown_ = false;
    Matrix lightsView_;
    Matrix view_, eyeView_; // the view last drawn with, and it in GL's eye space
    Sent sent_;
    // One level as R, G, B, A bytes, kept between uploads; every byte is written before the upload
    // reads it, so growing it zeroes nothing.
    std::vector<std::uint8_t, qw::FillAllocator<std::uint8_t>> convert_;
    std::vector<Arena> arenas_; // the GL buffers vertex buffers are slices of
    std::vector<std::uint8_t> colorCopy_; // the last draw's copied colours (SetRecordableColors)
};

} // namespace

std::uint64_t UploadedBufferBytes()
{
    return uploadedBytes;
}

std::uint64_t TexturesMade()
{
    return texturesMade;
}

Device* CreateGlDevice(RefCounted* factory, std::uint32_t adapter, const Caps& caps, std::uint32_t behaviourFlags,
                       WindowHost* window, const PresentParams& params, std::shared_ptr<Context> context)
{
    auto* device = new GlDevice(factory, adapter, caps, behaviourFlags, window, params, std::move(context));
    if (!device->Complete()) {
        device->Release();
        return nullptr;
    }
    return device;
}

} // namespace gfx::gl
