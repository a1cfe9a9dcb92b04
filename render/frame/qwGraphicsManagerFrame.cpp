// The manager's frame pipeline: the render list of root objects, the per-frame update of the camera
// and the roots with the queued removals, the frame render with its fixed order of passes, and the
// lost-device handling that tests the device each frame and brings every device object back.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/gfx/Device.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwCamera.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/frame/qwDrawBatch.h"
#include "render/frame/qwMaterial.h"
#include "render/scene/qwSceneContexts.h"
#include "render/pools/qwVertexBuffer.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwEvent.h"

namespace {

// An empty list with room for n.
template <class T> std::vector<T> Reserved(std::size_t n)
{
    std::vector<T> list;
    list.reserve(n);
    return list;
}

std::uint32_t g_trianglesDrawn = 0;
std::uint32_t g_transparentTrianglesDrawn = 0;

constexpr int kDeviceLostEvent = -1;
constexpr int kDeviceBackEvent = -2;
constexpr std::uint32_t kLineVerticesPerDraw = 8096;
constexpr std::uint32_t kLineFormat = gfx::fvf::Xyz | gfx::fvf::Diffuse;

struct TransparentTriangle
{
    std::uint16_t index[3];
    std::uint32_t subset; // into the subset records
    std::uint64_t key;    // the subset's priority, then the depth, as one number: see SortKey
};

// The view-space depth of a position under a world-view matrix (rows are multiplied from the left).
float ViewDepth(const math::Matrix& m, const float* p)
{
    return p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + m.m[3][2];
}

// Lower priorities first, then farther (larger) depths first, as one unsigned number that sorts
// ascending. The depth is not a NaN; both zeros are one depth.
std::uint64_t SortKey(std::int32_t priority, float depth)
{
    if (depth == 0.0f)
        depth = 0.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &depth, sizeof bits);
    // Ascending float order as unsigned order, turned round for farthest first.
    bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    const std::uint32_t rank = static_cast<std::uint32_t>(priority) ^ 0x80000000u;
    return (static_cast<std::uint64_t>(rank) << 32) | ~bits;
}

// Sorts by key, keeping queue order among equal keys: a stable sort by bytes, lowest byte first,
// skipping the bytes every key shares (the priority's, in most frames). Some thousands of
// triangles a frame sort in a few passes over them instead of a comparison sort's many
// unpredictable branches. scratch keeps its capacity between frames.
void SortTriangles(std::vector<TransparentTriangle>& triangles, std::vector<TransparentTriangle>& scratch)
{
    constexpr int Bytes = 8;
    std::uint32_t counts[Bytes][256] = {};
    for (const TransparentTriangle& t : triangles)
        for (int b = 0; b < Bytes; ++b)
            ++counts[b][(t.key >> (8 * b)) & 0xFF];
    scratch.resize(triangles.size());
    for (int b = 0; b < Bytes; ++b) {
        std::uint32_t* count = counts[b];
        if (count[(triangles.front().key >> (8 * b)) & 0xFF] == triangles.size())
            continue;
        std::uint32_t at = 0;
        for (int v = 0; v < 256; ++v)
            at += std::exchange(count[v], at);
        for (const TransparentTriangle& t : triangles)
            scratch[count[(t.key >> (8 * b)) & 0xFF]++] = t;
        triangles.swap(scratch);
    }
}

// Removes the object from the first child or part list under (and including) node that holds it.
bool RemoveFromTree(qw3DObject* node, qw3DObject* object)
{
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

struct RootEntry
{
    std::int32_t sortKey;
    std::uint32_t order; // id order
    qw3DObject* object;
    std::uint64_t group; // what the root drew with last frame; 0 keeps it in place
    std::uint32_t rank;  // while gathering: where the root's group first appears
};

// The roots in id order, each kept alive while a traversal may change the list. The list is
// borrowed from a kept one and given back emptied with its capacity, so a steady frame makes no
// heap allocation; a nested traversal finds none kept and makes its own.
class RetainedRoots
{
public:
    RetainedRoots(std::vector<RootEntry>& kept, const std::map<std::int32_t, qw3DObject*>& list) : kept_(kept)
    {
        roots.swap(kept_);
        roots.clear();
        for (const auto& entry : list) {
            entry.second->Retain();
            roots.push_back({entry.second->GetSortKey(), static_cast<std::uint32_t>(roots.size()), entry.second,
                             entry.second->GetDrawGroup(), 0});
        }
    }
    ~RetainedRoots()
    {
        for (const RootEntry& root : roots)
            root.object->Release();
        roots.clear();
        if (roots.capacity() > kept_.capacity())
            kept_.swap(roots);
    }
    RetainedRoots(const RetainedRoots&) = delete;
    RetainedRoots& operator=(const RetainedRoots&) = delete;

    // Lower keys first; roots with one key keep their id order, so frames do not flicker between
    // orders. Within that order, a run of neighbours of one key that drew only depth-tested,
    // depth-writing and not depth-sorted materials is gathered by the material each drew first,
    // the materials in the order they first appear: the device then switches textures and
    // blending once per material instead of between every pair of roots. Any other root stays
    // where it is and ends the run, so what draws over what elsewhere is left alone.
    void SortByKey()
    {
        std::sort(roots.begin(), roots.end(), [](const RootEntry& a, const RootEntry& b) {
            return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.order < b.order;
        });
        const auto end = roots.end();
        for (auto first = roots.begin(); first != end;) {
            if (first->group == 0) {
                ++first;
                continue;
            }
            auto last = first + 1;
            while (last != end && last->group != 0 && last->sortKey == first->sortKey)
                ++last;
            if (last - first > 2)
                Gather(first, last);
            first = last;
        }
    }

    std::vector<RootEntry> roots;

private:
    using Iterator = std::vector<RootEntry>::iterator;

    static void Gather(Iterator first, Iterator last)
    {
        std::sort(first, last, [](const RootEntry& a, const RootEntry& b) {
            return a.group != b.group ? a.group < b.group : a.order < b.order;
        });
        for (Iterator at = first; at != last; ++at)
            at->rank = at != first && (at - 1)->group == at->group ? (at - 1)->rank : at->order;
        std::sort(first, last, [](const RootEntry& a, const RootEntry& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
        });
    }

    std::vector<RootEntry>& kept_;
};

// The group of roots that drew nothing in place; no material lives at this address.
constexpr std::uint64_t QueuedOnlyGroup = 1;

std::vector<RootEntry> g_updateRoots;
std::vector<RootEntry> g_renderRoots;

// A queued subset's data as the transparent pass reads it, locked.
struct SubsetData
{
    const std::uint8_t* indices; // 16-bit
    const std::uint8_t* vertices;
    std::uint32_t stride, vertexCount, capacity, triangleCount, indexCount;
    bool strip;
    std::int32_t priority;
};

// Appends a subset's triangles, each keyed by its priority and its farthest vertex's depth under
// worldView. depths keeps its size between calls.
void AppendTriangles(const SubsetData& s, const math::Matrix& worldView, std::uint32_t subset,
                     std::vector<float>& depths, std::vector<TransparentTriangle>& triangles)
{
    auto vertexDepth = [&](std::uint32_t v) {
        float p[3];
        std::memcpy(p, s.vertices + std::size_t{v} * s.stride, sizeof p);
        return ViewDepth(worldView, p);
    };
    // Where the triangles name each vertex once or more, every vertex's depth is worked out
    // once, reading the vertices in order; a few triangles over many vertices read theirs.
    const bool byVertex = s.vertexCount <= s.indexCount;
    if (byVertex) {
        // Sized for the whole buffer once, so a subset that grows by a vertex (a particle more
        // than any frame before) does not allocate mid-game.
        if (depths.size() < s.vertexCount)
            depths.resize(std::max(s.vertexCount, std::min(s.capacity, 65536u)));
        for (std::uint32_t v = 0; v < s.vertexCount; ++v)
            depths[v] = vertexDepth(v);
    }
    const auto* idx = reinterpret_cast<const std::uint16_t*>(s.indices);
    bool reported = false;
    for (std::uint32_t t = 0; t < s.triangleCount; ++t) {
        const std::uint32_t at = s.strip ? t : t * 3;
        TransparentTriangle tri{{idx[at], idx[at + 1], idx[at + 2]}, subset, 0};
        bool inside = true;
        float depth = 0.0f;
        for (int k = 0; k < 3; ++k) {
            if (tri.index[k] >= s.vertexCount) {
                inside = false;
                break;
            }
            const float z = byVertex ? depths[tri.index[k]] : vertexDepth(tri.index[k]);
            depth = k == 0 ? z : std::max(depth, z);
        }
        if (!inside) {
            if (!reported)
                qw::DebugOutput("[ qwGraphicsManager::RenderTransparentTriangles ] : A transparent triangle "
                                "points outside its vertices and is skipped\n");
            reported = true;
            continue;
        }
        // A vertex that is not a number would leave the order without a rule.
        tri.key = SortKey(s.priority, std::isnan(depth) ? 0.0f : depth);
        triangles.push_back(tri);
    }
}

// The end of the run of one subset's triangles that starts at at, at most limit long.
std::size_t RunEnd(const std::vector<TransparentTriangle>& triangles, std::size_t at, std::size_t limit)
{
    const std::uint32_t subset = triangles[at].subset;
    std::size_t end = at + 1;
    while (end < triangles.size() && triangles[end].subset == subset && end - at < limit)
        ++end;
    return end;
}

void CopyIndices(const std::vector<TransparentTriangle>& triangles, std::size_t at, std::size_t end, std::uint16_t* out)
{
    for (std::size_t k = at; k < end; ++k, out += 3) {
        out[0] = triangles[k].index[0];
        out[1] = triangles[k].index[1];
        out[2] = triangles[k].index[2];
    }
}

} // namespace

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
    const std::int32_t id = ++lastRenderListId_;
    renderList_[id] = object;
    object->SetRenderListId(id);
    object->Retain();
    object->CreateTree();
    return id;
}

bool qwGraphicsManager::RemoveObject(qw3DObject* object)
{
    if (!object)
        return false;
    // A parented object sits in its parent's child or part list.
    if (qw3DObject* parent = object->GetParent()) {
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
    for (auto it = renderList_.begin(); it != renderList_.end(); ++it) {
        if (it->second == object) {
            renderList_.erase(it);
            object->Release();
            return true;
        }
    }
    for (const auto& entry : renderList_)
        if (RemoveFromTree(entry.second, object))
            return true;
    return false;
}

void qwGraphicsManager::ReleaseRenderList()
{
    std::map<std::int32_t, qw3DObject*> list;
    list.swap(renderList_);
    for (auto& entry : list)
        entry.second->Release();
    std::vector<qw3DObject*> meshes;
    meshes.swap(loadedMeshes_);
    for (qw3DObject* mesh : meshes)
        mesh->Release();
}

void qwGraphicsManager::RemoveLight(const qwLightSource* light)
{
    lights_.erase(std::remove(lights_.begin(), lights_.end(), light), lights_.end());
}

// ---------------------------------------------------------------- update

void qwGraphicsManager::UpdateScene(float frameTime)
{
    lights_.clear();
    if (!updateContext_)
        return;
    updateContext_->frameTime = frameTime;
    updateContext_->camera = camera_;
    updateContext_->matrixStack.LoadIdentity();
    if (camera_)
        camera_->UpdateTree(*updateContext_);
    {
        const RetainedRoots roots(g_updateRoots, renderList_);
        for (const RootEntry& root : roots.roots)
            root.object->UpdateTree(*updateContext_);
    }
    for (qw3DObject* object : TakeRemovalQueue()) {
        RemoveObject(object);
        object->Release(); // the queue's own reference
    }
}

// ---------------------------------------------------------------- frame

gfx::Result qwGraphicsManager::Render()
{
    // Debug lines belong to the frame they were queued for: a frame that is not drawn drops them,
    // or a lost device would let the queue grow for as long as it stays lost.
    if (!device_) {
        debugLines_.clear();
        return gfx::Ok;
    }
    if (deviceLost_) {
        const gfx::Result test = device_->TestCooperativeLevel();
        if (test == gfx::DeviceLost) {
            debugLines_.clear();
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

    DrawScene();
    const gfx::Result r = device_->Present();
    if (r == gfx::DeviceLost)
        deviceLost_ = true;
    return r;
}

void qwGraphicsManager::DrawScene()
{
    device_->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, GetClearColor(), 1.0f, 0);
    device_->BeginScene();
    drawBatch_->BeginFrame();
    if (camera_) {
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
    g_trianglesDrawn = 0;
    g_transparentTrianglesDrawn = 0;

    if (renderContext_) {
        RetainedRoots roots(g_renderRoots, renderList_);
        roots.SortByKey();
        for (const RootEntry& root : roots.roots) {
            recordingGroup_ = true;
            rootGroupMovable_ = true;
            rootQueued_ = false;
            rootGroup_ = 0;
            root.object->RenderTree(*renderContext_);
            // Runs whose pieces may draw in any order wait for the next roots' pieces; any other
            // run is drawn within its root.
            drawBatch_->EndRoot();
            recordingGroup_ = false;
            // A root that only queued for the transparent pass drew nothing here; one that applied
            // no material at all may have drawn anything, and keeps its place.
            if (rootGroup_ == 0 && rootQueued_)
                rootGroup_ = QueuedOnlyGroup;
            root.object->SetDrawGroup(rootGroupMovable_ ? rootGroup_ : 0);
        }
        // While the roots, and so the pieces' subsets, are still held.
        FlushDrawBatch();
    }
    RenderTransparentTriangles();
    DrawDebugLines();
    drawBatch_->EndFrame();

    device_->EndScene();
}

gfx::Result qwGraphicsManager::CheckDevice()
{
    if (!device_)
        return gfx::Fail;
    const gfx::Result r = device_->TestCooperativeLevel();
    if (r == gfx::DeviceLost) {
        if (!lostNotified_) {
            DispatchEvent(qwEvent(kDeviceLostEvent, ""));
            lostNotified_ = true;
        }
        return r;
    }
    if (r == gfx::DeviceNotReset) {
        const gfx::Result reset = ResetDevice();
        DispatchEvent(qwEvent(kDeviceBackEvent, ""));
        lostNotified_ = false;
        return reset;
    }
    if (gfx::Succeeded(r) && lostNotified_) {
        DispatchEvent(qwEvent(kDeviceBackEvent, ""));
        lostNotified_ = false;
        return gfx::Ok;
    }
    return r;
}

void qwGraphicsManager::FlushDrawBatch()
{
    if (drawBatch_->Pending())
        drawBatch_->Flush();
}

void qwGraphicsManager::NoteMaterialApplied(const qwMaterial& material)
{
    if (!recordingGroup_)
        return;
    // Blending over whatever lies behind, or drawing without the depth buffer's verdict, makes the
    // result depend on what was drawn before; a cut-out (blended with the alpha test) is drawn in
    // place among the opaque.
    if (!material.depthTest || !material.depthWrite || (material.blend && material.sorted))
        rootGroupMovable_ = false;
    if (rootGroup_ == 0)
        rootGroup_ = material.GetDrawGroupKey();
}

// ---------------------------------------------------------------- device objects

void qwGraphicsManager::CreateFrameObjects()
{
    if (!renderContext_) {
        renderContext_.reset(new qwRenderContext);
        renderContext_->device = device_;
        renderContext_->manager = this;
    }
    if (!updateContext_)
        updateContext_.reset(new qwUpdateContext);
    if (device_ && !lineBuffer_) {
        device_->CreateVertexBuffer(LineBufferVertices * LineVertexSize, gfx::usage::WriteOnly | gfx::usage::Dynamic, 0,
                                    gfx::Pool::Default, &lineBuffer_);
    }
    drawBatch_->CreateBuffers(device_);
}

void qwGraphicsManager::ReleaseFrameObjects()
{
    // The device holds what is bound to it: a bound buffer would outlive its release, keep a
    // reset from succeeding and keep the device itself alive.
    if (device_) {
        device_->SetStreamSource(0, nullptr, 0);
        device_->SetIndices(nullptr, 0);
        for (std::uint32_t stage = 0; stage < CachedStages; ++stage) {
            device_->SetTexture(stage, nullptr);
            textures_[stage] = nullptr;
        }
    }
    if (lineBuffer_) {
        lineBuffer_->Release();
        lineBuffer_ = nullptr;
    }
    drawBatch_->ReleaseBuffers();
    renderContext_.reset();
    updateContext_.reset();
}

void qwGraphicsManager::InvalidateSceneTrees()
{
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

// ---------------------------------------------------------------- transparent pass

void qwGraphicsManager::QueueTransparentSubset(const math::Matrix& world, qwVertexBuffer* vertices,
                                               qwIndexBuffer* indices, std::uint32_t triangleCount,
                                               std::uint32_t vertexCount, std::uint32_t minIndex,
                                               std::uint32_t firstIndex, std::uint32_t firstVertex,
                                               qwMaterial* material, std::uint32_t textureFrame, bool strip,
                                               std::int32_t priority)
{
    transparentSubsets_.push_back({world, vertices, indices, triangleCount, vertexCount, minIndex, firstIndex,
                                   firstVertex, material, textureFrame, strip, priority});
    rootQueued_ = rootQueued_ || recordingGroup_;
}

void qwGraphicsManager::RenderTransparentTriangles()
{
    FlushDrawBatch();
    // The pass's working lists keep their capacity from frame to frame, so a steady scene draws
    // without touching the heap; only one pass runs at a time. The queue gets the emptied list
    // back, with its capacity.
    // Made at the first pass, which runs while the game starts, whatever it then has to sort.
    static std::vector<TransparentSubset> subsets = Reserved<TransparentSubset>(kTransparentSubsetsReserved);
    static std::vector<TransparentTriangle> triangles = Reserved<TransparentTriangle>(kTransparentTrianglesReserved);
    static std::vector<TransparentTriangle> scratch = Reserved<TransparentTriangle>(kTransparentTrianglesReserved);
    static std::vector<float> depths = Reserved<float>(kTransparentTrianglesReserved);
    subsets.clear();
    subsets.swap(transparentSubsets_);
    if (subsets.empty() || !device_)
        return;
    math::Matrix view = math::Identity();
    device_->GetTransform(gfx::ts::View, &view);

    triangles.clear();
    for (std::uint32_t r = 0; r < subsets.size(); ++r) {
        const TransparentSubset& s = subsets[r];
        gfx::VertexBuffer* vb = s.vertices ? s.vertices->GetD3DBuffer() : nullptr;
        gfx::IndexBuffer* ib = s.indices ? s.indices->GetD3DBuffer() : nullptr;
        if (!vb || !ib || s.triangleCount == 0 || !s.material)
            continue;
        // A strip reads two indices past its last triangle's first.
        const std::uint32_t indexCount = s.strip ? s.triangleCount + 2 : s.triangleCount * 3;
        const std::uint32_t stride = s.vertices->GetStride();
        std::uint8_t* indexData = nullptr;
        std::uint8_t* vertexData = nullptr;
        if (gfx::Failed(ib->Lock(s.firstIndex * 2, indexCount * 2, &indexData, gfx::lock::ReadOnly)) || !indexData)
            continue;
        if (gfx::Failed(vb->Lock(s.firstVertex * stride, s.vertexCount * stride, &vertexData, gfx::lock::ReadOnly)) ||
            !vertexData || stride < 12) {
            ib->Unlock();
            continue;
        }
        const SubsetData data{indexData,       vertexData, stride,     s.vertexCount, s.vertices->GetCapacity(),
                              s.triangleCount, indexCount, s.strip, s.priority};
        AppendTriangles(data, math::Multiply(s.world, view), r, depths, triangles);
        vb->Unlock();
        ib->Unlock();
    }

    // Equal priorities and depths keep their queue order from frame to frame.
    if (!triangles.empty())
        SortTriangles(triangles, scratch);

    qwDynamicIndexBuffer* batchBuffer = transparentIndices_.get();
    gfx::IndexBuffer* target = batchBuffer ? batchBuffer->GetD3DBuffer() : nullptr;
    if (!target || triangles.empty())
        return;
    // One draw for each run of a subset's triangles, as many as the buffer holds: the run's indices
    // are counted first and only they are locked, behind the runs before them, so the buffer starts
    // over (and the device orphans it) only when it is full.
    const std::uint32_t runLimit = batchBuffer->GetCapacity() / 3;
    if (runLimit == 0)
        return;
    for (std::size_t at = 0; at < triangles.size();) {
        const std::uint32_t current = triangles[at].subset;
        const std::size_t end = RunEnd(triangles, at, runLimit);
        std::uint32_t count = static_cast<std::uint32_t>(end - at) * 3;
        std::uint32_t first = 0;
        auto* out = reinterpret_cast<std::uint16_t*>(batchBuffer->Lock(count, first, 0));
        if (out) {
            CopyIndices(triangles, at, end, out);
            batchBuffer->Unlock();
            TransparentSubset& s = subsets[current];
            s.material->chosenStage = static_cast<std::int32_t>(s.textureFrame);
            s.material->Apply(*this);
            device_->SetTransform(gfx::ts::World, s.world);
            SetVertexShader(s.vertices->GetVertexFormat());
            device_->SetStreamSource(0, s.vertices->GetD3DBuffer(), s.vertices->GetStride());
            device_->SetIndices(target, s.firstVertex);
            device_->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, s.minIndex, s.vertexCount, first,
                                          count / 3);
            AddTransparentTrianglesDrawn(count / 3);
        }
        at = end;
    }
}

// ---------------------------------------------------------------- debug lines

void qwGraphicsManager::AddDebugLines(std::vector<qwDebugLineVertex> vertices)
{
    if (!vertices.empty())
        debugLines_.push_back(std::move(vertices));
}

void qwGraphicsManager::DrawDebugLines()
{
    FlushDrawBatch();
    std::vector<std::vector<qwDebugLineVertex>> batches;
    batches.swap(debugLines_);
    if (batches.empty() || !device_ || !lineBuffer_)
        return;
    SetZEnable(false);
    SetRenderState(gfx::rs::ZWriteEnable, 0);
    SetRenderState(gfx::rs::Lighting, 0);
    SetRenderState(gfx::rs::AmbientMaterialSource, gfx::mcs::Color1);
    std::uint8_t* data = nullptr;
    lineBuffer_->Lock(0, 0, &data, gfx::lock::Discard);
    device_->SetTransform(gfx::ts::World, math::Identity());
    SetTexture(0, nullptr);
    SetVertexShader(kLineFormat);
    device_->SetStreamSource(0, lineBuffer_, LineVertexSize);
    SetRenderState(gfx::rs::SrcBlend, gfx::blend::SrcAlpha);
    SetRenderState(gfx::rs::DestBlend, gfx::blend::InvSrcAlpha);
    SetRenderState(gfx::rs::AlphaBlendEnable, 1);
    for (const auto& batch : batches) {
        std::size_t done = 0;
        while (done < batch.size()) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kLineVerticesPerDraw, batch.size() - done));
            if (data)
                std::memcpy(data, batch.data() + done, std::size_t{n} * LineVertexSize);
            lineBuffer_->Unlock();
            device_->DrawPrimitive(gfx::PrimitiveType::LineList, 0, n / 2);
            data = nullptr;
            lineBuffer_->Lock(0, 0, &data, gfx::lock::Discard);
            done += n;
        }
    }
    lineBuffer_->Unlock();
}
