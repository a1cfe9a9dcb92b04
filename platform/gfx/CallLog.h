#pragma once
// The record of every call made on a device and its resources, in order: the operation, its
// arguments in printable form ("SetRenderState 14 1") and the result. Tests compare it against
// tables of expected calls; benchmarks switch it off. Resources print as short names numbered in
// creation order per device ("vb1", "ib2", "tex3"; "-" for none).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {

enum class Op : std::uint8_t
{
    TestCooperativeLevel,
    Reset,
    Clear,
    BeginScene,
    EndScene,
    Present,
    GetDeviceCaps,
    GetViewport,
    SetViewport,
    SetRenderState,
    GetRenderState,
    SetTextureStageState,
    GetTextureStageState,
    SetTexture,
    GetTexture,
    SetTransform,
    GetTransform,
    SetLight,
    GetLight,
    LightEnable,
    GetLightEnable,
    SetMaterial,
    GetMaterial,
    SetVertexShader,
    GetVertexShader,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateTexture,
    SetStreamSource,
    GetStreamSource,
    SetIndices,
    GetIndices,
    DrawPrimitive,
    DrawIndexedPrimitive,
    ReadBackBuffer,
    Finish,
    Lock,
    Unlock,
    GetDesc,
    LockRect,
    UnlockRect,
    GetLevelDesc,
    Release,
};
const char* OpName(Op op);

struct CallRecord
{
    Op op;
    std::string text; // operation name and arguments, blank-separated
    Result result;
};

class CallLog
{
public:
    // On by default. Off, nothing is recorded (and nothing is formatted).
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    // The log keeps at most this many records; past it the oldest half is dropped, so a long
    // headless run cannot grow without bound.
    void SetCapacity(std::size_t records) { capacity_ = records < 2 ? 2 : records; }

    void Clear() { records_.clear(); }
    void Add(Op op, std::string text, Result result);

    const std::vector<CallRecord>& Records() const { return records_; }
    // The printable texts, all or of one operation only.
    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(Op only) const;
    std::size_t Count(Op op) const;

private:
    bool enabled_ = true;
    std::size_t capacity_ = 1u << 20;
    std::vector<CallRecord> records_;
};

} // namespace gfx
