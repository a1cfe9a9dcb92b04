/*
 * Keeps one record per tree, with the index held in the box's collision callbacks. A hit from a
 * current-level vehicle runs OnTreeHit inside the physics step. That call marks the tree broken,
 * brakes the vehicle, swaps the billboard to the stump and builds a falling quad from the
 * billboard's corners. Update, which runs later in the frame, removes the box's callbacks, then
 * turns the quad about its bottom edge for one second before releasing it. Records are emptied but
 * never erased, so indices stay valid until Clear.
 */
#include "world/props/TreeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/CollisionHandler.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/billboard/qwBillboard.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/qwVehicle.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"

namespace {

// Position, colour and one texture coordinate.
constexpr std::uint32_t kQuadFormat = 0x142;
// Two triangles, 0-1-3 and 0-3-2, span the quad; corners 0 and 1 are the bottom edge and 2 and 3
// the top.
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 3, 0, 3, 2};
// The bottom corners get v = 1 and the top corners v = 0, so the texture stands upright; u runs
// from 1 at corner 0 to 0 at corner 1.
constexpr float kQuadUv[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};

// File-scope, so the static accessors work without an instance.
int g_lastBreakSound = -1;

qwLevel* CurrentLevel()
{
    return WorldEnvironment::Get().Jobsite().CurrentLevel();
}

// One vertex is 24 bytes: the position at 0, the colour at 12 and the uv at 16. memcpy avoids any
// alignment needs of the buffer.
void PutVertex(std::uint8_t* at, const qwVector3& p, std::uint32_t colour, const float (&uv)[2])
{
    const float position[3] = {p.x, p.y, p.z};
    std::memcpy(at, position, sizeof position);
    std::memcpy(at + 12, &colour, sizeof colour);
    std::memcpy(at + 16, uv, sizeof uv);
}

// The point turned by the angle about the axis through the pivot.
qwVector3 TurnAbout(const qwVector3& point, const qwVector3& pivot, const qwVector3& axis, float angle)
{
    qwQuaternion turn;
    turn.SetAxisAngle(angle, axis);
    // The point is turned relative to the pivot, then moved back.
    return pivot + kit::Rotate(turn, point - pivot);
}

} // namespace

TreeManager::TreeManager()
{
    for (int n = 0; n < kBreakSoundCount; ++n)
        breakSounds_[n] = "Sounds/Trees/TreeBreak" + std::to_string(n + 1) + ".wav";
}

TreeManager::~TreeManager()
{
    Clear();
}

int TreeManager::GetLastBreakSound()
{
    return g_lastBreakSound;
}

void TreeManager::ResetLastBreakSound()
{
    g_lastBreakSound = -1;
}

std::string TreeManager::BrokenTexture(const std::string& texture)
{
    // "oak.tga" has 7 characters, so 3 are kept, giving "oak_broken.tga". A name shorter than 4
    // characters is kept whole, so "ab" gives "ab_broken.tga".
    const std::size_t keep = texture.size() >= 4 ? texture.size() - 4 : texture.size();
    return texture.substr(0, keep) + "_broken.tga";
}

bool TreeManager::AddTree(qwLevel& level, const qwVector3& position, float size, bool breakable,
                          const std::string& texture, qwBillboard* billboard, PhysicalObject* box, float damage)
{
    auto tree = std::make_unique<Tree>();
    tree->position = position;
    tree->size = size;
    tree->breakable = breakable;
    tree->texture = texture;
    tree->billboard = billboard;
    tree->box = box;
    tree->damage = damage;
    tree->level = &level;
    // The index is the slot the record is about to take, and every callback of this box carries
    // it.
    const auto index = static_cast<std::int32_t>(trees_.size());
    trees_.push_back(std::move(tree));
    // A tree without a box gets no callbacks, so OnTreeHit never sees it.
    if (box) {
        std::vector<kit::Primitive*> primitives;
        box->ForEachPrimitive(primitives, false, true);
        for (kit::Primitive* primitive : primitives)
            level.Objects().AddCollisionCallback(
                primitive,
                [](CollisionEvent event, int32_t treeIndex) {
                    if (TreeManager* trees = TreeManager::GetInstance())
                        trees->OnTreeHit(treeIndex, event);
                },
                index);
    }
    return true;
}

bool TreeManager::IsVehicleBody(const kit::RigidBody* body) const
{
    const qwLevel* level = CurrentLevel();
    if (!level || !body)
        return false;
    const std::vector<qwVehicle*>& vehicles = level->Vehicles().List();
    return std::any_of(vehicles.begin(), vehicles.end(), [&](const qwVehicle* v) { return v->OwnsRigidBody(body); });
}

bool TreeManager::OnTreeHit(std::int32_t index, const CollisionEvent& event)
{
    qwLevel* level = CurrentLevel();
    if (!level)
        return false;
    // Only vehicles break trees.
    const kit::RigidBody* a = event.primitiveA ? event.primitiveA->GetRigidBody() : nullptr;
    const kit::RigidBody* b = event.primitiveB ? event.primitiveB->GetRigidBody() : nullptr;
    // The tree's box may be either side of the contact, so both bodies are checked.
    if (!IsVehicleBody(a) && !IsVehicleBody(b))
        return false;
    // A null record is the tree of a level that ForgetLevel has emptied.
    if (index < 0 || std::size_t(index) >= trees_.size() || !trees_[std::size_t(index)])
        return false;
    Tree& tree = *trees_[std::size_t(index)];
    if (!tree.box)
        return true;
    // A tree falls once: a second hit before the box leaves the collisions would drop a second
    // quad that nothing ever takes away.
    if (tree.broken)
        return false;
    // justBroken hands the removal of the callbacks to Update, outside this step. The phantom flag
    // stops the box from holding the vehicle meanwhile.
    tree.justBroken = true;
    tree.broken = true;
    tree.box->SetPhantom(true);

    IHudWindow* hud = WorldEnvironment::Get().Jobsite().Hud();
    qwVehicle* vehicle = hud ? level->GetVehicle(hud->GetCurrentVehicle()) : nullptr;
    if (!vehicle)
        return false;
    qwVector3 push;
    PhysicsBody* chassis = vehicle->FindBody("body_sim");
    if (kit::RigidBody* body = chassis ? chassis->GetRigidBody() : nullptr) {
        const qwVector3 v = body->GetLinearVelocity();
        push = v;
        const float speed = v.Length();
        // For size 2 the brake is 2 / 5 × 75 = 30. At a speed of 40 the velocity is scaled by 1 −
        // 30/40, leaving 10. At a speed of 20 or less the vehicle stops. A size of 10 clamps to 5,
        // giving a brake of 75.
        const float brake = std::clamp(tree.size, kSmallest, kLargest) / kLargest * kBrake;
        // A vehicle at rest stays at rest.
        body->SetLinearVelocity(speed > brake ? v * (1.0f - brake / speed) : qwVector3());
    }

    if (!tree.billboard)
        return false;
    // Only the billboard shows the stump; the falling quad keeps the whole-tree texture.
    tree.billboard->SetTexture(BrokenTexture(tree.texture), false);
    MakeFallingQuad(tree);

    // Across the bottom edge, towards where the vehicle was going.
    const qwVector3 edge = (tree.corners[0] - tree.corners[1]).Normalized();
    // The edge is turned a right angle in the horizontal plane. The sign of its dot product with
    // the push picks the fall side; with no chassis body the push is zero and the side is −1.
    const qwVector3 across(edge.z, 0.0f, -edge.x);
    tree.fallSide = across.x * push.x + across.z * push.z > 0.0f ? 1.0f : -1.0f;

    // Drawn again until it differs from the last break sound.
    int sound = RandomInt(kBreakSoundCount);
    while (sound == g_lastBreakSound)
        sound = RandomInt(kBreakSoundCount);
    WorldEnvironment::Get().Sound().PlayOnce(breakSounds_[sound], 0, false, qwVector3());
    g_lastBreakSound = sound;
    return true;
}

void TreeManager::MakeFallingQuad(Tree& tree)
{
    const qwVector3* corners = tree.billboard->GetCorners();
    // The corners are copied so the quad can turn while the billboard stays put.
    std::copy(corners, corners + 4, tree.corners);
    tree.colour = tree.billboard->GetColor().GetARGB();
    auto* quad = new qwMesh(kQuadFormat, 2, 4, 1);
    // The tree holds this one reference until DropQuad.
    quad->Retain();
    quad->CreateTree();
    // Without a subset the quad is released and fallingQuad stays null, so Update skips the tree.
    if (quad->GetSubsetCount() == 0) {
        quad->Release();
        return;
    }
    qwMaterial& material = quad->GetSubset(0)->GetMaterial();
    material.AddTextureStageByName(tree.texture, true, 1, qwTextureStage::Modulate, 0, true, true);
    material.blend = true;
    quad->SetLighting(false);
    quad->SetZEnable(true);
    quad->SetZWriteEnable(true);
    // Set before WriteQuad, which writes through it.
    tree.fallingQuad = quad;
    WriteQuad(tree);
    quad->SetSubsetIndices(kQuadIndices, 0);
    tree.level->AddToScene(quad);
}

void TreeManager::WriteQuad(Tree& tree)
{
    // Four vertices of 24 bytes.
    std::uint8_t vertices[4 * 24];
    for (int v = 0; v < 4; ++v)
        PutVertex(vertices + v * 24, tree.corners[v], tree.colour, kQuadUv[v]);
    tree.fallingQuad->SetSubsetVertices(vertices, 0);
}

void TreeManager::DropQuad(Tree& tree)
{
    if (!tree.fallingQuad)
        return;
    if (tree.level)
        tree.level->RemoveFromScene(tree.fallingQuad);
    tree.fallingQuad->Release();
    tree.fallingQuad = nullptr;
}

void TreeManager::Update(float dt)
{
    // Without a current level nothing moves, not even the justBroken hand-off.
    if (!CurrentLevel())
        return;
    Physics* physics = Physics::GetInstance();
    CollisionHandler* handler = physics ? physics->GetCollisionHandler() : nullptr;
    for (const std::unique_ptr<Tree>& record : trees_) {
        if (!record)
            continue;
        Tree& tree = *record;
        if (tree.justBroken) {
            // Taken out here, never inside the physics step that reported the hit.
            if (tree.box && handler) {
                // The box is a phantom by now: its primitives count as phantoms too.
                std::vector<kit::Primitive*> primitives;
                // Phantoms are included, since the box became one in OnTreeHit.
                tree.box->ForEachPrimitive(primitives, true, true);
                for (kit::Primitive* primitive : primitives)
                    handler->RemoveCallbacks(primitive);
            }
            tree.fallTime = 0.0f;
            tree.justBroken = false;
        }
        if (!tree.fallingQuad)
            continue;
        if (tree.fallTime < 1.0f) {
            // Corners 0 and 1 lie on the same axis, so both top corners turn about the bottom edge
            // line.
            const qwVector3 axis = (tree.corners[1] - tree.corners[0]).Normalized();
            // With dt = 0.25 there are four steps of 0.785 rad, about 3.14 in all before fallTime
            // reaches 1.
            const float angle = dt * tree.fallSide * kFallRate;
            tree.corners[2] = TurnAbout(tree.corners[2], tree.corners[0], axis, angle);
            tree.corners[3] = TurnAbout(tree.corners[3], tree.corners[1], axis, angle);
            WriteQuad(tree);
            tree.fallTime += dt;
        } else {
            // The quad is gone after this, so the career mistake is counted once per tree.
            DropQuad(tree);
            if (WorldEnvironment::Get().Jobsite().GameMode() == IWorldJobsite::kCareer)
                WorldEnvironment::Get().Mission().ScrewUp();
        }
    }
}

void TreeManager::Clear()
{
    // Quads are released before the records that hold them go.
    for (const std::unique_ptr<Tree>& tree : trees_)
        if (tree)
            DropQuad(*tree);
    trees_.clear();
}

void TreeManager::ForgetLevel(const qwLevel& level)
{
    for (std::unique_ptr<Tree>& tree : trees_)
        if (tree && tree->level == &level) {
            DropQuad(*tree);
            // Emptied in place rather than erased, so the indices carried by other trees'
            // callbacks still match.
            tree.reset();
        }
}

int TreeManager::GetBrokenCount() const
{
    // Null records are skipped, and broken trees of every level count.
    return static_cast<int>(
        std::count_if(trees_.begin(), trees_.end(), [](const std::unique_ptr<Tree>& t) { return t && t->broken; }));
}

float TreeManager::GetBrokenDamage() const
{
    float damage = 0.0f;
    for (const std::unique_ptr<Tree>& tree : trees_)
        if (tree && tree->broken)
            damage += tree->damage;
    return damage;
}
