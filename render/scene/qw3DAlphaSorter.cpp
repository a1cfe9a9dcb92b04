/*
 * Holds transparent members apart from the child and part lists. Each pass culls the members
 * against the view, keys them by distance, sorts the survivors farthest first and draws them.
 * Update, invalidate and restore go straight to every member.
 */
#include "render/scene/qw3DAlphaSorter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"

namespace {

// Distances far outside the view would overflow the key; the key only orders, so clamping keeps
// the order of everything that can be seen.
std::int32_t DistanceKey(float distance)
{
    // Scaled by 10000 and truncated: 1.23456 becomes 12345, so distances a ten-thousandth apart
    // still order.
    const double key = static_cast<double>(distance) * 10000.0;
    // NaN fails x == x and takes key 0.
    if (!(key == key))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(key, lo, hi));
}

} // namespace

qw3DAlphaSorter::qw3DAlphaSorter()
{
    sortKey_ = DefaultSortKey;
}

qw3DAlphaSorter::~qw3DAlphaSorter()
{
    std::vector<qw3DObject*> entries;
    entries.swap(members_);
    // Taken out before the releases, so a release that reaches back sees no members; the parent is
    // cleared only while it still points here.
    for (qw3DObject* member : entries) {
        if (member->GetParent() == this)
            member->SetParent(nullptr);
        member->Release();
    }
}

bool qw3DAlphaSorter::AddObject(qw3DObject* object)
{
    if (!Adopt(object, "member"))
        return false;
    members_.push_back(object);
    // Capacity follows the member count, so push_back in Render stays within reserved space.
    drawList_.reserve(members_.size());
    object->Retain();
    object->SetParent(this);
    return true;
}

void qw3DAlphaSorter::RemoveObject(qw3DObject* object)
{
    const auto it = std::find(members_.begin(), members_.end(), object);
    if (!object || it == members_.end())
        return;
    // Erased before Disown, so the overridden Holds no longer finds it and the parent link can be
    // cleared.
    members_.erase(it);
    Disown(object);
}

bool qw3DAlphaSorter::Holds(const qw3DObject* object) const
{
    return qw3DObject::Holds(object) || std::find(members_.begin(), members_.end(), object) != members_.end();
}

bool qw3DAlphaSorter::Update(qwUpdateContext& ctx)
{
    // Indexed, because an update may add members.
    for (std::size_t i = 0; i < members_.size(); ++i)
        members_[i]->UpdateTree(ctx);
    return true;
}

bool qw3DAlphaSorter::Render(qwRenderContext& ctx)
{
    drawList_.clear();
    // A member of radius 0 is not measured and keeps the distance of the one before it.
    float distance = 1.0f;
    for (qw3DObject* member : members_) {
        const float r = member->GetRadius();
        const qwVector3& p = member->GetPosition();
        // The sphere tested is centred half a radius above the position; without a manager every
        // member is drawn.
        if (ctx.manager && !ctx.manager->IsSphereVisible(p.x, p.y + 0.5f * r, p.z, r, &distance))
            continue;
        member->SetSortKey(DistanceKey(distance));
        drawList_.push_back(member);
    }
    // Descending key, farthest first: keys 300000 and 120000 draw distance 30 before 12.
    std::sort(drawList_.begin(), drawList_.end(),
              [](const qw3DObject* a, const qw3DObject* b) { return a->GetSortKey() > b->GetSortKey(); });
    for (qw3DObject* member : drawList_)
        member->RenderTree(ctx);
    return true;
}

void qw3DAlphaSorter::OnInvalidate()
{
    for (qw3DObject* member : members_)
        member->InvalidateTree();
}

void qw3DAlphaSorter::OnRestore()
{
    for (qw3DObject* member : members_)
        member->RestoreTree();
}
