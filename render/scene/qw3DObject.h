#pragma once
// A node of the scene: everything the renderer draws is one. It has a local transform, a world
// transform computed by each frame's update, and two lists of owned nodes: children, drawn in this
// node's frame and hidden with it, and parts, drawn in the frame of this node's parent and
// traversed whatever this node's switches say. Each list entry holds one reference; the parent
// pointer holds none. Root nodes live in the graphics manager's render list.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "render/math/Matrix.h"
#include "render/math/qwVector3.h"
#include "render/scene/qwClassIds.h"
#include "render/scene/qwGraphicsObject.h"

struct qwUpdateContext;
struct qwRenderContext;
struct qwRayQuery;

class qw3DObject : public qwGraphicsObject
{
public:
    qw3DObject();
    ~qw3DObject() override;

    // ---- Virtual interface (derived classes keep this order) ----
    // Runs OnRestore when the device objects are missing, then over children and parts.
    void RestoreTree() override;
    // Runs OnInvalidate whatever the created flag says, then over children and parts.
    void InvalidateTree() override;
    virtual qwClassId GetClassId() const { return qw::classid::Object3D; }
    virtual bool IsMesh() const { return false; }
    virtual bool IsModel() const { return false; }
    virtual void SetPosition(const qwVector3& position);
    virtual void SetOrientation(const math::Quaternion& orientation);
    // Both at once, with one update of the local matrix. A pose the local matrix already holds, bit
    // for bit, changes nothing: the nodes of resting bodies cost no matrix each frame.
    void SetPose(const qwVector3& position, const math::Quaternion& orientation);
    // The pose as a whole local matrix (a rotation, the translation in the fourth row), as a physics
    // body hands it over every frame: a copy, with the position its fourth row and the orientation
    // worked out from it only when something asks.
    // A pose the local matrix holds already, bit for bit (a body at rest), leaves the node as it
    // stands: its world matrix is not worked out again.
    void SetPoseMatrix(const math::Matrix& pose)
    {
        if (poseInLocal_ && std::memcmp(&local_, &pose, sizeof pose) == 0)
            return;
        local_ = pose;
        position_ = math::GetTranslation(pose);
        orientationStale_ = true;
        poseInLocal_ = true;
        localMoved_ = true;
        Stir();
    }
    virtual bool Update(qwUpdateContext& ctx);
    virtual bool Render(qwRenderContext& ctx);
    // Local matrix = the orientation's rotation with the position as its translation row.
    virtual void UpdateLocal();
    virtual void OnCreate() {}
    virtual void OnInvalidate() {}
    virtual void OnRestore() {}
    virtual bool RayQuery(qwRayQuery& query);
    // What the node itself draws, in world space, for the bound of a subtree that stands still:
    // nothing (false, with radius 0), or a sphere holding all of it; false with a negative radius
    // when no sphere can stand for it (it draws whatever the view, or it is a kind whose drawing
    // is not known here). A node that works something out in its Update (anything but a plain
    // node or model) says so, and its subtree is walked every frame.
    virtual bool DrawBound(qwVector3& centre, float& radius) const;
    virtual bool UpdatesEachFrame() const;

    // ---- Tree ----
    // Every operation that puts an object into a tree calls this on it first.
    void CreateTree();
    // False (after a diagnostic, with nothing changed) for null, this object or one of its
    // ancestors: the traversals recurse and would never end.
    bool AddChild(qw3DObject* object);
    bool AddPart(qw3DObject* object);
    // Removes the first entry holding the object and releases it; absent: nothing happens.
    void RemoveChild(qw3DObject* object);
    void RemovePart(qw3DObject* object);
    qw3DObject* GetChild(std::uint32_t index) const;
    std::uint32_t GetChildCount() const { return static_cast<std::uint32_t>(children_.size()); }
    qw3DObject* GetPart(std::uint32_t index) const;
    std::uint32_t GetPartCount() const { return static_cast<std::uint32_t>(parts_.size()); }
    // This object, then the child list, then the part list, depth first; names compare byte for
    // byte.
    qw3DObject* FindByName(std::string_view name);
    // The entry of this object's lists whose subtree holds the target (or this object itself).
    qw3DObject* FindBranch(const qw3DObject* target);
    // True when the object is this one or lies above it on the parent chain.
    bool IsSelfOrAncestor(const qw3DObject* object) const;

    // ---- Traversals (each returns true) ----
    bool UpdateTree(qwUpdateContext& ctx);
    bool RenderTree(qwRenderContext& ctx);
    bool RayQueryTree(qwRayQuery& query);

    // ---- Fields ----
    const std::string& GetName() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }
    const qwVector3& GetPosition() const { return position_; }
    const math::Quaternion& GetOrientation() const
    {
        FreshenOrientation();
        return orientation_;
    }
    float GetRadius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }
    qw3DObject* GetParent() const { return parent_; }
    void SetParent(qw3DObject* parent)
    {
        Stir();
        parent_ = parent;
        Stir();
    }
    std::int32_t GetSortKey() const { return sortKey_; }
    std::int32_t SetSortKey(std::int32_t key) { return sortKey_ = key; }
    // What the last frame drew this root with, as the frame's renderer recorded it to gather
    // roots that draw alike; 0 for a root that must keep its place. A key only, never followed.
    std::uint64_t GetDrawGroup() const { return drawGroup_; }
    void SetDrawGroup(std::uint64_t group) { drawGroup_ = group; }
    bool GetNoFog() const { return noFog_; }
    void SetNoFog(bool on) { noFog_ = on; }
    bool GetRenderFlag() const { return render_; }
    void SetRenderFlag(bool on)
    {
        render_ = on;
        Stir();
    }
    bool IsVisible() const { return render_; }
    void SetVisible(bool on) { SetRenderFlag(on); }
    bool GetUpdateFlag() const { return update_; }
    void SetUpdateFlag(bool on)
    {
        update_ = on;
        Stir();
    }
    bool GetQueryFlag() const { return query_; }
    void SetQueryFlag(bool on) { query_ = on; }
    bool IsCreated() const { return created_; }
    std::int32_t GetRenderListId() const { return renderListId_; }
    void SetRenderListId(std::int32_t id) { renderListId_ = id; }
    const math::Matrix& GetLocalMatrix() const { return local_; }
    void SetLocalMatrix(const math::Matrix& m)
    {
        FreshenOrientation();
        local_ = m;
        poseInLocal_ = false;
        localMoved_ = true;
        Stir();
    }
    const math::Matrix& GetWorldMatrix() const { return world_; }
    // Held until the next update works the world matrix out again from the local one.
    void SetWorldMatrix(const math::Matrix& m)
    {
        world_ = m;
        localMoved_ = true;
        Stir();
    }
    // How many world matrices the updates of every node have worked out since the program began:
    // a node whose local matrix and whose parent's frame did not change keeps the one it has.
    static std::uint64_t WorldMatricesWorkedOut() { return worldMatricesWorkedOut_; }
    // How many nodes the update and render walks of every scene have entered since the program
    // began: a subtree that stands still is passed over by the update walk, and by the render walk
    // while its bound lies out of view.
    static std::uint64_t NodesWalked() { return nodesWalked_; }
    // The subtree changed (a pose, a list, a switch): its next update walks it again and works its
    // bound out afresh, and so for every node above it.
    void Stir()
    {
        for (qw3DObject* node = this; node && node->still_; node = node->parent_)
            node->still_ = false;
    }

protected:
    // Checks and takes a reference for a list entry: CreateTree, Retain, parent = this.
    bool Adopt(qw3DObject* object, const char* list);
    // Gives an entry back: its parent pointer is cleared when nothing of this object still holds
    // it, so no one follows it to an owner that let go.
    void Disown(qw3DObject* object);
    // Grows the sphere (a negative radius: none yet) to the smallest that also holds the other.
    static void EncloseSphere(qwVector3& centre, float& radius, const qwVector3& otherCentre, float otherRadius);
    // Whether any list of this object holds the object (derived lists included).
    virtual bool Holds(const qw3DObject* object) const;

    std::int32_t renderListId_ = -1;
    math::Matrix local_;
    math::Matrix world_;
    qwVector3 position_;
    // Read through GetOrientation (or after FreshenOrientation): a pose matrix leaves it stale.
    mutable math::Quaternion orientation_;
    std::vector<qw3DObject*> parts_;
    std::vector<qw3DObject*> children_;
    bool created_ = false;
    std::string name_;
    bool noFog_ = false;
    float radius_ = 0.0f;
    bool render_ = true;
    bool update_ = true;
    bool query_ = true;
    qw3DObject* parent_ = nullptr; // the owner; not counted
    std::int32_t sortKey_ = 0;
    std::uint64_t drawGroup_ = 0;

private:
    // Set while the local matrix is the one UpdateLocal made from the position and orientation.
    bool poseInLocal_ = false;
    // Set when the local (or world) matrix was changed since the last update worked the world
    // matrix out; the frame it was worked out in (the matrix stack's top as the update came in)
    // is kept beside it.
    bool localMoved_ = true;
    math::Matrix inherited_;
    static inline std::uint64_t worldMatricesWorkedOut_ = 0;
    static inline std::uint64_t nodesWalked_ = 0;
    // Set by an update that found the whole subtree as it stood (no node moved, none works
    // anything out in its Update) and cleared by Stir; while it stands, no node below the last
    // stirred one is still. The bound of what the subtree draws is kept beside it: a negative
    // radius when it has none.
    bool still_ = false;
    qwVector3 boundCentre_;
    float boundRadius_ = -1.0f;
    // Works the subtree's bound out from the nodes' own bounds and their entries' kept ones.
    void WorkOutBound();
    // Set while the orientation is still to be worked out from the local matrix.
    mutable bool orientationStale_ = false;
    void FreshenOrientation() const
    {
        if (orientationStale_)
            WorkOutOrientation();
    }
    void WorkOutOrientation() const;
    // The operation on every child, then every part.
    void ForEachEntry(void (qw3DObject::*op)());
    static void ReleaseAll(qw3DObject* owner, std::vector<qw3DObject*>& list);
    static bool RemoveFrom(qw3DObject* owner, std::vector<qw3DObject*>& list, qw3DObject* object);
};
