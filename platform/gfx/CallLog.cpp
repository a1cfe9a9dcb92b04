/*
 * Names operations and keeps the bounded, ordered list of call records: Add appends while enabled
 * and halves the list when full, and the readers copy texts out whole or filtered by operation, or
 * count one operation.
 */
#include "platform/gfx/CallLog.h"

#include <algorithm>

namespace gfx {

// A value outside the enumeration falls out of the switch and prints as "?".
const char* OpName(Op op)
{
    switch (op) {
    case Op::TestCooperativeLevel:
        return "TestCooperativeLevel";
    case Op::Reset:
        return "Reset";
    case Op::Clear:
        return "Clear";
    case Op::BeginScene:
        return "BeginScene";
    case Op::EndScene:
        return "EndScene";
    case Op::Present:
        return "Present";
    case Op::GetDeviceCaps:
        return "GetDeviceCaps";
    case Op::GetViewport:
        return "GetViewport";
    case Op::SetViewport:
        return "SetViewport";
    case Op::SetRenderState:
        return "SetRenderState";
    case Op::GetRenderState:
        return "GetRenderState";
    case Op::SetTextureStageState:
        return "SetTextureStageState";
    case Op::GetTextureStageState:
        return "GetTextureStageState";
    case Op::SetTexture:
        return "SetTexture";
    case Op::GetTexture:
        return "GetTexture";
    case Op::SetTransform:
        return "SetTransform";
    case Op::GetTransform:
        return "GetTransform";
    case Op::SetLight:
        return "SetLight";
    case Op::GetLight:
        return "GetLight";
    case Op::LightEnable:
        return "LightEnable";
    case Op::GetLightEnable:
        return "GetLightEnable";
    case Op::SetMaterial:
        return "SetMaterial";
    case Op::GetMaterial:
        return "GetMaterial";
    case Op::SetVertexShader:
        return "SetVertexShader";
    case Op::GetVertexShader:
        return "GetVertexShader";
    case Op::CreateVertexBuffer:
        return "CreateVertexBuffer";
    case Op::CreateIndexBuffer:
        return "CreateIndexBuffer";
    case Op::CreateTexture:
        return "CreateTexture";
    case Op::SetStreamSource:
        return "SetStreamSource";
    case Op::GetStreamSource:
        return "GetStreamSource";
    case Op::SetIndices:
        return "SetIndices";
    case Op::GetIndices:
        return "GetIndices";
    case Op::DrawPrimitive:
        return "DrawPrimitive";
    case Op::DrawIndexedPrimitive:
        return "DrawIndexedPrimitive";
    case Op::ReadBackBuffer:
        return "ReadBackBuffer";
    case Op::Finish:
        return "Finish";
    case Op::Lock:
        return "Lock";
    case Op::Unlock:
        return "Unlock";
    case Op::GetDesc:
        return "GetDesc";
    case Op::LockRect:
        return "LockRect";
    case Op::UnlockRect:
        return "UnlockRect";
    case Op::GetLevelDesc:
        return "GetLevelDesc";
    case Op::Release:
        return "Release";
    }
    return "?";
}

void CallLog::Add(Op op, std::string text, Result result)
{
    // Off, the text the caller built is simply dropped; the capacity check and the erase are
    // skipped too.
    if (!enabled_) {
        return;
    }
    // At capacity the older half goes before the append: with capacity 4 and four records, two are
    // erased and the new one makes three. Lowering the capacity below the size halves only once
    // per add, so 100 records under a new cap of 10 become 51.
    if (records_.size() >= capacity_) {
        // Erasing from the front moves the rest down, a cost paid once per half-capacity adds.
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(records_.size() / 2));
    }
    records_.push_back({op, std::move(text), result});
}

std::vector<std::string> CallLog::Lines() const
{
    std::vector<std::string> out;
    // One text per record, so the size is known ahead.
    out.reserve(records_.size());
    for (const CallRecord& r : records_) {
        out.push_back(r.text);
    }
    return out;
}

std::vector<std::string> CallLog::Lines(Op only) const
{
    // The matching count is not known, so nothing is reserved.
    std::vector<std::string> out;
    for (const CallRecord& r : records_) {
        if (r.op == only) {
            out.push_back(r.text);
        }
    }
    return out;
}

// Counts only the records still kept; calls dropped by a halving are gone from the count.
std::size_t CallLog::Count(Op op) const
{
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [op](const CallRecord& r) { return r.op == op; }));
}

} // namespace gfx
