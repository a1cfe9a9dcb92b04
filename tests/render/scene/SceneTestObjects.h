#pragma once
// Scene objects for the tests: each records what the traversals call on it in a shared log, as
// "<call> <name>" lines.

#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwSceneContexts.h"

namespace bftest {

using CallLines = std::vector<std::string>;

class RecordingObject : public qw3DObject
{
public:
    RecordingObject(CallLines& log, std::string_view name) : log_(log) { SetName(name); }
    ~RecordingObject() override { log_.push_back("destroy " + name_); }

    bool Update(qwUpdateContext&) override
    {
        log_.push_back("update " + name_);
        return true;
    }
    bool Render(qwRenderContext& ctx) override
    {
        log_.push_back("render " + name_);
        // Leaves a mark in the device's call log, so the order against state changes shows.
        if (ctx.device)
            ctx.device->SetRenderState(gfx::rs::ZWriteEnable, drawMark);
        return true;
    }
    bool RayQuery(qwRayQuery& query) override
    {
        log_.push_back("query " + name_);
        auto hit = std::make_shared<qwRayHit>();
        hit->object = this;
        query.hits.push_back(hit);
        return true;
    }
    void OnCreate() override { log_.push_back("create " + name_); }
    void OnInvalidate() override { log_.push_back("invalidate " + name_); }
    void OnRestore() override { log_.push_back("restore " + name_); }

    std::uint32_t drawMark = 0;

private:
    CallLines& log_;
};

// The log entries that start with the prefix.
inline CallLines Only(const CallLines& log, const std::string& prefix)
{
    CallLines out;
    for (const auto& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

} // namespace bftest
