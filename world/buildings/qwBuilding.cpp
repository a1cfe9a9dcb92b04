/*
 * Builds and runs one demolition building. AddBuildingPiece loads each model as a qwParts and
 * places it by snapping its FROM attach point onto a TO point of a part already placed, or onto
 * the ground for the first one. It then hands the part to the level as a static part and hooks
 * contact handlers onto its pieces. Those handlers reach the building only through weak copies of
 * alive_, and they break pieces on vehicle contact, on other collisions or through a support beam.
 * Update counts down the crash-sound cooldown and marks broken pieces lying in a zone; the
 * measures then read the pieces' broken, inZone and unsafe flags.
 */
#include "world/buildings/qwBuilding.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/CollisionHandler.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/qwVehicle.h"
#include "world/buildings/qwParts.h"
#include "world/level/LevelLoading.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"
#include "world/terrain/qwTerrain.h"

namespace {

// Starts every refusal message, including the ones FindTarget gives, so all of them read as coming
// from AddBuildingPiece.
constexpr const char* kMessagePrefix = "[qwBuilding::AddBuildingPiece] ";
// The hitter loses this much speed per kilogram of the piece it breaks.
constexpr float kSlowingPerKilogram = 0.04f * 6.3f;

// Null when the object has no first body or that body has no rigid body. The pose and identity
// helpers below build on this.
kit::RigidBody* FirstRigidBody(const PhysicalObject& object)
{
    PhysicsBody* body = object.GetFirstBody();
    return body ? body->GetRigidBody() : nullptr;
}

// Without a rigid body this is a default-constructed transform, so an object with no body yields
// attach points that go through that default pose.
kit::Transform FirstBodyPose(const PhysicalObject& object)
{
    const kit::RigidBody* body = FirstRigidBody(object);
    return body ? body->GetTransform() : kit::Transform{};
}

// Undoes a pose that rotates and then translates: it subtracts the frame's position, then rotates
// by the conjugate, which is the inverse rotation for a unit quaternion.
qwVector3 ToLocal(const kit::Transform& frame, const qwVector3& world)
{
    return kit::Rotate(kit::Conjugate(frame.rotation), world - frame.position);
}

// Says why a piece was refused; the piece's light-effects bracket ends with it.
void Refuse(const std::string& message)
{
    qw::DebugOutput(kMessagePrefix + message + "\n");
    PhysicalObject::SetLightEffects(false);
}

// The part with its model's points, kept in the first body's frame while the part moves into place.
qwRefPtr<qwParts> LoadPiece(const qwBuilding::PieceArgs& args)
{
    // Only the sign of args.value steers WatchPieces (a negative one leaves the pieces solid). The
    // part stores the magnitude, which BreakPiece spreads over the pieces as damage.
    qwRefPtr<qwParts> part(new qwParts(args.modelFile));
    part->SetName(args.name);
    part->value = std::fabs(args.value);
    if (!args.altTexture.empty())
        part->UseAltTexture(args.altTexture);
    const QM_File* file = part->GetModelFile();
    // A part with no model file comes back without attach points; AddBuildingPiece checks the file
    // again and refuses the part.
    if (!file)
        return part;
    // The points are made local to the pose the part loaded in. After PlacePiece turns and moves
    // the part, running them through the new pose gives their world positions.
    const kit::Transform loaded = FirstBodyPose(*part);
    std::vector<qwVector3>& points = part->AttachPoints();
    // Reads points by index until the file returns null, so the vector keeps the file's order and
    // an index from FindAttachmentPoint picks the same point out of AttachPoints().
    for (int i = 0;; ++i) {
        const QM_AttachmentPt* point = file->GetAttachmentPoint(i);
        if (!point)
            break;
        const float* p = point->GetPosition();
        points.push_back(ToLocal(loaded, qwVector3(p[0], p[1], p[2])));
    }
    return part;
}

BuildingPhantomEvent MakeEvent(PhysicalObject* object1, PhysicalObject* object2, bool phantom1, bool phantom2,
                               kit::Primitive* primitive1, kit::Primitive* primitive2)
{
    return {object1, object2, phantom1, phantom2, primitive1, primitive2};
}

} // namespace

// alive_ points at this building. The handlers keep only weak copies, which expire when the
// building and its alive_ are destroyed.
qwBuilding::qwBuilding(const qwVector3& position, float yaw, qwLevel* level)
    : position_(position), yaw_(yaw), level_(level), alive_(std::make_shared<qwBuilding*>(this))
{
}

qwBuilding::~qwBuilding() = default;

void qwBuilding::Update(float dt)
{
    // The cooldown may run below zero; Crash only asks whether it is still positive.
    if (crashCooldown_ > 0.0f)
        crashCooldown_ -= dt;
    // Runs every frame, so a broken piece that comes to rest inside a zone is counted even if the
    // zone watcher never reported it.
    RecordBrokenPiecesInZone();
}

qwParts* qwBuilding::AddBuildingPiece(const PieceArgs& args)
{
    // These returns come before the light-effects bracket opens, so nothing needs closing. A NaN
    // or infinite angle or value loads nothing.
    if (!level_ || level_->IsDestroyed() || !kit::IsFinite({args.angle, args.value}))
        return nullptr;
    // Opens the light-effects bracket for loading. Each later exit closes it: the refusals through
    // Refuse, success at the next SetLightEffects(false).
    PhysicalObject::SetLightEffects(true);
    WorldEnvironment::Get().App().SpinLoadingTire();
    qwRefPtr<qwParts> part = LoadPiece(args);
    // A missing model is reported to the level first and then refused, so the part is never added.
    if (!part->GetModelFile()) {
        level_->ReportMissingModel(*part);
        Refuse("Could not get QMF: " + args.modelFile);
        return nullptr;
    }
    qwVector3 target;
    // FindTarget has already written the reason and closed the bracket.
    if (!FindTarget(args, target))
        return nullptr;
    PlacePiece(*part, args, target);

    part->ActivateBodies(false);
    PhysicalObject::SetLightEffects(false);
    // From here the level holds the part. The building's lists and firstPart_ keep plain pointers
    // to it, which ForgetPart clears.
    level_->AddStaticPart(part.Get(), true);
    // Only parts_ is searched for TO pieces. A support can be the first piece but never serves as
    // a TO piece.
    if (!firstPart_)
        firstPart_ = part.Get();
    (args.isSupport ? supports_ : parts_).push_back(part.Get());
    // Read later by AttachSupports, which must run after every support is added.
    part->attachToSupports = args.attachToSupports;
    WriteLoadingLine("AddBuildingPiece");

    // Pieces must exist before FindEdges and WatchPieces, which both walk them by index.
    part->CreatePieces();
    if (args.edgeDetection)
        part->FindEdges();
    // A part named exactly "floor" gets no phantom watcher, and OnPhantomContact ignores it.
    part->isFloor = args.name == "floor";
    WatchPieces(*part, args);
    return part.Get();
}

bool qwBuilding::FindTarget(const PieceArgs& args, qwVector3& target) const
{
    if (!firstPart_) {
        // The first piece goes onto the terrain under the building's position. For a building at x
        // 5, z 8 with ground height 2, the target is (5, 2, 8).
        target = qwVector3(position_.x, level_->GetHeight(position_.x, position_.z), position_.z);
        return true;
    }
    // With duplicate names, the earliest part added wins.
    const auto found =
        std::find_if(parts_.begin(), parts_.end(), [&](const qwParts* p) { return p->GetName() == args.toPiece; });
    if (found == parts_.end()) {
        Refuse("Could not find piece: " + args.toPiece);
        return false;
    }
    const qwParts& to = **found;
    const QM_File* toFile = to.GetModelFile();
    // A part with no model file or an unknown point name yields -1.
    const std::int32_t index = toFile ? toFile->FindAttachmentPoint(args.toPoint.c_str()) : -1;
    if (index < 0 || std::size_t(index) >= to.AttachPoints().size()) {
        Refuse("Could not find TO attach point " + args.toPoint + "in piece: " + args.toPiece);
        return false;
    }
    // Points of placed parts are already in world space (PlacePiece converts them), so this is a
    // world position.
    target = to.GetAttachPoint(index);
    return true;
}

void qwBuilding::PlacePiece(qwParts& part, const PieceArgs& args, const qwVector3& target) const
{
    qwQuaternion turn;
    // Degrees become radians and are added to the building's yaw, turning about +Y. An angle of 90
    // with yaw 0 gives 90 × 0.017453289 ≈ 1.5708 radians.
    turn.SetAxisAngle(args.angle * kDegreesToRadians + yaw_, qwVector3(0.0f, 1.0f, 0.0f));
    part.RotateAbout(part.GetFirstBody(), turn.v.x, turn.v.y, turn.v.z, turn.w);

    // The FROM point through the first body's pose now; a missing one is the body's origin.
    std::vector<qwVector3>& points = part.AttachPoints();
    // This pose already includes the turn, while the points are still local to the loaded pose, so
    // TransformPoint places the FROM point where it now is.
    kit::Transform pose = FirstBodyPose(part);
    const std::int32_t fromIndex = part.GetModelFile()->FindAttachmentPoint(args.fromPoint.c_str());
    const qwVector3 from = fromIndex >= 0 && std::size_t(fromIndex) < points.size()
                               ? kit::TransformPoint(pose, points[std::size_t(fromIndex)])
                               : pose.position;
    // The translation that lands FROM on the target. FROM (1, 0, 2) and target (4, 3, 2) give a
    // move of (3, 3, 0).
    const qwVector3 move = target - from;
    part.Translate(move.x, move.y, move.z);
    // Turns every attach point to world space with the final pose. The points must still be local
    // on entry; a second call would apply the pose twice.
    pose = FirstBodyPose(part);
    for (qwVector3& point : points)
        point = kit::TransformPoint(pose, point);
}

void qwBuilding::WatchPieces(qwParts& part, const PieceArgs& args)
{
    // Each handler captures this weak copy, never the building itself.
    const std::weak_ptr<qwBuilding*> alive = alive_;
    for (std::int32_t i = 0; i < part.GetPieceCount(); ++i) {
        kit::Primitive* primitive = part.GetPiece(i)->primitive;
        kit::RigidBody* body = primitive->GetRigidBody();
        if (args.edgeDetection) {
            if (!part.isFloor) {
                // Handlers and BreakPiece identify a piece by kFirstPieceId plus its index, not by
                // the bare index.
                const std::int32_t id = qwParts::kFirstPieceId + i;
                // Vehicle contacts with edge-detected pieces reach OnPhantomContact through this
                // watcher.
                level_->Objects().AddPhantomWatcher(primitive, [alive, id](int, int32_t, PhysicalObject* o1,
                                                                           PhysicalObject* o2, bool ph1, bool ph2,
                                                                           kit::Primitive* p1, kit::Primitive* p2) {
                    if (const auto self = alive.lock())
                        (*self)->OnPhantomContact(id, MakeEvent(o1, o2, ph1, ph2, p1, p2));
                });
            }
            // Makes the piece a phantom only for a non-negative value. OnPhantomContact and
            // ReleaseSupported turn the phantom off again when the piece breaks.
            if (args.value >= 0.0f && body)
                body->SetPhantom(true);
        } else {
            // Without edge detection, pieces break through OnCollision, which skips vehicles,
            // terrain, safe props and this building's own parts.
            level_->Objects().AddCollisionCallback(
                primitive,
                [alive](CollisionEvent event, int32_t) {
                    if (const auto self = alive.lock())
                        (*self)->OnCollision(event);
                },
                0);
        }
        // Every piece starts pinned; each break path unpins the piece it breaks.
        if (body)
            body->SetPinned(true);
    }

    // Only a support with a primitive named "support_beam" is watched for vehicles running into
    // it.
    if (args.isSupport)
        if (kit::Primitive* beam = part.FindPrimitive("support_beam"))
            level_->Objects().AddPhantomWatcher(beam,
                                                [alive](int, int32_t, PhysicalObject* o1, PhysicalObject* o2, bool ph1,
                                                        bool ph2, kit::Primitive* p1, kit::Primitive* p2) {
                                                    if (const auto self = alive.lock())
                                                        (*self)->OnSupportContact(MakeEvent(o1, o2, ph1, ph2, p1, p2));
                                                });
}

void qwBuilding::AttachSupports()
{
    // Parts not flagged attachToSupports stay free of every support.
    for (qwParts* part : parts_)
        if (part->attachToSupports)
            part->AttachToSupports(supports_);
}

void qwBuilding::SetBuildingZone(kit::RigidBody* zone)
{
    // Set before any check, so even a null or empty zone switches the measures over to zone
    // counting.
    hasBuildingZone_ = true;
    if (!zone || !level_ || zone->GetPrimitives().empty())
        return;
    if (const Physics* physics = Physics::GetInstance()) {
        // Zones from an earlier physics generation are dropped, so zones_ only ever holds bodies
        // of the current world. With no Physics instance the zone is not kept, but it is still
        // watched.
        if (physics->GetGeneration() != zonesGeneration_)
            zones_.clear();
        zonesGeneration_ = physics->GetGeneration();
        zones_.push_back(zone);
    }
    const std::weak_ptr<qwBuilding*> alive = alive_;
    // Only the zone body's first primitive is watched.
    level_->Objects().AddPhantomWatcher(zone->GetPrimitives().front().get(),
                                        [alive](int direction, int32_t, PhysicalObject* o1, PhysicalObject* o2,
                                                bool ph1, bool ph2, kit::Primitive* p1, kit::Primitive* p2) {
                                            if (const auto self = alive.lock())
                                                (*self)->OnZoneContact(direction, MakeEvent(o1, o2, ph1, ph2, p1, p2));
                                        });
}

void qwBuilding::ForgetPart(const PhysicalObject* part)
{
    // Every physical object leaving the level passes here; only this building's own parts are
    // parts at all.
    const bool mine = std::erase(parts_, part) + std::erase(supports_, part) > 0;
    if (!mine)
        return;
    // With firstPart_ cleared, the next AddBuildingPiece places its part on the ground as if it
    // were the first.
    if (firstPart_ == part)
        firstPart_ = nullptr;
    // Supports drop their records of the part, so ReleaseSupported never reaches it.
    for (qwParts* support : supports_)
        support->ForgetSupported(static_cast<const qwParts*>(part));
}

// ---- Finders ----

qwParts* qwBuilding::FindPartByBody(const kit::RigidBody* body) const
{
    if (!body)
        return nullptr;
    // Searches parts_ only, never supports_; the first part that owns the body wins.
    for (qwParts* part : parts_)
        if (part->OwnsRigidBody(body))
            return part;
    return nullptr;
}

qwParts* qwBuilding::FindPartByPrimitive(const kit::Primitive* primitive) const
{
    if (!primitive)
        return nullptr;
    // Unlike FindPartByBody, this also matches a primitive the part owns directly.
    for (qwParts* part : parts_)
        if (part->OwnsRigidBodyOrPrimitive(primitive))
            return part;
    return nullptr;
}

qwParts* qwBuilding::FindSupportByBody(const kit::RigidBody* body) const
{
    if (!body)
        return nullptr;
    for (qwParts* support : supports_)
        if (support->OwnsRigidBody(body))
            return support;
    return nullptr;
}

bool qwBuilding::IsVehicleBody(const kit::RigidBody* body) const
{
    if (!body || !level_)
        return false;
    // Walks the level's vehicles by index until GetVehicle returns null.
    for (int i = 0;; ++i) {
        const qwVehicle* vehicle = level_->GetVehicle(i);
        if (!vehicle)
            return false;
        if (vehicle->OwnsRigidBody(body))
            return true;
    }
}

qwParts* qwBuilding::GetPart(std::int32_t index) const
{
    // An out-of-range index gives null.
    return index >= 0 && std::size_t(index) < parts_.size() ? parts_[std::size_t(index)] : nullptr;
}

// ---- Handlers ----

void qwBuilding::Crash()
{
    // With kCrashCooldown 0.85, two contacts 0.5 seconds apart play one sound.
    if (crashCooldown_ > 0.0f)
        return;
    WorldEnvironment::Get().Sound().PlayOnce(kCrashSounds[RandomInt(6)], 0, false, qwVector3());
    crashCooldown_ = kCrashCooldown;
}

void qwBuilding::OnPhantomContact(std::int32_t pieceId, const BuildingPhantomEvent& event)
{
    // Only a contact between one phantom and one non-phantom primitive counts.
    if (!event.primitive1 || !event.primitive2 || event.phantom1 == event.phantom2)
        return;
    kit::RigidBody* body1 = event.primitive1->GetRigidBody();
    kit::RigidBody* body2 = event.primitive2->GetRigidBody();
    qwParts* part1 = FindPartByBody(body1);
    qwParts* part2 = FindPartByBody(body2);
    // Exactly one side must belong to this building's parts; a contact between two of its parts,
    // or with none of them, is ignored.
    if ((part1 != nullptr) == (part2 != nullptr))
        return;
    qwParts* part = part1 ? part1 : part2;
    kit::RigidBody* hitter = part1 ? body2 : body1;
    kit::Primitive* hitterPrimitive = part1 ? event.primitive2 : event.primitive1;
    // Only vehicles break phantom pieces here.
    if (!IsVehicleBody(hitter))
        return;

    // A crane that breaks a piece with anything but its ball swings its hook or cable into it.
    bool unsafe = false;
    const PhysicalObject* vehicle = level_->FindObjectByBody(hitter);
    // An unsafe break is recorded on the piece, and CountUnsafePieces counts it.
    if (vehicle && (vehicle->GetName() == "CraneWreckingBall" || vehicle->GetName() == "CraneHook")) {
        const kit::Primitive* ball = vehicle->FindPrimitive("wreckingball");
        // Looks for the ball as a primitive first, then as the first primitive of a body named
        // "wreckingball".
        if (!ball)
            if (const PhysicsBody* body = vehicle->FindBody("wreckingball"))
                if (body->GetRigidBody() && !body->GetRigidBody()->GetPrimitives().empty())
                    ball = body->GetRigidBody()->GetPrimitives().front().get();
        // If no ball is found, ball stays null, so every crane hit counts as unsafe.
        unsafe = hitterPrimitive != ball;
    }
    // Floor pieces never break through a vehicle contact, and no crash sound plays for them.
    if (part->isFloor)
        return;
    Crash();

    const qwSubPart* piece = part->GetPiece(pieceId - qwParts::kFirstPieceId);
    kit::RigidBody* pieceBody = piece && piece->primitive ? piece->primitive->GetRigidBody() : nullptr;
    // The mass is read before the piece is freed; a piece with no body counts as 0 kg.
    const float mass = pieceBody ? pieceBody->GetMass() : 0.0f;
    if (pieceBody) {
        // Lets the piece fall freely and collide like any other body.
        pieceBody->SetPhantom(false);
        pieceBody->SetPinned(false);
    }
    // BreakPiece's result is not checked, so the hitter is slowed even when the piece was already
    // broken.
    part->BreakPiece(pieceId, unsafe);

    // The hitter pays for what it knocked loose, up to its whole speed.
    const qwVector3 v = hitter->GetLinearVelocity();
    const float speed = v.Length();
    // A hitter at rest or with a non-finite speed is left alone.
    if (speed <= 0.0f || !std::isfinite(speed))
        return;
    // Mass over kMaxSlowingMass counts as 25 kg: a 40 kg piece gives 25 × 0.252 = 6.3. A hitter
    // moving at 10 keeps its direction and drops to 3.7; one moving at 5 stops.
    const float loss = std::clamp(mass, 0.0f, kMaxSlowingMass) * kSlowingPerKilogram;
    hitter->SetLinearVelocity(loss < speed ? v - v * (loss / speed) : qwVector3());
}

void qwBuilding::OnCollision(const CollisionEvent& event)
{
    if (!event.primitiveA || !event.primitiveB || !level_)
        return;
    // Contacts with terrain primitives are ignored, whichever side they are on.
    if (const qwTerrain* terrain = level_->Terrain().Get()) {
        std::vector<kit::Primitive*> ground;
        terrain->GetPrimitives(ground);
        if (std::find(ground.begin(), ground.end(), event.primitiveA) != ground.end() ||
            std::find(ground.begin(), ground.end(), event.primitiveB) != ground.end())
            return;
    }
    // isA tells which primitive of the pair carries this callback, which is the piece.
    kit::Primitive* piecePrimitive = event.isA ? event.primitiveA : event.primitiveB;
    kit::Primitive* hitterPrimitive = event.isA ? event.primitiveB : event.primitiveA;
    qwParts* part = FindPartByBody(piecePrimitive->GetRigidBody());
    kit::RigidBody* hitter = hitterPrimitive->GetRigidBody();
    // The piece's body must belong to one of this building's parts, and the hitter must not.
    if (!part || FindPartByBody(hitter))
        return;
    // Vehicles are handled by the phantom path; props the level marks as building-safe break
    // nothing.
    if (IsVehicleBody(hitter) || level_->IsBuildingSafeProp(hitter))
        return;
    // The piece whose primitive was hit breaks, not the part's first one.
    const std::int32_t index = part->FindPiece(piecePrimitive);
    // A primitive the part never made into a piece breaks nothing.
    if (index < 0)
        return;
    // Non-edge pieces were never made phantoms, so unpinning them is enough to free them.
    if (kit::RigidBody* body = piecePrimitive->GetRigidBody())
        body->SetPinned(false);
    part->BreakPiece(qwParts::kFirstPieceId + index, false);
}

void qwBuilding::OnSupportContact(const BuildingPhantomEvent& event)
{
    // Only a contact between a phantom and a non-phantom counts, with both objects present.
    if (event.phantom1 == event.phantom2 || !event.object1 || !event.object2)
        return;
    // The phantom side is taken to be the beam, the other side the hitter.
    const PhysicalObject* beam = event.phantom1 ? event.object1 : event.object2;
    const PhysicalObject* other = event.phantom1 ? event.object2 : event.object1;
    if (!IsVehicleBody(FirstRigidBody(*other)))
        return;
    qwParts* support = FindSupportByBody(FirstRigidBody(*beam));
    // A support releases its pieces only once.
    if (!support || support->supportsReleased)
        return;
    support->ReleaseSupported();
    Crash();
}

// The direction of the contact is ignored; the piece is marked whichever way it goes.
void qwBuilding::OnZoneContact(int, const BuildingPhantomEvent& event)
{
    // A piece still standing is a ghost: it reaches nothing until it breaks free.
    if (event.phantom1 == event.phantom2)
        return;
    // The non-phantom side is the piece entering; it still has to be one of this building's parts.
    const kit::Primitive* entering = event.phantom1 ? event.primitive2 : event.primitive1;
    if (qwParts* part = FindPartByPrimitive(entering))
        part->SetInZone(entering, true);
}

void qwBuilding::RecordBrokenPiecesInZone()
{
    const Physics* physics = Physics::GetInstance();
    // Zones from an older physics generation are not compared against.
    if (zones_.empty() || !physics || physics->GetGeneration() != zonesGeneration_)
        return;
    // The comparisons are inclusive, so boxes that only touch count as overlapping.
    const auto overlap = [](const kit::Aabb& a, const kit::Aabb& b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
               a.min.z <= b.max.z && b.min.z <= a.max.z;
    };
    for (qwParts* part : parts_)
        for (std::int32_t i = 0; i < part->GetPieceCount(); ++i) {
            qwSubPart& piece = *part->GetPiece(i);
            const kit::RigidBody* body = piece.primitive ? piece.primitive->GetRigidBody() : nullptr;
            // Only broken pieces not yet marked are checked; a piece once in a zone stays marked.
            if (!piece.broken || piece.inZone || !body)
                continue;
            const kit::Aabb box = body->GetAabb();
            for (const kit::RigidBody* zone : zones_)
                if (overlap(box, zone->GetAabb()))
                    piece.inZone = true;
        }
}

// ---- Measures ----

template <class Count> std::int32_t qwBuilding::CountPieces(Count count) const
{
    // Counts over parts_ only, so support pieces never count.
    std::int32_t total = 0;
    for (const qwParts* part : parts_)
        for (std::int32_t i = 0; i < part->GetPieceCount(); ++i)
            if (count(*part->GetPiece(i)))
                ++total;
    return total;
}

float qwBuilding::GetDamage() const
{
    float total = 0.0f;
    for (const qwParts* part : parts_)
        total += std::fabs(part->damage);
    return total;
}

std::int32_t qwBuilding::CountPiecesInZone() const
{
    // Zero for a building without a zone.
    return hasBuildingZone_ ? CountPieces([](const qwSubPart& p) { return p.inZone; }) : 0;
}

std::int32_t qwBuilding::CountTargetPieces() const
{
    return hasBuildingZone_ ? CountPieces([](const qwSubPart&) { return true; }) : 0;
}

std::int32_t qwBuilding::CountUnsafePieces() const
{
    return hasBuildingZone_ ? CountPieces([](const qwSubPart& p) { return p.unsafe; }) : 0;
}

std::int32_t qwBuilding::CountStrayBrokenPieces() const
{
    // The reverse case: broken pieces count only for a building without a zone.
    return hasBuildingZone_ ? 0 : CountPieces([](const qwSubPart& p) { return p.broken; });
}

bool qwBuilding::IsDown() const
{
    // Only parts whose value is 0 must be fully broken. A building with no such parts counts as
    // down.
    for (const qwParts* part : parts_) {
        if (part->value != 0.0f)
            continue;
        for (std::int32_t i = 0; i < part->GetPieceCount(); ++i)
            if (!part->GetPiece(i)->broken)
                return false;
    }
    return true;
}
