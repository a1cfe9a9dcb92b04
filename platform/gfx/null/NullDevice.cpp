/*
 * Implements a device that keeps every resource in host memory and checks each call the way a real
 * device would. Vertex buffers, index buffers and textures each hold a reference to their
 * DeviceCore and are counted per pool, so the device outlives them and Reset can refuse while
 * Default-pool resources remain. DeviceCore keeps render and stage states, transforms, lights, the
 * material, bindings and a lazily sized colour buffer. It validates arguments, records each call
 * with its result when logging, and hands the actual work to On… hooks such as OnClear, OnDraw and
 * OnReadBack. Device loss follows SimulateLoss, then AllowReset, then a successful Reset;
 * RefuseRenderState, FailCreate and a one-shot Reset failure inject errors.
 */
#include "platform/gfx/null/NullDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace gfx::null {

namespace {

// Buffers and textures above this are refused: no real use needs them and a wrong size computed
// by a caller should fail loudly rather than allocate.
constexpr std::uint64_t MaxResourceBytes = 256ull << 20;
// Upper bound for the light indices accepted by SetLight and LightEnable.
constexpr std::uint32_t MaxLightIndex = 65535;
// Caps a texture side regardless of what caps_ claims.
constexpr std::uint32_t MaxTextureSide = 16384;

std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf returns the length the text would have had, so output longer than 255 characters is
// cut to the 255 that fit (n = 300 keeps 255); a negative result, an encoding error, gives an
// empty string.
std::string Fmt(const char* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) {
        return {};
    }
    return std::string(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

const char* PoolName(Pool p)
{
    switch (p) {
    case Pool::Default:
        return "Default";
    case Pool::Managed:
        return "Managed";
    case Pool::SystemMem:
        return "SystemMem";
    }
    return "?";
}

// Checked before any pool indexes live_ or reaches PoolName in a log line.
bool ValidPool(Pool p)
{
    return static_cast<std::uint32_t>(p) < PoolCount;
}

const char* PrimitiveName(PrimitiveType t)
{
    switch (t) {
    case PrimitiveType::PointList:
        return "PointList";
    case PrimitiveType::LineList:
        return "LineList";
    case PrimitiveType::LineStrip:
        return "LineStrip";
    case PrimitiveType::TriangleList:
        return "TriangleList";
    case PrimitiveType::TriangleStrip:
        return "TriangleStrip";
    case PrimitiveType::TriangleFan:
        return "TriangleFan";
    }
    return "?";
}

// Accepts the values 1 through 6; draws and log lines check this before PrimitiveName or drawing.
bool ValidPrimitive(PrimitiveType t)
{
    const auto v = static_cast<std::uint32_t>(t);
    return v >= 1 && v <= 6;
}

// The returned pointer is the resource's own name string, so it is only valid while the resource
// lives; null gives "-".
const char* NameOf(const ResourceCore* r)
{
    return r ? r->Name().c_str() : "-";
}

// Row by row, 16 values separated by single spaces in %g form; an identity matrix prints as one
// word to keep logs short.
std::string MatrixText(const Matrix& m)
{
    if (math::IsIdentity(m)) {
        return "identity";
    }
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += Fmt(i ? " %g" : "%g", static_cast<double>(m.m[i / 4][i % 4]));
    }
    return s;
}

// Accepts only the values 20 through 26; CreateTexture uses it for every request without
// depth-stencil usage.
bool IsColorFormat(Format f)
{
    const auto v = static_cast<std::uint32_t>(f);
    return v >= 20 && v <= 26;
}

} // namespace

// ---------------------------------------------------------------- resources

ResourceCore::ResourceCore(DeviceCore& device, ResourceKind kind, Pool pool, std::string name)
    : device_(device), kind_(kind), pool_(pool), name_(std::move(name))
{
    // Each resource adds a reference to its device, so the device is deleted no earlier than its
    // last resource; it is also counted in its pool, which Reset reads.
    device_.AddRef();
    device_.ResourceCreated(pool_);
}

ResourceCore::~ResourceCore()
{
    // This may be the device's last reference, in which case the device is deleted here.
    device_.Release();
}

// The device learns of the destruction (its hook, then the pool count) while the resource is still
// whole, and only then is it deleted. Callers must not touch the object once the returned count is
// 0.
std::uint32_t ResourceCore::ReleaseCore()
{
    const std::uint32_t left = --refs_;
    if (device_.Logging()) {
        device_.Record(Op::Release, Fmt("Release %s %u", name_.c_str(), left), Ok);
    }
    if (left == 0) {
        device_.ResourceDestroyed(*this);
        delete this;
    }
    return left;
}

// The storage is zero-filled at the requested size and never changes size afterwards.
BufferCore::BufferCore(DeviceCore& device, ResourceKind kind, Pool pool, std::string name, std::uint32_t size,
                       std::uint32_t usage)
    : ResourceCore(device, kind, pool, std::move(name)), bytes_(size, 0), usage_(usage)
{
}

// The slot table is allocated once, on first use, and then kept.
void BufferCore::MakeCheckedRanges()
{
    if (checked_.empty())
        checked_.resize(CheckedSlots);
}

// A size of 0 locks from offset to the end: with 100 bytes and offset 40 the lock covers 60 bytes.
// The bounds use 64-bit sums so offset + length cannot wrap. A lock that starts exactly at the end
// with size 0 is refused unless the buffer is empty.
Result BufferCore::LockCore(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags)
{
    const std::uint64_t total = bytes_.size();
    const std::uint64_t length = size == 0 ? (offset <= total ? total - offset : 0) : size;
    Result r = Ok;
    if (!data || offset > total || offset + length > total || (size == 0 && offset == total && total != 0)) {
        r = InvalidCall;
    }
    auto& dev = OwnerDevice();
    if (dev.Logging()) {
        // Logged before the early return, so refused locks appear in the record as well.
        dev.Record(Op::Lock, Fmt("Lock %s %u %u 0x%x", Name().c_str(), offset, size, flags), r);
    }
    if (r != Ok) {
        if (data) {
            *data = nullptr;
        }
        return r;
    }
    // A discard with the garbage fill changes every byte; without it only what the lock writes
    // changes, and the rest holds what it held (which a discard leaves undefined anyway).
    const bool fill = (flags & lock::Discard) && dev.DiscardFill();
    if (fill) {
        std::memset(bytes_.data(), DeviceCore::GarbageByte, bytes_.size());
    }
    // With the fill, the whole buffer counts as written; without it, only the locked span.
    const auto begin = fill ? 0u : offset;
    const auto end = fill ? static_cast<std::uint32_t>(total) : offset + static_cast<std::uint32_t>(length);
    // Only a discard that may write marks the buffer, and the mark is reported at the outermost
    // unlock.
    if ((flags & lock::Discard) && !(flags & lock::ReadOnly)) {
        discarded_ = true;
    }
    if (!(flags & lock::ReadOnly)) {
        // The first write lock, or one made while the range is still empty, sets the range; nested
        // write locks widen it to the union. Locking 10..20 and then 40..50 inside it reports
        // 10..50.
        if (lockDepth_ == 0 || dirtyBegin_ == dirtyEnd_) {
            dirtyBegin_ = begin;
            dirtyEnd_ = end;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, begin);
            dirtyEnd_ = std::max(dirtyEnd_, end);
        }
    } else if (lockDepth_ == 0) {
        dirtyBegin_ = dirtyEnd_ = 0;
    }
    ++lockDepth_;
    *data = bytes_.data() + offset;
    return Ok;
}

// An Unlock without a matching Lock returns Ok and changes nothing. Only the outermost unlock with
// a non-empty range reports to the device, and it then clears the range and the discard mark.
Result BufferCore::UnlockCore()
{
    auto& dev = OwnerDevice();
    if (dev.Logging()) {
        dev.Record(Op::Unlock, Fmt("Unlock %s", Name().c_str()), Ok);
    }
    if (lockDepth_ == 0) {
        return Ok; // a second Unlock does nothing
    }
    if (--lockDepth_ == 0 && dirtyBegin_ != dirtyEnd_) {
        // Bumping the counter makes every cached index range computed before this write miss in
        // IndexRange.
        ++writes_;
        dev.OnBufferUnlocked(*this, dirtyBegin_, dirtyEnd_, discarded_);
        dirtyBegin_ = dirtyEnd_ = 0;
        discarded_ = false;
    }
    return Ok;
}

// Reads count 16-bit little-endian indices starting at index position first (byte 2 × first) and
// returns their smallest and largest. When unlocked, a slot picked from first and count caches the
// answer until the next reported write; a different first/count that lands on the same slot simply
// replaces it. With count 0 the result is lo 0xFFFF, hi 0.
void BufferCore::IndexRange(std::uint32_t first, std::uint32_t count, std::uint32_t& lo, std::uint32_t& hi)
{
    CheckedRange* slot = nullptr;
    // While locked the bytes may be changing under the lock: read them afresh.
    if (lockDepth_ == 0) {
        MakeCheckedRanges();
        // Multiplying by the two constants and combining with XOR spreads nearby (first, count)
        // pairs over the table before the modulo.
        slot = &checked_[((first * 0x9E3779B1u) ^ (count * 0x85EBCA77u)) % CheckedSlots];
        if (slot->writes == writes_ && slot->first == first && slot->count == count) {
            lo = slot->lo;
            hi = slot->hi;
            return;
        }
    }
    // The smallest and the largest, in a loop without branches.
    const std::uint8_t* bytes = bytes_.data() + static_cast<std::size_t>(first) * 2;
    lo = 0xFFFF;
    hi = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Low byte first: the bytes 0x34, 0x12 give index 0x1234.
        const std::uint32_t index = bytes[2 * i] | (static_cast<std::uint32_t>(bytes[2 * i + 1]) << 8);
        lo = std::min(lo, index);
        hi = std::max(hi, index);
    }
    // Results read while locked are not cached, since the bytes can still change before the
    // unlock.
    if (slot)
        *slot = {first, count, lo, hi, writes_};
}

NullVertexBuffer::NullVertexBuffer(DeviceCore& device, Pool pool, std::string name, std::uint32_t size,
                                   std::uint32_t usage, std::uint32_t fvf)
    : BufferCore(device, ResourceKind::VertexBuffer, pool, std::move(name), size, usage), fvf_(fvf)
{
}

// Every resource's Release goes through ReleaseCore, which counts, logs and deletes.
std::uint32_t NullVertexBuffer::Release()
{
    return ReleaseCore();
}

Result NullVertexBuffer::Lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, std::uint8_t** data,
                              std::uint32_t flags)
{
    return LockCore(offsetBytes, sizeBytes, data, flags);
}

Result NullVertexBuffer::Unlock()
{
    return UnlockCore();
}

// PreLoad only tells the owning device; the resource itself does nothing.
void NullVertexBuffer::PreLoad()
{
    OwnerDevice().OnPreLoad(*this);
}

Result NullVertexBuffer::GetDesc(VertexBufferDesc* desc)
{
    if (!desc) {
        return InvalidCall;
    }
    // Vertex buffers always report the VertexData format; the FVF given at creation is reported
    // alongside it.
    desc->format = Format::VertexData;
    desc->type = ResourceType::VertexBuffer;
    desc->usage = Usage();
    desc->pool = GetPool();
    desc->size = Size();
    desc->fvf = fvf_;
    return Ok;
}

NullIndexBuffer::NullIndexBuffer(DeviceCore& device, Pool pool, std::string name, std::uint32_t size,
                                 std::uint32_t usage, Format format)
    : BufferCore(device, ResourceKind::IndexBuffer, pool, std::move(name), size, usage), format_(format)
{
    // Made with the buffer: a buffer first drawn in play checks its indices without allocating.
    MakeCheckedRanges();
}

// As with vertex buffers, releasing goes through ReleaseCore.
std::uint32_t NullIndexBuffer::Release()
{
    return ReleaseCore();
}

Result NullIndexBuffer::Lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, std::uint8_t** data,
                             std::uint32_t flags)
{
    return LockCore(offsetBytes, sizeBytes, data, flags);
}

Result NullIndexBuffer::Unlock()
{
    return UnlockCore();
}

void NullIndexBuffer::PreLoad()
{
    OwnerDevice().OnPreLoad(*this);
}

// Reports the format given at creation, which CreateIndexBuffer limits to Index16.
Result NullIndexBuffer::GetDesc(IndexBufferDesc* desc)
{
    if (!desc) {
        return InvalidCall;
    }
    desc->format = format_;
    desc->type = ResourceType::IndexBuffer;
    desc->usage = Usage();
    desc->pool = GetPool();
    desc->size = Size();
    return Ok;
}

// Rounds the row up to a multiple of 16 bytes and adds 16 more. With a 4-byte format, width 10
// gives 40, then 48, then 64; width 4 gives 16, then 32.
std::uint32_t NullTexture::PitchFor(std::uint32_t width, Format format)
{
    const std::uint32_t row = width * FormatBytes(format);
    return ((row + 15u) & ~15u) + 16u;
}

// Each level halves both sides, stopping at 1, and stores pitch × height bytes. An 8 × 2 texture
// with 3 levels has levels 8 × 2, 4 × 1 and 2 × 1.
NullTexture::NullTexture(DeviceCore& device, Pool pool, std::string name, std::uint32_t width, std::uint32_t height,
                         std::uint32_t levels, std::uint32_t usage, Format format)
    : ResourceCore(device, ResourceKind::Texture, pool, std::move(name)), usage_(usage), format_(format)
{
    levels_.resize(levels);
    for (Level& l : levels_) {
        l.width = width;
        l.height = height;
        l.pitch = PitchFor(width, format);
        l.bytes.resize(static_cast<std::size_t>(l.pitch) * height);
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

std::uint32_t NullTexture::Release()
{
    return ReleaseCore();
}

// The reported size is width × height × bytes per pixel, so it excludes the row padding that the
// level's storage holds.
Result NullTexture::GetLevelDesc(std::uint32_t level, SurfaceDesc* desc)
{
    const Result r = (level < levels_.size() && desc) ? Ok : InvalidCall;
    auto& dev = OwnerDevice();
    if (dev.Logging()) {
        dev.Record(Op::GetLevelDesc, Fmt("GetLevelDesc %s %u", Name().c_str(), level), r);
    }
    if (r != Ok) {
        return r;
    }
    const Level& l = levels_[level];
    desc->format = format_;
    desc->type = ResourceType::Surface;
    desc->usage = usage_;
    desc->pool = GetPool();
    desc->size = l.width * l.height * FormatBytes(format_);
    desc->width = l.width;
    desc->height = l.height;
    return Ok;
}

// A level that is already locked cannot be locked again. A rectangle must lie inside the level,
// with right and bottom exclusive. With a pitch of 64 and a 4-byte format, a rectangle at left 2,
// top 3 starts 3 × 64 + 2 × 4 = 200 bytes in.
Result NullTexture::LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags)
{
    Result r = Ok;
    if (!locked || level >= levels_.size() || levels_[level].locked) {
        r = InvalidCall;
    } else if (rect) {
        const Level& l = levels_[level];
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<std::uint32_t>(rect->right) > l.width || static_cast<std::uint32_t>(rect->bottom) > l.height) {
            r = InvalidCall;
        }
    }
    auto& dev = OwnerDevice();
    if (dev.Logging()) {
        const std::string area =
            rect ? Fmt("%d,%d,%d,%d", rect->left, rect->top, rect->right, rect->bottom) : std::string("whole");
        dev.Record(Op::LockRect, Fmt("LockRect %s %u %s 0x%x", Name().c_str(), level, area.c_str(), flags), r);
    }
    if (r != Ok) {
        if (locked) {
            *locked = {};
        }
        return r;
    }
    Level& l = levels_[level];
    l.locked = true;
    // Remembered so that UnlockRect can skip telling the device about a read-only lock.
    l.readOnly = (flags & lock::ReadOnly) != 0;
    std::size_t offset = 0;
    if (rect) {
        offset =
            static_cast<std::size_t>(rect->top) * l.pitch + static_cast<std::size_t>(rect->left) * FormatBytes(format_);
    }
    locked->pitch = static_cast<std::int32_t>(l.pitch);
    locked->bits = l.bytes.data() + offset;
    return Ok;
}

void NullTexture::PreLoad()
{
    OwnerDevice().OnPreLoad(*this);
}

// Only a bad level fails; unlocking a level that is not locked returns Ok and tells the device
// nothing.
Result NullTexture::UnlockRect(std::uint32_t level)
{
    auto& dev = OwnerDevice();
    const Result r = level < levels_.size() ? Ok : InvalidCall;
    if (dev.Logging()) {
        dev.Record(Op::UnlockRect, Fmt("UnlockRect %s %u", Name().c_str(), level), r);
    }
    if (r == Ok && levels_[level].locked) {
        levels_[level].locked = false;
        if (!levels_[level].readOnly) {
            dev.OnTextureUnlocked(*this, level);
        }
    }
    return r;
}

// ---------------------------------------------------------------- device

DeviceCore::DeviceCore(RefCounted* factory, std::uint32_t adapter, const Caps& caps, std::uint32_t behaviourFlags,
                       WindowHost* window, const PresentParams& params)
    : factory_(factory), adapter_(adapter), caps_(caps), behaviourFlags_(behaviourFlags), window_(window),
      params_(params), transforms_(ts::Count)
{
    // The device holds a reference to its factory for its whole life and gives it up in the
    // destructor.
    if (factory_) {
        factory_->AddRef();
    }
    // Parameters without a window default to the window the device was created with; Reset does
    // the same.
    if (!params_.window) {
        params_.window = window_;
    }
    RestoreStartState();
}

// The release hook runs before the factory reference is given up.
DeviceCore::~DeviceCore()
{
    if (releaseHook_) {
        releaseHook_(releaseHookContext_);
    }
    if (factory_) {
        factory_->Release();
    }
}

// A zero width or height is taken from the client area of the parameters' window, or else the
// given window, but only when windowed; a fullscreen request with a zero size fails. A client area
// of 0,0,800,600 with height 480 requested yields 800 × 480. The sums are 64-bit so that inverted
// rectangles come out negative rather than huge.
bool DeviceCore::ResolveBackBuffer(PresentParams& params, WindowHost* window)
{
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) {
        WindowHost* host = params.window ? params.window : window;
        if (!params.windowed || !host) {
            return false;
        }
        const Rect client = host->GetClientRect();
        const std::int64_t w = static_cast<std::int64_t>(client.right) - client.left;
        const std::int64_t h = static_cast<std::int64_t>(client.bottom) - client.top;
        if (w <= 0 || h <= 0) {
            return false;
        }
        if (params.backBufferWidth == 0) {
            params.backBufferWidth = static_cast<std::uint32_t>(w);
        }
        if (params.backBufferHeight == 0) {
            params.backBufferHeight = static_cast<std::uint32_t>(h);
        }
    }
    // The colour buffer is kept in memory; a size beyond any display is a caller's error.
    return params.backBufferWidth <= 16384 && params.backBufferHeight <= 16384;
}

// A device reaches zero only after every resource has released it, since each resource holds a
// reference.
std::uint32_t DeviceCore::Release()
{
    const std::uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

void DeviceCore::ResourceCreated(Pool pool)
{
    // The Create methods reach this only after ValidPool has passed, so the index is in range.
    ++live_[static_cast<std::uint32_t>(pool)];
}

void DeviceCore::ResourceDestroyed(ResourceCore& resource)
{
    // The hook sees the resource before its pool count drops.
    OnResourceDestroyed(resource);
    --live_[static_cast<std::uint32_t>(resource.GetPool())];
}

std::uint32_t DeviceCore::LiveResources(Pool pool) const
{
    return ValidPool(pool) ? live_[static_cast<std::uint32_t>(pool)] : 0;
}

// Used by the constructor and by each successful Reset. It does not release bindings, which Reset
// drops beforehand through Unbind. Emptying color_ makes the next Color() allocate a fresh black
// buffer at the new back-buffer size, and the vertex format returns to 0, whose stride of 0 makes
// draws fail until a format is set.
void DeviceCore::RestoreStartState()
{
    for (std::uint32_t s = 0; s < rs::Count; ++s) {
        renderStates_[s] = DefaultRenderState(s);
    }
    for (std::uint32_t stage = 0; stage < MaxTextureStages; ++stage) {
        for (std::uint32_t t = 0; t < tss::Count; ++t) {
            stageStates_[stage][t] = DefaultTextureStageState(stage, t);
        }
    }
    std::fill(transforms_.begin(), transforms_.end(), math::Identity());
    lights_.clear();
    material_ = {};
    UseVertexFormat(0);
    inScene_ = false;
    bbWidth_ = params_.backBufferWidth;
    bbHeight_ = params_.backBufferHeight;
    color_.clear();
    viewport_ = {0, 0, bbWidth_, bbHeight_, 0.0f, 1.0f};
    OnBackBufferResized();
}

// The buffer is (re)allocated to opaque black whenever its length differs from width × height;
// only the pixel count is compared, not the shape.
std::vector<std::uint32_t>& DeviceCore::Color() const
{
    const std::size_t pixels = static_cast<std::size_t>(bbWidth_) * bbHeight_;
    if (color_.size() != pixels) {
        color_.assign(pixels, 0xFF000000u);
    }
    return color_;
}

// Each binding is set to null before its reference is released, so nothing reached during that
// release can see the old binding.
void DeviceCore::Unbind()
{
    for (NullTexture*& t : textures_) {
        if (t) {
            std::exchange(t, nullptr)->Release();
        }
    }
    if (stream_) {
        std::exchange(stream_, nullptr)->Release();
    }
    streamStride_ = 0;
    if (indices_) {
        std::exchange(indices_, nullptr)->Release();
    }
    baseVertexIndex_ = 0;
}

// An invalid format leaves a stride of 0, which ValidateStream refuses.
void DeviceCore::UseVertexFormat(std::uint32_t fvf)
{
    fvf_ = fvf;
    const FvfLayoutInfo layout = FvfLayout(fvf);
    vertexStride_ = layout.valid ? layout.stride : 0;
}

// Returns null for null, for any other dynamic type, and for a resource owned by a different
// device. The static_assert requires T to be final, so no subclass can exist to fail the exact
// typeid match.
template <class T> T* DeviceCore::Own(RefCounted* object) const
{
    // Every resource of this kind is exactly a T, so comparing the type is the whole cast, without
    // a walk through the class graph on every bind.
    static_assert(std::is_final_v<T>);
    if (!object || typeid(*object) != typeid(T))
        return nullptr;
    T* r = static_cast<T*>(object);
    return &r->OwnerDevice() == this ? r : nullptr;
}

Result DeviceCore::TestCooperativeLevel()
{
    // Lost maps to DeviceLost, NotReset to DeviceNotReset, and anything else to Ok.
    const Result r = loss_ == Loss::Lost ? DeviceLost : loss_ == Loss::NotReset ? DeviceNotReset : Ok;
    // Asked every frame: its name is too long to make without the heap, so only when recording.
    if (Logging()) {
        Record(Op::TestCooperativeLevel, "TestCooperativeLevel", r);
    }
    return r;
}

// A lost device refuses at once and keeps its state. Otherwise bindings are dropped first, and the
// checks run in order: a live Default-pool resource, then the one-shot injected failure, then an
// unresolvable back buffer. The caller's parameters change only on success.
Result DeviceCore::Reset(PresentParams& params)
{
    Result r = Ok;
    if (loss_ == Loss::Lost) {
        r = DeviceLost;
    } else {
        // The bindings go first: only references the program itself still holds make a
        // Default-pool resource count as a leak.
        Unbind();
        PresentParams resolved = params;
        if (LiveResources(Pool::Default) > 0) {
            r = InvalidCall;
        } else if (failNextReset_) {
            failNextReset_ = false;
            r = Fail;
        } else if (!ResolveBackBuffer(resolved, window_)) {
            r = InvalidCall;
        } else {
            params = resolved;
            params_ = resolved;
            if (!params_.window) {
                params_.window = window_;
            }
        }
        // Any failure leaves the device NotReset, so TestCooperativeLevel reports DeviceNotReset
        // until a Reset succeeds.
        loss_ = r == Ok ? Loss::None : Loss::NotReset;
        if (r == Ok) {
            RestoreStartState();
        }
    }
    if (Logging()) {
        Record(Op::Reset,
               Fmt("Reset %u %u %s %d", params.backBufferWidth, params.backBufferHeight,
                   FormatName(params.backBufferFormat), params.windowed ? 1 : 0),
               r);
    }
    return r;
}

// Together with AllowReset this drives the loss states: a lost device refuses Reset until
// AllowReset moves it on to NotReset.
void DeviceCore::SimulateLoss()
{
    loss_ = Loss::Lost;
}

void DeviceCore::AllowReset()
{
    // Only Lost moves to NotReset; a device that is not lost stays as it is.
    if (loss_ == Loss::Lost) {
        loss_ = Loss::NotReset;
    }
}

void DeviceCore::RefuseRenderState(std::uint32_t state, bool refuse)
{
    // States out of range are ignored; a refused state makes SetRenderState return Fail.
    if (state < rs::Count) {
        refused_.set(state, refuse);
    }
}

void DeviceCore::FailCreate(ResourceKind kind, bool fail)
{
    const auto i = static_cast<std::size_t>(kind);
    // Only the first three kinds have switches; a larger kind is ignored.
    if (i < 3) {
        failCreate_[i] = fail;
    }
}

// Rejects a rectangle count without rectangles, unknown flag bits, and depth or stencil clears
// without an automatic depth-stencil buffer. When Drawable() is false a valid call returns Ok and
// clears nothing. Each rectangle is clipped to the viewport and empty results are skipped: with a
// 640 × 480 viewport, -10,-10,100,50 clears 0,0,100,50.
Result DeviceCore::Clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                         std::uint32_t stencil)
{
    Result r = Ok;
    if ((rectCount > 0 && !rects) || (flags & ~(clear::Target | clear::ZBuffer | clear::Stencil)) != 0 ||
        ((flags & (clear::ZBuffer | clear::Stencil)) && !params_.autoDepthStencil)) {
        r = InvalidCall;
    }
    if (Logging()) {
        Record(Op::Clear, Fmt("Clear %u 0x%x 0x%08x %g %u", rectCount, flags, argb, static_cast<double>(z), stencil),
               r);
    }
    if (r != Ok || !Drawable()) {
        return r;
    }
    const Rect vp{static_cast<std::int32_t>(viewport_.x), static_cast<std::int32_t>(viewport_.y),
                  static_cast<std::int32_t>(viewport_.x + viewport_.width),
                  static_cast<std::int32_t>(viewport_.y + viewport_.height)};
    const auto clearOne = [&](const Rect& rc) {
        const Rect area{std::max(rc.left, vp.left), std::max(rc.top, vp.top), std::min(rc.right, vp.right),
                        std::min(rc.bottom, vp.bottom)};
        if (area.left < area.right && area.top < area.bottom) {
            OnClear(area, flags, argb, z, stencil);
        }
    };
    if (rectCount == 0) {
        clearOne(vp);
    } else {
        for (std::uint32_t i = 0; i < rectCount; ++i) {
            clearOne(rects[i]);
        }
    }
    return Ok;
}

// This version fills only the colour buffer; depth and stencil values are ignored.
void DeviceCore::OnClear(const Rect& area, std::uint32_t flags, std::uint32_t argb, float, std::uint32_t)
{
    if (!(flags & clear::Target)) {
        return;
    }
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = Color().data() + static_cast<std::size_t>(y) * bbWidth_;
        std::fill(row + area.left, row + area.right, argb);
    }
}

Result DeviceCore::BeginScene()
{
    // A nested BeginScene fails but leaves the scene open; an EndScene with no open scene fails
    // and leaves it closed.
    const Result r = inScene_ ? InvalidCall : Ok;
    inScene_ = true;
    Record(Op::BeginScene, "BeginScene", r);
    return r;
}

Result DeviceCore::EndScene()
{
    const Result r = inScene_ ? Ok : InvalidCall;
    inScene_ = false;
    Record(Op::EndScene, "EndScene", r);
    return r;
}

Result DeviceCore::Present()
{
    // When Drawable() is false, OnPresent is not called and the result is DeviceLost.
    const Result r = Drawable() ? OnPresent() : DeviceLost;
    Record(Op::Present, "Present", r);
    return r;
}

Result DeviceCore::GetDeviceCaps(Caps* caps)
{
    const Result r = caps ? Ok : InvalidCall;
    Record(Op::GetDeviceCaps, "GetDeviceCaps", r);
    if (caps) {
        *caps = caps_;
    }
    return r;
}

Result DeviceCore::GetViewport(Viewport* viewport)
{
    const Result r = viewport ? Ok : InvalidCall;
    Record(Op::GetViewport, "GetViewport", r);
    if (viewport) {
        *viewport = viewport_;
    }
    return r;
}

Result DeviceCore::SetViewport(const Viewport& v)
{
    // x + width and y + height are summed in 64 bits so they cannot wrap. With a 640-wide back
    // buffer, x 600 with width 100 reaches 700 and is refused; depth must satisfy 0 ≤ minZ ≤ maxZ
    // ≤ 1.
    const bool inside = static_cast<std::uint64_t>(v.x) + v.width <= bbWidth_ &&
                        static_cast<std::uint64_t>(v.y) + v.height <= bbHeight_ && v.minZ >= 0.0f && v.maxZ <= 1.0f &&
                        v.minZ <= v.maxZ;
    const Result r = inside ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetViewport,
               Fmt("SetViewport %u %u %u %u %g %g", v.x, v.y, v.width, v.height, static_cast<double>(v.minZ),
                   static_cast<double>(v.maxZ)),
               r);
    }
    if (r == Ok) {
        viewport_ = v;
    }
    return r;
}

Result DeviceCore::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    Result r = Ok;
    if (state >= rs::Count) {
        r = InvalidCall;
    } else if (refused_.test(state)) {
        // A state refused through RefuseRenderState fails and keeps its old value.
        r = Fail;
    }
    if (Logging()) {
        Record(Op::SetRenderState, Fmt("SetRenderState %u %u", state, value), r);
    }
    if (r == Ok) {
        renderStates_[state] = value;
    }
    return r;
}

Result DeviceCore::GetRenderState(std::uint32_t state, std::uint32_t* value)
{
    const Result r = (state < rs::Count && value) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::GetRenderState, Fmt("GetRenderState %u", state), r);
    }
    if (r == Ok) {
        *value = renderStates_[state];
    }
    return r;
}

Result DeviceCore::SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value)
{
    const Result r = (stage < MaxTextureStages && type < tss::Count) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetTextureStageState, Fmt("SetTextureStageState %u %u %u", stage, type, value), r);
    }
    if (r == Ok) {
        stageStates_[stage][type] = value;
    }
    return r;
}

Result DeviceCore::GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* value)
{
    const Result r = (stage < MaxTextureStages && type < tss::Count && value) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::GetTextureStageState, Fmt("GetTextureStageState %u %u", stage, type), r);
    }
    if (r == Ok) {
        *value = stageStates_[stage][type];
    }
    return r;
}

Result DeviceCore::SetTexture(std::uint32_t stage, Texture* texture)
{
    // Null unbinds the stage; a texture that is not a NullTexture of this device is refused and
    // logged as "?".
    NullTexture* t = Own<NullTexture>(texture);
    const Result r = (stage < MaxTextureStages && (!texture || t)) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetTexture, Fmt("SetTexture %u %s", stage, texture && !t ? "?" : NameOf(t)), r);
    }
    // Rebinding the same texture changes nothing. Otherwise the new texture gains its reference
    // before the old one loses its own.
    if (r == Ok && textures_[stage] != t) {
        if (t) {
            t->AddRef();
        }
        if (NullTexture* old = std::exchange(textures_[stage], t)) {
            old->Release();
        }
    }
    return r;
}

Result DeviceCore::GetTexture(std::uint32_t stage, Texture** texture)
{
    const Result r = (stage < MaxTextureStages && texture) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::GetTexture, Fmt("GetTexture %u", stage), r);
    }
    // The caller receives its own reference and must release it; GetStreamSource and GetIndices
    // work the same way.
    if (r == Ok) {
        *texture = textures_[stage];
        if (*texture) {
            (*texture)->AddRef();
        }
    }
    return r;
}

Result DeviceCore::SetTransform(std::uint32_t state, const Matrix& m)
{
    const Result r = state < ts::Count ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetTransform, Fmt("SetTransform %u ", state) + MatrixText(m), r);
    }
    if (r == Ok) {
        transforms_[state] = m;
    }
    return r;
}

Result DeviceCore::GetTransform(std::uint32_t state, Matrix* m)
{
    const Result r = (state < ts::Count && m) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::GetTransform, Fmt("GetTransform %u", state), r);
    }
    if (r == Ok) {
        *m = transforms_[state];
    }
    return r;
}

Result DeviceCore::SetLight(std::uint32_t index, const Light& light)
{
    const auto type = static_cast<std::uint32_t>(light.type);
    // Light types 1 through 3 are accepted. The entry is created if absent, and an existing entry
    // keeps its enable flag.
    const Result r = (index <= MaxLightIndex && type >= 1 && type <= 3) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetLight, Fmt("SetLight %u %u", index, type), r);
    }
    if (r == Ok) {
        lights_[index].light = light;
    }
    return r;
}

Result DeviceCore::GetLight(std::uint32_t index, Light* light)
{
    const auto it = lights_.find(index);
    // An index never set or enabled has no entry and gives InvalidCall.
    const Result r = (light && it != lights_.end()) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::GetLight, Fmt("GetLight %u", index), r);
    }
    if (r == Ok) {
        *light = it->second.light;
    }
    return r;
}

Result DeviceCore::LightEnable(std::uint32_t index, bool enable)
{
    const Result r = index <= MaxLightIndex ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::LightEnable, Fmt("LightEnable %u %d", index, enable ? 1 : 0), r);
    }
    if (r == Ok) {
        // Enabling a light never set gives the default white directional light along +z.
        auto [it, added] = lights_.try_emplace(index);
        if (added) {
            it->second.light.diffuse = {1, 1, 1, 0};
            it->second.light.direction = {0, 0, 1};
        }
        it->second.enabled = enable;
    }
    return r;
}

Result DeviceCore::GetLightEnable(std::uint32_t index, bool* enable)
{
    const auto it = lights_.find(index);
    const Result r = (enable && it != lights_.end()) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::GetLightEnable, Fmt("GetLightEnable %u", index), r);
    }
    if (r == Ok) {
        *enable = it->second.enabled;
    }
    return r;
}

Result DeviceCore::SetMaterial(const Material& material)
{
    // Any material is accepted without checks.
    Record(Op::SetMaterial, "SetMaterial", Ok);
    material_ = material;
    return Ok;
}

Result DeviceCore::GetMaterial(Material* material)
{
    const Result r = material ? Ok : InvalidCall;
    Record(Op::GetMaterial, "GetMaterial", r);
    if (material) {
        *material = material_;
    }
    return r;
}

Result DeviceCore::SetVertexShader(std::uint32_t fvf)
{
    // The format in use was checked when it was set, and most draws keep it.
    const bool same = fvf == fvf_;
    // Format 0 is always accepted, and an unchanged format is not re-parsed.
    const Result r = (fvf == 0 || same || FvfLayout(fvf).valid) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetVertexShader, Fmt("SetVertexShader 0x%x", fvf), r);
    }
    if (r == Ok && !same) {
        UseVertexFormat(fvf);
    }
    return r;
}

Result DeviceCore::GetVertexShader(std::uint32_t* fvf)
{
    const Result r = fvf ? Ok : InvalidCall;
    Record(Op::GetVertexShader, "GetVertexShader", r);
    if (fvf) {
        *fvf = fvf_;
    }
    return r;
}

Result DeviceCore::CreateVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                      VertexBuffer** out)
{
    Result r = Ok;
    // Argument errors take precedence over an injected failure, which then reports OutOfMemory. An
    // FVF of 0 is allowed. *out is always written: null on any failure.
    if (!out || bytes == 0 || bytes > MaxResourceBytes || !ValidPool(pool) || (fvf != 0 && !FvfLayout(fvf).valid)) {
        r = InvalidCall;
    } else if (failCreate_[static_cast<int>(ResourceKind::VertexBuffer)]) {
        r = OutOfMemory;
    }
    NullVertexBuffer* vb = nullptr;
    if (r == Ok) {
        vb = new NullVertexBuffer(*this, pool, NewName("vb"), bytes, usage, fvf);
    }
    if (out) {
        *out = vb;
    }
    if (Logging()) {
        Record(Op::CreateVertexBuffer,
               Fmt("CreateVertexBuffer %u 0x%x 0x%x %s %s", bytes, usage, fvf, ValidPool(pool) ? PoolName(pool) : "?",
                   NameOf(vb)),
               r);
    }
    return r;
}

Result DeviceCore::CreateIndexBuffer(std::uint32_t bytes, std::uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** out)
{
    Result r = Ok;
    // Only Index16 is accepted, matching the 16-bit reads in IndexRange and the two-byte index
    // size in DrawIndexedPrimitive.
    if (!out || bytes == 0 || bytes > MaxResourceBytes || !ValidPool(pool) || format != Format::Index16) {
        r = InvalidCall;
    } else if (failCreate_[static_cast<int>(ResourceKind::IndexBuffer)]) {
        r = OutOfMemory;
    }
    NullIndexBuffer* ib = nullptr;
    if (r == Ok) {
        ib = new NullIndexBuffer(*this, pool, NewName("ib"), bytes, usage, format);
    }
    if (out) {
        *out = ib;
    }
    if (Logging()) {
        Record(Op::CreateIndexBuffer,
               Fmt("CreateIndexBuffer %u 0x%x %s %s %s", bytes, usage, FormatName(format),
                   ValidPool(pool) ? PoolName(pool) : "?", NameOf(ib)),
               r);
    }
    return r;
}

Result DeviceCore::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                 Format format, Pool pool, Texture** out)
{
    // Counts levels down to 1 × 1 along the longer side: 256 × 64 runs 256, 128, …, 2 and gives 9.
    std::uint32_t fullChain = 1;
    for (std::uint32_t s = std::max(width, height); s > 1; s /= 2) {
        ++fullChain;
    }
    const bool formatOk = (usage & usage::DepthStencil) ? IsDepthFormat(format) : IsColorFormat(format);
    Result r = Ok;
    // The fixed bound keeps the size arithmetic in range whatever the caps claim.
    if (!out || width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        width > MaxTextureSide || height > MaxTextureSide || levels > fullChain || !formatOk || !ValidPool(pool) ||
        static_cast<std::uint64_t>(NullTexture::PitchFor(width, format)) * height * 2 > MaxResourceBytes) {
        r = InvalidCall;
    } else if (failCreate_[static_cast<int>(ResourceKind::Texture)]) {
        r = OutOfMemory;
    }
    NullTexture* t = nullptr;
    if (r == Ok) {
        // A level count of 0 requests the full chain.
        t = new NullTexture(*this, pool, NewName("tex"), width, height, levels == 0 ? fullChain : levels, usage,
                            format);
    }
    if (out) {
        *out = t;
    }
    if (Logging()) {
        Record(Op::CreateTexture,
               Fmt("CreateTexture %u %u %u 0x%x %s %s %s", width, height, levels, usage, FormatName(format),
                   ValidPool(pool) ? PoolName(pool) : "?", NameOf(t)),
               r);
    }
    return r;
}

Result DeviceCore::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t stride)
{
    NullVertexBuffer* vb = Own<NullVertexBuffer>(buffer);
    // Only stream 0 exists. The stride is stored without checks and compared with the vertex
    // format's stride at draw time.
    const Result r = (stream == 0 && (!buffer || vb)) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetStreamSource, Fmt("SetStreamSource %u %s %u", stream, buffer && !vb ? "?" : NameOf(vb), stride),
               r);
    }
    if (r == Ok) {
        if (vb) {
            vb->AddRef();
        }
        if (NullVertexBuffer* old = std::exchange(stream_, vb)) {
            old->Release();
        }
        streamStride_ = stride;
    }
    return r;
}

Result DeviceCore::GetStreamSource(std::uint32_t stream, VertexBuffer** buffer, std::uint32_t* stride)
{
    const Result r = (stream == 0 && buffer && stride) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::GetStreamSource, Fmt("GetStreamSource %u", stream), r);
    }
    if (r == Ok) {
        *buffer = stream_;
        *stride = streamStride_;
        if (stream_) {
            stream_->AddRef();
        }
    }
    return r;
}

Result DeviceCore::SetIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex)
{
    NullIndexBuffer* ib = Own<NullIndexBuffer>(buffer);
    const Result r = (!buffer || ib) ? Ok : InvalidCall;
    if (Logging()) {
        Record(Op::SetIndices, Fmt("SetIndices %s %u", buffer && !ib ? "?" : NameOf(ib), baseVertexIndex), r);
    }
    if (r == Ok) {
        if (ib) {
            ib->AddRef();
        }
        if (NullIndexBuffer* old = std::exchange(indices_, ib)) {
            old->Release();
        }
        // The base vertex index is added to minIndex when DrawIndexedPrimitive checks the stream.
        baseVertexIndex_ = baseVertexIndex;
    }
    return r;
}

Result DeviceCore::GetIndices(IndexBuffer** buffer, std::uint32_t* baseVertexIndex)
{
    const Result r = (buffer && baseVertexIndex) ? Ok : InvalidCall;
    Record(Op::GetIndices, "GetIndices", r);
    if (r == Ok) {
        *buffer = indices_;
        *baseVertexIndex = baseVertexIndex_;
        if (indices_) {
            indices_->AddRef();
        }
    }
    return r;
}

// Requires a bound stream, a valid vertex format, and a stream stride equal to that format's
// stride. The range ends at byte (firstVertex + count) × stride: with stride 32, first 10 and
// count 6 that is 512, which must not exceed the buffer size.
Result DeviceCore::ValidateStream(std::uint32_t vertexCount, std::uint64_t firstVertex) const
{
    if (!stream_) {
        return InvalidCall;
    }
    if (vertexStride_ == 0 || streamStride_ != vertexStride_) {
        return InvalidCall;
    }
    const std::uint64_t end = (firstVertex + vertexCount) * streamStride_;
    return end <= stream_->Size() ? Ok : InvalidCall;
}

Result DeviceCore::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    // The type is always checked. The stream is checked only when the device is drawable and the
    // count is non-zero; such calls then return before stats are counted or OnDraw is called.
    const std::uint32_t count = VertexCountFor(type, primitiveCount);
    Result r = ValidPrimitive(type) ? Ok : InvalidCall;
    if (r == Ok && Drawable() && primitiveCount > 0) {
        r = ValidateStream(count, startVertex);
    }
    if (Logging()) {
        Record(Op::DrawPrimitive,
               Fmt("DrawPrimitive %s %u %u", ValidPrimitive(type) ? PrimitiveName(type) : "?", startVertex,
                   primitiveCount),
               r);
    }
    if (r != Ok || !Drawable() || primitiveCount == 0) {
        return r;
    }
    ++drawCalls_;
    primitives_ += primitiveCount;
    OnDraw({type, false, startVertex, 0, 0, 0, 0, primitiveCount, count, stream_, streamStride_, nullptr, fvf_});
    return Ok;
}

Result DeviceCore::DrawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t numVertices,
                                        std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    const std::uint32_t count = VertexCountFor(type, primitiveCount);
    Result r = ValidPrimitive(type) ? Ok : InvalidCall;
    if (r == Ok && Drawable() && primitiveCount > 0) {
        if (!indices_ || numVertices == 0) {
            r = InvalidCall;
        } else if ((static_cast<std::uint64_t>(startIndex) + count) * 2 > indices_->Size()) {
            r = InvalidCall;
        } else {
            r = ValidateStream(numVertices, static_cast<std::uint64_t>(baseVertexIndex_) + minIndex);
        }
        if (r == Ok) {
            // Every index must name a vertex of the range the caller declared: the smallest and
            // the largest say it for all.
            std::uint32_t lo = 0xFFFF, hi = 0;
            indices_->IndexRange(startIndex, count, lo, hi);
            // Indices are compared with minIndex without the base vertex index: with minIndex 4
            // and numVertices 10, only indices 4 through 13 pass.
            if (count > 0 && (lo < minIndex || hi >= static_cast<std::uint64_t>(minIndex) + numVertices)) {
                r = InvalidCall;
            }
        }
    }
    if (Logging()) {
        Record(Op::DrawIndexedPrimitive,
               Fmt("DrawIndexedPrimitive %s %u %u %u %u", ValidPrimitive(type) ? PrimitiveName(type) : "?", minIndex,
                   numVertices, startIndex, primitiveCount),
               r);
    }
    if (r != Ok || !Drawable() || primitiveCount == 0) {
        return r;
    }
    ++drawCalls_;
    primitives_ += primitiveCount;
    OnDraw({type, true, 0, minIndex, numVertices, startIndex, baseVertexIndex_, primitiveCount, count, stream_,
            streamStride_, indices_, fvf_});
    return Ok;
}

Result DeviceCore::ReadBackBuffer(const Rect& rect, std::vector<std::uint8_t>& bgrTopDown)
{
    Result r = Ok;
    // The rectangle must lie inside the back buffer, with right and bottom exclusive.
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        static_cast<std::uint32_t>(rect.right) > bbWidth_ || static_cast<std::uint32_t>(rect.bottom) > bbHeight_) {
        r = InvalidCall;
    } else {
        r = OnReadBack(rect, bgrTopDown);
    }
    if (Logging()) {
        Record(Op::ReadBackBuffer, Fmt("ReadBackBuffer %d %d %d %d", rect.left, rect.top, rect.right, rect.bottom), r);
    }
    return r;
}

void DeviceCore::Finish()
{
    // The hook runs before the call is recorded.
    OnFinish();
    Record(Op::Finish, "Finish", Ok);
}

// Writes three bytes per pixel, rows top-down, taking the low byte first: 0xFF102030 becomes 0x30,
// 0x20, 0x10, and alpha is dropped.
Result DeviceCore::OnReadBack(const Rect& rect, std::vector<std::uint8_t>& out)
{
    const auto w = static_cast<std::size_t>(rect.right - rect.left);
    const auto h = static_cast<std::size_t>(rect.bottom - rect.top);
    out.resize(w * h * 3);
    std::uint8_t* dst = out.data();
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint32_t* src =
            Color().data() + (static_cast<std::size_t>(rect.top) + y) * bbWidth_ + static_cast<std::size_t>(rect.left);
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t c = src[x];
            *dst++ = static_cast<std::uint8_t>(c);
            *dst++ = static_cast<std::uint8_t>(c >> 8);
            *dst++ = static_cast<std::uint8_t>(c >> 16);
        }
    }
    return Ok;
}

} // namespace gfx::null
