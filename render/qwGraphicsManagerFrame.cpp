// The manager's frame pipeline: the render list of root objects, the per-frame update of the camera
// and the roots with the queued removals, the frame render with its fixed order of passes, and the
// lost-device handling that tests the device each frame and brings every device object back.

#include <algorithm>
#include <thread>

#include "platform/gfx/Device.h"
#include "render/qw3DObject.h"
#include "render/qwCamera.h"
#include "render/qwGraphicsManager.h"
#include "render/qwSceneContexts.h"
#include "services/base/qwEvent.h"

namespace {

// Running totals, zeroed by Render just before the roots draw, so after a frame they hold that
// frame's triangles.
std::uint32_t g_trianglesDrawn = 0;
std::uint32_t g_transparentTrianglesDrawn = 0;

// The ids of the events CheckDevice sends when the device is lost and when it is usable again.
constexpr int kDeviceLostEvent = -1;
constexpr int kDeviceBackEvent = -2;

// Removes the object from the first child or part list under (and including) node that holds it.
bool RemoveFromTree(qw3DObject* node, qw3DObject* object)
{
    // The node's own two lists are checked before any descent; descent then goes depth first,
    // child subtrees before part subtrees.
    for (std::uint32_t i = 0; i < node->GetChildCount(); ++i) {
        if (node->GetChild(i) == object) {
            node->RemoveChild(object);
            return true;
        }
    }
    for (std::uint32_t i = 0; i < node->GetPartCount(); ++i) {
        if (node->GetPart(i) == object) {
            node->RemovePart(object);
            return true;
        }
    }
    for (std::uint32_t i = 0; i < node->GetChildCount(); ++i)
        if (RemoveFromTree(node->GetChild(i), object))
            return true;
    for (std::uint32_t i = 0; i < node->GetPartCount(); ++i)
        if (RemoveFromTree(node->GetPart(i), object))
            return true;
    return false;
}

// The roots in id order, each kept alive while a traversal may change the list.
std::vector<qw3DObject*> RetainedRoots(const std::map<std::int32_t, qw3DObject*>& list)
{
    std::vector<qw3DObject*> roots;
    roots.reserve(list.size());
    for (const auto& entry : list) {
        // The root is retained for the traversal, so a root removed from renderList_ during it
        // keeps a live pointer until ReleaseRoots.
        entry.second->Retain();
        roots.push_back(entry.second);
    }
    return roots;
}

void ReleaseRoots(const std::vector<qw3DObject*>& roots)
{
    for (qw3DObject* root : roots)
        root->Release();
}

} // namespace

// qwSceneContexts.h is included here, so the context types are complete at the point where delete
// runs their destructors.
void qwGraphicsManager::ContextDeleter::operator()(qwUpdateContext* context) const
{
    delete context;
}

void qwGraphicsManager::ContextDeleter::operator()(qwRenderContext* context) const
{
    delete context;
}

// ---------------------------------------------------------------- triangle counters

void qwGraphicsManager::AddTrianglesDrawn(std::uint32_t count)
{
    g_trianglesDrawn += count;
}

std::uint32_t qwGraphicsManager::GetTrianglesDrawn()
{
    return g_trianglesDrawn;
}

void qwGraphicsManager::AddTransparentTrianglesDrawn(std::uint32_t count)
{
    g_transparentTrianglesDrawn += count;
}

std::uint32_t qwGraphicsManager::GetTransparentTrianglesDrawn()
{
    return g_transparentTrianglesDrawn;
}

// ---------------------------------------------------------------- render list

std::int32_t qwGraphicsManager::AddObject(qw3DObject* object)
{
    if (!object)
        return 0;
    // Ids count up from lastRenderListId_ and are never reused, so map order is the order in which
    // roots were added.
    const std::int32_t id = ++lastRenderListId_;
    renderList_[id] = object;
    object->SetRenderListId(id);
    // The list's own reference, dropped when RemoveObject erases the root or when
    // ReleaseRenderList runs.
    object->Retain();
    // Every node of the tree that is not yet created gets OnCreate now.
    object->CreateTree();
    return id;
}

bool qwGraphicsManager::RemoveObject(qw3DObject* object)
{
    if (!object)
        return false;
    // A parented object sits in its parent's child or part list.
    if (qw3DObject* parent = object->GetParent()) {
        // Only the direct parent's lists are searched; RemoveChild or RemovePart drops that
        // reference through Disown.
        for (std::uint32_t i = 0; i < parent->GetChildCount(); ++i) {
            if (parent->GetChild(i) == object) {
                parent->RemoveChild(object);
                return true;
            }
        }
        for (std::uint32_t i = 0; i < parent->GetPartCount(); ++i) {
            if (parent->GetPart(i) == object) {
                parent->RemovePart(object);
                return true;
            }
        }
    }
    // The loop returns right after the erase, so the invalidated iterator is never advanced.
    for (auto it = renderList_.begin(); it != renderList_.end(); ++it) {
        if (it->second == object) {
            renderList_.erase(it);
            object->Release();
            return true;
        }
    }
    // Last resort: a depth-first search of every root's tree, reached when the object has no
    // parent or its parent does not list it.
    for (const auto& entry : renderList_)
        if (RemoveFromTree(entry.second, object))
            return true;
    return false;
}

void qwGraphicsManager::ReleaseRenderList()
{
    // Swapped out first, so a release that reaches back into the manager finds empty lists.
    std::map<std::int32_t, qw3DObject*> list;
    list.swap(renderList_);
    for (auto& entry : list)
        entry.second->Release();
    std::vector<qw3DObject*> meshes;
    meshes.swap(loadedMeshes_);
    for (qw3DObject* mesh : meshes)
        mesh->Release();
}

void qwGraphicsManager::ReleaseLaterObjects()
{
    ReleaseRemovalQueue();
    ReleaseRenderList();
    ReleaseFrameObjects();
}

void qwGraphicsManager::RemoveLight(const qwLightSource* light)
{
    // Erase-remove drops every copy of the pointer; a light that is not listed leaves the list
    // unchanged.
    lights_.erase(std::remove(lights_.begin(), lights_.end(), light), lights_.end());
}

// ---------------------------------------------------------------- update

void qwGraphicsManager::UpdateScene(float frameTime)
{
    // Emptied before the walk, even when there is no update context, so only lights added during
    // this update remain.
    lights_.clear();
    if (!updateContext_)
        return;
    updateContext_->frameTime = frameTime;
    updateContext_->camera = camera_;
    // The camera's tree is updated first, then the roots, each starting from the identity frame.
    updateContext_->matrixStack.LoadIdentity();
    if (camera_)
        camera_->UpdateTree(*updateContext_);
    const std::vector<qw3DObject*> roots = RetainedRoots(renderList_);
    for (qw3DObject* root : roots)
        root->UpdateTree(*updateContext_);
    ReleaseRoots(roots);
    // Queued removals are applied only after every walk is over, so no list changes while it is
    // being traversed.
    for (qw3DObject* object : TakeRemovalQueue()) {
        RemoveObject(object);
        object->Release(); // the queue's own reference
    }
}

// ---------------------------------------------------------------- frame

gfx::Result qwGraphicsManager::Render()
{
    if (!device_)
        return gfx::Ok;
    // While the device is lost, no frame is drawn until TestCooperativeLevel reports that it can
    // be reset. Then the device objects are invalidated, the device is reset with presentParams_,
    // and the objects are restored.
    if (deviceLost_) {
        const gfx::Result test = device_->TestCooperativeLevel();
        if (test == gfx::DeviceLost) {
            // Yielding keeps a lost device from spinning this thread at full speed.
            std::this_thread::yield();
            return gfx::Ok;
        }
        if (test == gfx::DeviceNotReset) {
            InvalidateDeviceObjects();
            if (gfx::Succeeded(device_->Reset(presentParams_)))
                deviceLost_ = false;
            // Restored even after a failed reset: the frame is drawn (its calls fail) and the
            // next frame tests again.
            RestoreDeviceObjects();
        }
    }

    // Clears the target to the clear colour and the depth buffer to 1, the far plane.
    device_->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, GetClearColor(), 1.0f, 0);
    device_->BeginScene();
    if (camera_) {
        // The projection is sent only when it changed since the last send; the view is sent every
        // frame.
        if (camera_->ProjectionChanged()) {
            device_->SetTransform(gfx::ts::Projection, camera_->GetProjection());
            camera_->ClearProjectionChanged();
        }
        device_->SetTransform(gfx::ts::View, camera_->GetView());
    }
    ComputeFrustumPlanes();
    UseViewFrustum();
    SetRenderState(gfx::rs::ZWriteEnable, 1);
    ApplyLights();
    // Zeroed just before the roots draw, so the totals cover this frame's roots only.
    g_trianglesDrawn = 0;
    g_transparentTrianglesDrawn = 0;

    if (renderContext_) {
        std::vector<qw3DObject*> roots = RetainedRoots(renderList_);
        // Stable: roots with one key keep their id order, so frames do not flicker between orders.
        std::stable_sort(roots.begin(), roots.end(),
                         [](const qw3DObject* a, const qw3DObject* b) { return a->GetSortKey() < b->GetSortKey(); });
        for (qw3DObject* root : roots)
            root->RenderTree(*renderContext_);
        ReleaseRoots(roots);
    }

    device_->EndScene();
    const gfx::Result r = device_->Present();
    // A loss reported by Present is flagged, so the next Render tests the cooperative level before
    // drawing.
    if (r == gfx::DeviceLost)
        deviceLost_ = true;
    return r;
}

gfx::Result qwGraphicsManager::CheckDevice()
{
    if (!device_)
        return gfx::Fail;
    const gfx::Result r = device_->TestCooperativeLevel();
    if (r == gfx::DeviceLost) {
        // lostNotified_ makes a lost device produce one event, not one per call.
        if (!lostNotified_) {
            DispatchEvent(qwEvent(kDeviceLostEvent, ""));
            lostNotified_ = true;
        }
        return r;
    }
    if (r == gfx::DeviceNotReset) {
        // A device ready for reset is reset, and the back event goes out whatever the reset
        // returned; the reset's result is returned.
        const gfx::Result reset = ResetDevice();
        DispatchEvent(qwEvent(kDeviceBackEvent, ""));
        lostNotified_ = false;
        return reset;
    }
    // A device that recovered without needing a reset still sends one back event.
    if (gfx::Succeeded(r) && lostNotified_) {
        DispatchEvent(qwEvent(kDeviceBackEvent, ""));
        lostNotified_ = false;
        return gfx::Ok;
    }
    return r;
}

// ---------------------------------------------------------------- device objects

void qwGraphicsManager::CreateFrameObjects()
{
    // Each context is made only when missing, so repeated calls keep the existing ones.
    if (!renderContext_) {
        renderContext_.reset(new qwRenderContext);
        renderContext_->device = device_;
        renderContext_->manager = this;
    }
    if (!updateContext_)
        updateContext_.reset(new qwUpdateContext);
    if (device_ && !lineBuffer_) {
        // The buffer holds LineBufferVertices * LineVertexSize bytes; while lineBuffer_ stays
        // null, a later call tries again.
        device_->CreateVertexBuffer(LineBufferVertices * LineVertexSize, gfx::usage::WriteOnly | gfx::usage::Dynamic,
                                    0, gfx::Pool::Default, &lineBuffer_);
    }
}

void qwGraphicsManager::ReleaseFrameObjects()
{
    if (lineBuffer_) {
        lineBuffer_->Release();
        // Nulled so that CreateFrameObjects builds a new buffer.
        lineBuffer_ = nullptr;
    }
    renderContext_.reset();
    updateContext_.reset();
}

void qwGraphicsManager::InvalidateSceneTrees()
{
    // InvalidateTree marks each node uncreated, which is what makes RestoreTree call OnRestore on
    // it later.
    for (qw3DObject* mesh : loadedMeshes_)
        mesh->InvalidateTree();
    for (const auto& entry : renderList_)
        entry.second->InvalidateTree();
}

void qwGraphicsManager::RestoreSceneTrees()
{
    for (qw3DObject* mesh : loadedMeshes_)
        mesh->RestoreTree();
    for (const auto& entry : renderList_)
        entry.second->RestoreTree();
}
