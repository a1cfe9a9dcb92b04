#include "render/scene/qw3DObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "render/scene/qwCamera.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"

qw3DObject::qw3DObject() : local_(math::Identity()), world_(math::Identity()), inherited_(math::Identity()) {}

qw3DObject::~qw3DObject()
{
    ReleaseAll(this, parts_);
    ReleaseAll(this, children_);
    // A camera follows its targets without holding them; it must not read this object again.
    qwCamera::ForgetTarget(this);
}

void qw3DObject::ReleaseAll(qw3DObject* owner, std::vector<qw3DObject*>& list)
{
    // Taken out first so a release that reaches back into this object sees an empty list.
    std::vector<qw3DObject*> entries;
    entries.swap(list);
    for (qw3DObject* entry : entries) {
        if (entry->parent_ == owner)
            entry->parent_ = nullptr;
        entry->Release();
    }
}

void qw3DObject::ForEachEntry(void (qw3DObject::*op)())
{
    for (qw3DObject* child : children_)
        (child->*op)();
    for (qw3DObject* part : parts_)
        (part->*op)();
}

void qw3DObject::CreateTree()
{
    Stir();
    if (!created_)
        OnCreate();
    created_ = true;
    ForEachEntry(&qw3DObject::CreateTree);
}

void qw3DObject::RestoreTree()
{
    Stir();
    if (!created_)
        OnRestore();
    created_ = true;
    ForEachEntry(&qw3DObject::RestoreTree);
}

void qw3DObject::InvalidateTree()
{
    Stir();
    OnInvalidate();
    created_ = false;
    ForEachEntry(&qw3DObject::InvalidateTree);
}

void qw3DObject::SetPosition(const qwVector3& position)
{
    FreshenOrientation();
    position_ = position;
    UpdateLocal();
}

void qw3DObject::SetOrientation(const math::Quaternion& orientation)
{
    orientation_ = orientation;
    orientationStale_ = false;
    UpdateLocal();
}

void qw3DObject::SetPose(const qwVector3& position, const math::Quaternion& orientation)
{
    if (poseInLocal_ && !orientationStale_ && std::memcmp(&position_, &position, sizeof position) == 0 &&
        std::memcmp(&orientation_, &orientation, sizeof orientation) == 0)
        return;
    position_ = position;
    orientation_ = orientation;
    orientationStale_ = false;
    UpdateLocal();
}

void qw3DObject::WorkOutOrientation() const
{
    orientation_ = math::QuaternionRotationMatrix(local_);
    orientationStale_ = false;
}

bool qw3DObject::Update(qwUpdateContext&)
{
    return true;
}

bool qw3DObject::Render(qwRenderContext&)
{
    return true;
}

bool qw3DObject::RayQuery(qwRayQuery&)
{
    return true;
}

bool qw3DObject::DrawBound(qwVector3& centre, float& radius) const
{
    centre = qwVector3();
    // A plain node draws nothing of its own; a kind not known here may draw anything.
    radius = typeid(*this) == typeid(qw3DObject) ? 0.0f : -1.0f;
    return false;
}

bool qw3DObject::UpdatesEachFrame() const
{
    return typeid(*this) != typeid(qw3DObject);
}

void qw3DObject::UpdateLocal()
{
    FreshenOrientation();
    local_ = math::RotationQuaternion(orientation_);
    math::SetTranslation(local_, position_);
    poseInLocal_ = true;
    localMoved_ = true;
    Stir();
}

bool qw3DObject::IsSelfOrAncestor(const qw3DObject* object) const
{
    for (const qw3DObject* node = this; node; node = node->parent_)
        if (node == object)
            return true;
    return false;
}

bool qw3DObject::Adopt(qw3DObject* object, const char* list)
{
    if (!object) {
        qw::DebugPrintf("qw3DObject: a null object was not added to the %s list of \"%s\"\n", list, name_.c_str());
        return false;
    }
    if (IsSelfOrAncestor(object)) {
        qw::DebugPrintf("qw3DObject: \"%s\" was not added to the %s list of \"%s\": it already holds it\n",
                        object->name_.c_str(), list, name_.c_str());
        return false;
    }
    object->CreateTree();
    return true;
}

bool qw3DObject::AddChild(qw3DObject* object)
{
    if (!Adopt(object, "child"))
        return false;
    children_.push_back(object);
    object->Retain();
    object->parent_ = this;
    Stir();
    return true;
}

bool qw3DObject::AddPart(qw3DObject* object)
{
    if (!Adopt(object, "part"))
        return false;
    parts_.push_back(object);
    object->Retain();
    object->parent_ = this;
    Stir();
    return true;
}

bool qw3DObject::Holds(const qw3DObject* object) const
{
    return std::find(children_.begin(), children_.end(), object) != children_.end() ||
           std::find(parts_.begin(), parts_.end(), object) != parts_.end();
}

void qw3DObject::Disown(qw3DObject* object)
{
    if (object->parent_ == this && !Holds(object))
        object->parent_ = nullptr;
    object->Release();
}

bool qw3DObject::RemoveFrom(qw3DObject* owner, std::vector<qw3DObject*>& list, qw3DObject* object)
{
    const auto it = std::find(list.begin(), list.end(), object);
    if (!object || it == list.end())
        return false;
    list.erase(it);
    owner->Stir();
    owner->Disown(object);
    return true;
}

void qw3DObject::RemoveChild(qw3DObject* object)
{
    RemoveFrom(this, children_, object);
}

void qw3DObject::RemovePart(qw3DObject* object)
{
    RemoveFrom(this, parts_, object);
}

qw3DObject* qw3DObject::GetChild(std::uint32_t index) const
{
    return index < children_.size() ? children_[index] : nullptr;
}

qw3DObject* qw3DObject::GetPart(std::uint32_t index) const
{
    return index < parts_.size() ? parts_[index] : nullptr;
}

qw3DObject* qw3DObject::FindByName(std::string_view name)
{
    if (name_ == name)
        return this;
    for (qw3DObject* child : children_)
        if (qw3DObject* hit = child->FindByName(name))
            return hit;
    for (qw3DObject* part : parts_)
        if (qw3DObject* hit = part->FindByName(name))
            return hit;
    return nullptr;
}

qw3DObject* qw3DObject::FindBranch(const qw3DObject* target)
{
    if (this == target)
        return this;
    for (qw3DObject* child : children_)
        if (child->FindBranch(target))
            return child;
    for (qw3DObject* part : parts_)
        if (part->FindBranch(target))
            return part;
    return nullptr;
}

void qw3DObject::EncloseSphere(qwVector3& centre, float& radius, const qwVector3& otherCentre, float otherRadius)
{
    if (radius < 0.0f) {
        centre = otherCentre;
        radius = otherRadius;
        return;
    }
    const qwVector3 d = otherCentre - centre;
    const float apart = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (apart + otherRadius <= radius)
        return;
    if (apart + radius <= otherRadius) {
        centre = otherCentre;
        radius = otherRadius;
        return;
    }
    const float grown = 0.5f * (apart + radius + otherRadius);
    centre = centre + d * ((grown - radius) / apart);
    radius = grown;
}

void qw3DObject::WorkOutBound()
{
    // Built with a negative radius meaning "nothing yet"; anything that may draw outside every
    // sphere makes the whole subtree unbounded.
    qwVector3 centre;
    float radius = -1.0f;
    bool open = false;
    auto add = [&](const qwVector3& c, float r) {
        if (r < 0.0f)
            open = true;
        else if (r > 0.0f)
            EncloseSphere(centre, radius, c, r);
    };
    if (render_) {
        qwVector3 c;
        float r = 0.0f;
        DrawBound(c, r);
        add(c, r);
        for (const qw3DObject* child : children_)
            add(child->boundCentre_, child->boundRadius_);
    }
    for (const qw3DObject* part : parts_)
        add(part->boundCentre_, part->boundRadius_);
    if (open) {
        boundRadius_ = -1.0f;
        return;
    }
    // 0 for a subtree that draws nothing; a sphere is rounded outward, so that no piece the
    // planes would let through falls outside it.
    boundCentre_ = radius < 0.0f ? qwVector3() : centre;
    boundRadius_ = radius < 0.0f ? 0.0f : radius * 1.001f + 1e-4f;
}

// Indexed loops: an update may add to a list, which would invalidate iterators. A node that did
// not move, under a frame that did not move, keeps its world matrix: resting props cost no product.
// A subtree that stood still through its last update, under the same frame, is not walked at all:
// a site of resting props costs its update nothing but a look at each prop's top node.
bool qw3DObject::UpdateTree(qwUpdateContext& ctx)
{
    const math::Matrix& frame = ctx.matrixStack.Top();
    if (still_ && std::memcmp(&inherited_, &frame, sizeof frame) == 0)
        return true;
    ++nodesWalked_;
    bool still = update_ && !UpdatesEachFrame();
    if (update_) {
        if (localMoved_ || std::memcmp(&inherited_, &frame, sizeof frame) != 0) {
            inherited_ = frame;
            world_ = math::Multiply(local_, frame);
            localMoved_ = false;
            ++worldMatricesWorkedOut_;
        }
        ctx.matrixStack.Push();
        ctx.matrixStack.LoadMatrix(world_);
        Update(ctx);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            children_[i]->UpdateTree(ctx);
            still = still && children_[i]->still_ && children_[i]->parent_ == this;
        }
        ctx.matrixStack.Pop();
    }
    // Parts live in the frame of this object's parent, so they see the stack as it came in.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        parts_[i]->UpdateTree(ctx);
        still = still && parts_[i]->still_ && parts_[i]->parent_ == this;
    }
    if (still && !localMoved_) {
        WorkOutBound();
        still_ = true;
    }
    return true;
}

bool qw3DObject::RenderTree(qwRenderContext& ctx)
{
    // A subtree that stands still and draws only inside its bound draws nothing while the bound
    // lies out of view: every piece of it would be culled by the same planes. One that draws
    // nothing at all is passed over whatever the view.
    if (still_ && boundRadius_ >= 0.0f &&
        (boundRadius_ == 0.0f || (ctx.manager && !ctx.manager->IsSphereVisible(boundCentre_, boundRadius_))))
        return true;
    ++nodesWalked_;
    const bool fogSwitch = noFog_ && ctx.manager;
    const bool fogWas = fogSwitch && ctx.manager->GetFog();
    if (fogSwitch)
        ctx.manager->SetFog(false);
    if (render_) {
        Render(ctx);
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->RenderTree(ctx);
    }
    for (std::size_t i = 0; i < parts_.size(); ++i)
        parts_[i]->RenderTree(ctx);
    if (fogSwitch)
        ctx.manager->SetFog(fogWas);
    return true;
}

bool qw3DObject::RayQueryTree(qwRayQuery& query)
{
    if (query_) {
        RayQuery(query);
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->RayQueryTree(query);
    }
    for (std::size_t i = 0; i < parts_.size(); ++i)
        parts_[i]->RayQueryTree(query);
    return true;
}
