#pragma once
// The device core shared by every backend: state, resources in CPU memory, validation, the call
// log, loss simulation and the reset rules. The null backend uses it as it is (draws do not
// rasterise; Clear fills a CPU colour buffer that ReadBackBuffer reads); the OpenGL backend
// derives from it and fills the hooks, so everything but the pixels behaves the same on both.

#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/base/FillAllocator.h"

#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"

namespace gfx::null {

class DeviceCore;

// Bookkeeping every resource shares: its reference count, its device (one reference held for the
// resource's life), its pool and its log name.
class ResourceCore
{
public:
    ResourceCore(DeviceCore& device, ResourceKind kind, Pool pool, std::string name);
    virtual ~ResourceCore();
    ResourceCore(const ResourceCore&) = delete;
    ResourceCore& operator=(const ResourceCore&) = delete;

    DeviceCore& OwnerDevice() const { return device_; }
    ResourceKind Kind() const { return kind_; }
    Pool GetPool() const { return pool_; }
    const std::string& Name() const { return name_; }
    std::uint32_t RefCount() const { return refs_; }

    // Free for a backend to tie its own object (a GL name) to the resource, and where in that
    // object the resource starts when several share it.
    std::uint32_t backendHandle = 0;
    std::uint32_t backendOffset = 0;
    // A buffer's bytes written since the backend last sent them (none when begin equals end), and
    // whether a discarding lock came since, which lets the backend drop its copy whole.
    std::uint32_t backendPendingBegin = 0, backendPendingEnd = 0;
    bool backendDiscarded = false;

protected:
    std::uint32_t AddRefCore() { return ++refs_; }
    std::uint32_t ReleaseCore();

private:
    DeviceCore& device_;
    ResourceKind kind_;
    Pool pool_;
    std::string name_;
    std::uint32_t refs_ = 1;
};

// The bytes and lock rules of a vertex or index buffer.
class BufferCore : public ResourceCore
{
public:
    BufferCore(DeviceCore& device, ResourceKind kind, Pool pool, std::string name, std::uint32_t size,
               std::uint32_t usage);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint32_t Usage() const { return usage_; }
    bool Locked() const { return lockDepth_ > 0; }
    // The smallest and largest of count 16-bit indices from index first, which must lie in the
    // buffer. Every draw checks its indices; a range is read once and its answer kept until the
    // buffer is written again.
    void IndexRange(std::uint32_t first, std::uint32_t count, std::uint32_t& lo, std::uint32_t& hi);

protected:
    Result LockCore(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags);
    Result UnlockCore();
    void MakeCheckedRanges();

private:
    struct CheckedRange
    {
        std::uint32_t first = 0, count = 0, lo = 0, hi = 0;
        std::uint32_t writes = 0; // the buffer's writes when read; 0 for none
    };
    static constexpr std::size_t CheckedSlots = 256;

    std::vector<std::uint8_t> bytes_;
    std::uint32_t usage_;
    std::uint32_t lockDepth_ = 0;
    std::uint32_t dirtyBegin_ = 0, dirtyEnd_ = 0; // the range written since the first lock
    bool discarded_ = false;                      // a lock since the first discarded the contents
    std::uint32_t writes_ = 1;                    // unlocks that wrote, from 1
    std::vector<CheckedRange> checked_;           // by a hash of first and count; made with an index buffer
};

class NullVertexBuffer final : public VertexBuffer, public BufferCore
{
public:
    NullVertexBuffer(DeviceCore& device, Pool pool, std::string name, std::uint32_t size, std::uint32_t usage,
                     std::uint32_t fvf);
    std::uint32_t AddRef() override { return AddRefCore(); }
    std::uint32_t Release() override;
    Result Lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, std::uint8_t** data, std::uint32_t flags) override;
    Result Unlock() override;
    Result GetDesc(VertexBufferDesc* desc) override;
    void PreLoad() override;
    std::uint32_t Fvf() const { return fvf_; }

private:
    std::uint32_t fvf_;
};

class NullIndexBuffer final : public IndexBuffer, public BufferCore
{
public:
    NullIndexBuffer(DeviceCore& device, Pool pool, std::string name, std::uint32_t size, std::uint32_t usage,
                    Format format);
    std::uint32_t AddRef() override { return AddRefCore(); }
    std::uint32_t Release() override;
    Result Lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, std::uint8_t** data, std::uint32_t flags) override;
    Result Unlock() override;
    Result GetDesc(IndexBufferDesc* desc) override;
    void PreLoad() override;
    Format GetFormat() const { return format_; }

private:
    Format format_;
};

class NullTexture final : public Texture, public ResourceCore
{
public:
    struct Level
    {
        std::uint32_t width = 0, height = 0, pitch = 0;
        // pitch x height, zero when made: a texture made at start-up costs no pass over its pages
        // until they are written.
        std::vector<std::uint8_t, qw::ZeroPageAllocator<std::uint8_t>> bytes;
        bool locked = false;
        bool readOnly = false; // the current lock writes nothing, so its unlock uploads nothing
    };

    NullTexture(DeviceCore& device, Pool pool, std::string name, std::uint32_t width, std::uint32_t height,
                std::uint32_t levels, std::uint32_t usage, Format format);
    std::uint32_t AddRef() override { return AddRefCore(); }
    std::uint32_t Release() override;
    std::uint32_t GetLevelCount() override { return static_cast<std::uint32_t>(levels_.size()); }
    Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) override;
    Result LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags) override;
    Result UnlockRect(std::uint32_t level) override;
    void PreLoad() override;

    const std::vector<Level>& Levels() const { return levels_; }
    Format GetFormat() const { return format_; }
    std::uint32_t Usage() const { return usage_; }

    // A real pitch: the row rounded up to 16 bytes, plus 16, so code that assumes width x bytes
    // per pixel breaks visibly.
    static std::uint32_t PitchFor(std::uint32_t width, Format format);

private:
    std::vector<Level> levels_;
    std::uint32_t usage_;
    Format format_;
};

// What a draw reads, for a backend that renders it.
struct DrawInfo
{
    PrimitiveType type;
    bool indexed;
    std::uint32_t startVertex;                                        // non-indexed
    std::uint32_t minIndex, numVertices, startIndex, baseVertexIndex; // indexed
    std::uint32_t primitiveCount;
    std::uint32_t vertexCount; // vertices (or indices) the draw reads
    NullVertexBuffer* stream;
    std::uint32_t stride;
    NullIndexBuffer* indices;
    std::uint32_t fvf;
};

class DeviceCore : public Device, public TestControl
{
public:
    // Takes a reference on factory (the device keeps its factory alive). params must have been
    // checked by the factory; the back-buffer size is resolved here.
    DeviceCore(RefCounted* factory, std::uint32_t adapter, const Caps& caps, std::uint32_t behaviourFlags,
               WindowHost* window, const PresentParams& params);
    ~DeviceCore() override;

    // The back-buffer size params ask for (the window's client area for a windowed 0 x 0); false
    // when none can be found.
    static bool ResolveBackBuffer(PresentParams& params, WindowHost* window);

    // ---- Device ----
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override;
    Result TestCooperativeLevel() override;
    Result Reset(PresentParams& params) override;
    Result Clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                 std::uint32_t stencil) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Present() override;
    Result GetDeviceCaps(Caps* caps) override;
    Result GetViewport(Viewport* viewport) override;
    Result SetViewport(const Viewport& viewport) override;
    Result SetRenderState(std::uint32_t state, std::uint32_t value) override;
    Result GetRenderState(std::uint32_t state, std::uint32_t* value) override;
    Result SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override;
    Result GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* value) override;
    Result SetTexture(std::uint32_t stage, Texture* texture) override;
    Result GetTexture(std::uint32_t stage, Texture** texture) override;
    Result SetTransform(std::uint32_t state, const Matrix& m) override;
    Result GetTransform(std::uint32_t state, Matrix* m) override;
    Result SetLight(std::uint32_t index, const Light& light) override;
    Result GetLight(std::uint32_t index, Light* light) override;
    Result LightEnable(std::uint32_t index, bool enable) override;
    Result GetLightEnable(std::uint32_t index, bool* enable) override;
    Result SetMaterial(const Material& material) override;
    Result GetMaterial(Material* material) override;
    Result SetVertexShader(std::uint32_t fvf) override;
    Result GetVertexShader(std::uint32_t* fvf) override;
    Result CreateVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                              VertexBuffer** out) override;
    Result CreateIndexBuffer(std::uint32_t bytes, std::uint32_t usage, Format format, Pool pool,
                             IndexBuffer** out) override;
    Result CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                         Format format, Pool pool, Texture** out) override;
    Result SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t stride) override;
    Result GetStreamSource(std::uint32_t stream, VertexBuffer** buffer, std::uint32_t* stride) override;
    Result SetIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex) override;
    Result GetIndices(IndexBuffer** buffer, std::uint32_t* baseVertexIndex) override;
    Result DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    Result DrawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t numVertices,
                                std::uint32_t startIndex, std::uint32_t primitiveCount) override;
    Result ReadBackBuffer(const Rect& rect, std::vector<std::uint8_t>& bgrTopDown) override;
    void Finish() override;
    TestControl* GetTestControl() override { return this; }

    // ---- TestControl ----
    void SimulateLoss() override;
    void AllowReset() override;
    void RefuseRenderState(std::uint32_t state, bool refuse) override;
    void FailNextReset() override { failNextReset_ = true; }
    void FailCreate(ResourceKind kind, bool fail) override;
    void SetDiscardFill(bool on) override { discardFill_ = on; }
    void SetRecordableColors(bool on) override { recordableColors_ = on; }
    std::uint32_t LiveResources(Pool pool) const override;
    std::uint64_t DrawCalls() const override { return drawCalls_; }
    std::uint64_t Primitives() const override { return primitives_; }
    CallLog& Log() override { return log_; }
    void SetReleaseHook(void (*hook)(void* context), void* context) override
    {
        releaseHook_ = hook;
        releaseHookContext_ = context;
    }

    // ---- The current state, for a backend that draws it ----
    struct LightSlot
    {
        Light light;
        bool enabled = false;
    };
    std::uint32_t RenderStateValue(std::uint32_t state) const { return state < rs::Count ? renderStates_[state] : 0; }
    std::uint32_t StageStateValue(std::uint32_t stage, std::uint32_t type) const
    {
        return stage < MaxTextureStages && type < tss::Count ? stageStates_[stage][type] : 0;
    }
    // Numbers at or above ts::Count give the identity.
    Matrix TransformValue(std::uint32_t state) const
    {
        return state < ts::Count ? transforms_[state] : math::Identity();
    }
    const std::map<std::uint32_t, LightSlot>& Lights() const { return lights_; }
    const Material& CurrentMaterial() const { return material_; }
    NullTexture* BoundTexture(std::uint32_t stage) const
    {
        return stage < MaxTextureStages ? textures_[stage] : nullptr;
    }
    std::uint32_t VertexFormat() const { return fvf_; }
    const Viewport& CurrentViewport() const { return viewport_; }
    // The null backend's colour buffer: 0xAARRGGBB, BackBufferWidth() per row, rows from the top.
    const std::vector<std::uint32_t>& ColorBuffer() const { return Color(); }

    // ---- For resources and backends ----
    std::uint32_t RefCount() const { return refs_; }
    std::uint32_t Adapter() const { return adapter_; }
    std::uint32_t BehaviourFlags() const { return behaviourFlags_; }
    std::uint32_t BackBufferWidth() const { return bbWidth_; }
    std::uint32_t BackBufferHeight() const { return bbHeight_; }
    const PresentParams& GetPresentParams() const { return params_; }
    bool DiscardFill() const { return discardFill_; }
    bool RecordableColors() const { return recordableColors_; }
    // The byte a Discard lock leaves in every position.
    static constexpr std::uint8_t GarbageByte = 0xDD;
    void ResourceCreated(Pool pool);
    void ResourceDestroyed(ResourceCore& resource);
    void Record(Op op, std::string text, Result result) { log_.Add(op, std::move(text), result); }
    bool Logging() const { return log_.Enabled(); }

protected:
    // Backend hooks; the null backend's own behaviour is the default.
    virtual void OnClear(const Rect& area, std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil);
    virtual void OnDraw(const DrawInfo& draw) {}
    virtual Result OnPresent() { return Ok; }
    virtual void OnBackBufferResized() {}
    virtual Result OnReadBack(const Rect& rect, std::vector<std::uint8_t>& bgrTopDown);
    virtual void OnFinish() {} // the null device draws as it is told: nothing is pending

public:
    // The bytes from begin to end were written; discarded: a lock since the last call discarded the
    // buffer's contents, so only what was written since holds.
    virtual void OnBufferUnlocked(BufferCore& buffer, std::uint32_t begin, std::uint32_t end, bool discarded) {}
    virtual void OnTextureUnlocked(NullTexture& texture, std::uint32_t level) {}
    // A resource's PreLoad: the backend makes its own copy now (nothing on the null device).
    virtual void OnPreLoad(ResourceCore& resource) {}
    virtual void OnResourceDestroyed(ResourceCore& resource) {}

private:
    enum class Loss
    {
        None,
        Lost,
        NotReset,
    };

    void RestoreStartState();
    void Unbind();
    bool Drawable() const { return loss_ == Loss::None; }
    Result ValidateStream(std::uint32_t vertexCount, std::uint64_t firstVertex) const;
    void UseVertexFormat(std::uint32_t fvf);
    std::string NewName(const char* prefix) { return prefix + std::to_string(++nextId_); }
    template <class T> T* Own(RefCounted* object) const; // this device's resource behind an interface pointer, or null

    std::uint32_t refs_ = 1;
    RefCounted* factory_;
    std::uint32_t adapter_;
    Caps caps_;
    std::uint32_t behaviourFlags_;
    WindowHost* window_;
    PresentParams params_;

    // The colour buffer, made black at its first use: a backend that draws elsewhere (the GL
    // device's framebuffer) never touches the pages of one it does not need.
    std::vector<std::uint32_t>& Color() const;

    std::uint32_t bbWidth_ = 0, bbHeight_ = 0;
    mutable std::vector<std::uint32_t> color_; // 0xAARRGGBB, rows from the top; empty until used

    std::uint32_t renderStates_[rs::Count];
    std::uint32_t stageStates_[MaxTextureStages][tss::Count];
    std::vector<Matrix> transforms_;
    std::map<std::uint32_t, LightSlot> lights_;
    Material material_;
    std::uint32_t fvf_ = 0;
    std::uint32_t vertexStride_ = 0; // fvf_'s vertex size, 0 when no draw can use it
    Viewport viewport_;
    NullTexture* textures_[MaxTextureStages] = {};
    NullVertexBuffer* stream_ = nullptr;
    std::uint32_t streamStride_ = 0;
    NullIndexBuffer* indices_ = nullptr;
    std::uint32_t baseVertexIndex_ = 0;
    bool inScene_ = false;

    Loss loss_ = Loss::None;
    bool failNextReset_ = false;
    std::bitset<rs::Count> refused_;
    bool failCreate_[3] = {};
    bool discardFill_ = true;
    bool recordableColors_ = false;
    std::uint32_t live_[PoolCount] = {};
    std::uint64_t drawCalls_ = 0, primitives_ = 0;
    std::uint32_t nextId_ = 0;
    CallLog log_;
    void (*releaseHook_)(void*) = nullptr;
    void* releaseHookContext_ = nullptr;
};

} // namespace gfx::null
