// The level's props and trees: the two placement images, the kinds the scripts assign to their
// colours, the placement passes over the terrain, the placement zones, the roadway debris and the
// measures that read the props and the trees.

#include "world/props/LevelProps.h"

#include <cmath>

#include "physics/CollisionHandler.h"
#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/images/qwBmpImage.h"
#include "render/images/qwImageBytes.h"
#include "render/math/Matrix.h"
#include "services/base/IRefCountable.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/base/qwRandom.h"
#include "world/base/WorldEnvironment.h"
#include "world/buildings/qwBuilding.h"
#include "world/level/LevelLoading.h"
#include "world/level/qwLevel.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"
#include "world/props/qwModelBatch.h"
#include "world/props/qwModelHandler.h"
#include "world/props/qwTreePosBatch.h"
#include "world/terrain/qwTerrain.h"

namespace {

// Used to turn the kind's yaw, pitch and roll, which the scripts give in degrees, into the radians
// the quaternion builder takes.
constexpr float kDegreesToRadians = 0.017453289f;
constexpr float kRaise = 0.1f;
// Scales a runtime random number by about 1/32767, so a draw of 32767 gives u = 1 and a draw of 0
// gives u = 0.
constexpr float kRuntimeRandToUnit = 0.00003051851f;
// Tree sizes from the scripts are in hundredths: a size of 1000 becomes a billboard of size 10.
constexpr float kTreeSizeUnit = 0.01f;
constexpr const char* kBrickSkid = "Resources/Levels/Models/brick_skid_v2.qmf";
constexpr const char* kPortaPotty = "Resources/Levels/Models/porta_potty.qmf";
constexpr const char* kWoodCrate = "Resources/Levels/Models/wood_crate.qmf";

// The type tag the scripts' zone operations select props by.
int PropType(const std::string& model)
{
    // The lookup is an exact string match on the model path, so the same model named by a
    // different path, for example with other slashes, gets no tag.
    static const struct
    {
        const char* model;
        int type;
    } kTypes[] = {{"Resources/Levels/Models/plywood_skid.qmf", 4},
                  {kWoodCrate, 4},
                  {"Resources/Levels/Models/ac_unit.qmf", 4},
                  {"Resources/Levels/Models/log1.qmf", 6},
                  {"Resources/Levels/Models/log2.qmf", 6},
                  {"Resources/Levels/Models/log3.qmf", 6},
                  {"Resources/Levels/Models/flatbed_trailer.qmf", 7},
                  {kBrickSkid, 8}};
    // The table is scanned in order and the first match wins; with eight entries a linear search
    // costs nothing next to loading the model.
    for (const auto& entry : kTypes)
        if (model == entry.model)
            return entry.type;
    // Models not in the table get tag 0, so the zone operations select them by no other tag.
    return 0;
}

// The scripts give red, green, blue, but BMP pixels are stored blue, green, red; storing the
// colour reversed lets ForEachPlacement compare the three bytes directly.
void SetColour(std::uint8_t (&colour)[3], int r, int g, int b)
{
    colour[0] = static_cast<std::uint8_t>(b);
    colour[1] = static_cast<std::uint8_t>(g);
    colour[2] = static_cast<std::uint8_t>(r);
}

// A placement image: 24-bit as it stands, 32-bit read without its alpha, any other depth refused.
// The longest side a placement map may have; larger ones are someone's mistake, not a jobsite.
constexpr std::uint32_t kMaxPlacementSide = 4096;

// The placement image, or null with the cause.
qwImage* LoadPlacementImage(const std::string& file, std::string& cause)
{
    // The caller gets the image with this one reference and must Release it; on any refusal that
    // reference is dropped here.
    auto* image = new qwBmpImage();
    image->Retain();
    // The caller must pass an empty cause, because success is decided by whether cause is still
    // empty at the end.
    if (!image->ReadFile(file)) {
        cause = qw::DescribeFileProblem(file, qw::kMaxImageFileBytes);
        // When no file problem can be named, the file exists but did not parse, so the cause says
        // it is not a readable BMP.
        if (cause.empty())
            cause = "it is not a BMP image the game reads";
    } else if (const std::uint32_t bits = image->GetBitsPerPixel(); (bits != 24 && bits != 32) || !image->GetPixels()) {
        cause = "it is a " + std::to_string(bits) + "-bit image; placement images are 24-bit";
    } else if (const std::uint32_t w = image->GetWidth(), h = image->GetHeight();
               w < 2 || h < 2 || w > kMaxPlacementSide || h > kMaxPlacementSide) {
        cause = "it is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; a placement map is 2 to " +
                std::to_string(kMaxPlacementSide) + " pixels a side";
    }
    // Empty cause means every check passed: readable, 24- or 32-bit with pixels, and each side
    // from 2 to kMaxPlacementSide.
    if (cause.empty())
        return image;
    image->Release();
    return nullptr;
}

// A placement map is laid one pixel on each height-map sample, centred: one drawn for other ground
// (a side under half or over twice the height map's) puts what was drawn at its edges far from
// where it was meant, off the ground or crowded into its middle. Why it does not fit, or "".
std::string PlacementMisfit(const qwImage& image, const qwTerrain& terrain)
{
    // Widths go to 64 bits so that doubling a side near the integer limit cannot overflow.
    const std::int64_t w = image.GetWidth(), h = image.GetHeight();
    const std::int64_t mw = terrain.Grid().columns, mh = terrain.Grid().rows;
    // Example: a 256 x 256 height map takes images from 128 to 512 pixels a side; a 100-pixel-wide
    // image is refused because 200 < 256.
    if (2 * w >= mw && w <= 2 * mw && 2 * h >= mh && h <= 2 * mh)
        return {};
    return "it is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, its ground's height map " +
           std::to_string(mw) + " x " + std::to_string(mh) +
           "; a placement map is drawn at its height map's size (half to twice it a side)";
}

// The placement grid: every non-black pixel of the image, in rows, maps to a point of the terrain
// (pixels, not cells: an image of the map's size stops short of the far edge; a larger image
// reaches beyond it), and every kind of the pixel's colour places one copy there, in kind order.
template <class Kind, class Place>
void ForEachPlacement(const qwImage& image, const qwTerrain& terrain, const std::vector<std::unique_ptr<Kind>>& kinds,
                      Place place)
{
    const std::uint8_t* pixels = image.GetPixels();
    const std::int64_t w = image.GetWidth(), h = image.GetHeight();
    const std::int64_t mw = terrain.Grid().columns, mh = terrain.Grid().rows;
    const std::size_t stride = image.GetBitsPerPixel() / 8;
    if (!pixels || mw <= 0 || mh <= 0 || stride < 3)
        return;
    // The image is centred on the grid by half the size difference, truncated toward zero: w = 300
    // and mw = 256 give 22, so pixel 22 lands at x = 0 and pixels 0 to 21 land at negative x, off
    // the terrain.
    const auto offsetX = static_cast<std::int64_t>(double(w - mw) * 0.5);
    const auto offsetZ = static_cast<std::int64_t>(double(h - mh) * 0.5);
    // One pixel step equals one height-map sample; a terrain 512 wide with 256 columns puts pixels
    // 2 units apart.
    const float scaleX = terrain.Grid().sizeX / float(mw);
    const float scaleZ = terrain.Grid().sizeZ / float(mh);
    for (std::int64_t j = 0; j < h; ++j)
        for (std::int64_t i = 0; i < w; ++i) {
            const std::uint8_t* pixel = pixels + std::size_t(j * w + i) * stride;
            // Pure black means nothing is placed, so no kind can ever be assigned black.
            if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0)
                continue;
            const float x = float(i - offsetX) * scaleX;
            const float z = float(j - offsetZ) * scaleZ;
            // Every kind matching the colour places a copy, so two kinds sharing a colour stack at
            // the same point, in the order they were assigned.
            for (const auto& kind : kinds)
                if (kind->colour[0] == pixel[0] && kind->colour[1] == pixel[1] && kind->colour[2] == pixel[2])
                    place(*kind, x, z);
        }
}

} // namespace

LevelProps::LevelProps(qwLevel& level) : level_(level) {}

LevelProps::~LevelProps()
{
    Reset();
}

void LevelProps::Start()
{
    modelHandler_ = std::make_unique<qwModelHandler>(&level_);
}

bool LevelProps::SetPlacementImage(Placement& slot, const std::string& file)
{
    // A destroyed level takes no more loading calls; the caller sees false just as for a refused
    // file.
    if (level_.IsDestroyed())
        return false;
    // The old image stays, but a jobsite whose map was refused lacks its props or trees.
    std::string cause;
    qwImage* image = LoadPlacementImage(file, cause);
    if (!image) {
        level_.ReportBuildFault(file, cause);
        return false;
    }
    // The old image is released only after the new one has loaded, so a refused file leaves the
    // slot as it was.
    if (slot.image)
        slot.image->Release();
    slot.image = image;
    slot.file = file;
    return true;
}

const qwImage* LevelProps::FittingImage(const Placement& slot, const qwTerrain& terrain)
{
    if (!slot.image)
        return nullptr;
    // The fit is checked against the terrain actually built, and is checked again each time a
    // placement pass runs.
    if (std::string cause = PlacementMisfit(*slot.image, terrain); !cause.empty()) {
        level_.ReportBuildFault(slot.file, cause);
        return nullptr;
    }
    return slot.image;
}

bool LevelProps::SetPropImage(const std::string& file)
{
    StartLoadingStep();
    // The loading line is written only when the image is taken; a refusal has already been
    // reported as a build fault.
    if (!SetPlacementImage(propImage_, file))
        return false;
    WriteLoadingLine("SetQMFPlacementBitmap");
    return true;
}

bool LevelProps::SetTreeImage(const std::string& file)
{
    return SetPlacementImage(treeImage_, file);
}

bool LevelProps::AssignProp(const std::string& modelFile, int r, int g, int b, float yaw, float pitch, float roll,
                            float breakSpeed, float lightDamage, float heightOffset, int zoneId, float looseDamage)
{
    // Non-finite angles or damages would spread NaN into the transform and the physics, so the
    // whole kind is refused.
    if (level_.IsDestroyed() || !kit::IsFinite({yaw, pitch, roll, breakSpeed, lightDamage, heightOffset, looseDamage}))
        return false;
    auto kind = std::make_unique<qwModelBatch>();
    kind->modelFile = modelFile;
    SetColour(kind->colour, r, g, b);
    kind->yaw = yaw;
    kind->pitch = pitch;
    kind->roll = roll;
    kind->breakSpeed = breakSpeed;
    kind->lightDamage = lightDamage;
    kind->heightOffset = heightOffset;
    kind->zoneId = zoneId;
    kind->looseDamage = looseDamage;
    propKinds_.push_back(std::move(kind));
    return true;
}

bool LevelProps::AssignTree(const std::string& texture, int r, int g, int b, float smallest, float largest,
                            int breakable, float damage)
{
    if (level_.IsDestroyed() || !kit::IsFinite({smallest, largest, damage}) || smallest < 0.0f || largest < 0.0f)
        return false;
    auto kind = std::make_unique<qwTreePosBatch>();
    kind->texture = texture;
    SetColour(kind->colour, r, g, b);
    kind->smallest = smallest;
    kind->largest = largest;
    kind->damage = damage;
    kind->breakable = breakable != 0;
    // A kind equal in texture, colour and size range to one already assigned is dropped but still
    // reported as success; the first kind's breakable flag and damage stand, and no tree is placed
    // twice per pixel.
    for (const auto& other : treeKinds_)
        if (other->texture == kind->texture && std::equal(other->colour, other->colour + 3, kind->colour) &&
            other->smallest == kind->smallest && other->largest == kind->largest)
            return true;
    treeKinds_.push_back(std::move(kind));
    return true;
}

void LevelProps::PlaceProps()
{
    StartLoadingStep();
    const qwTerrain* terrain = level_.Terrain().Built();
    // Without a built terrain there are no heights or grid to place on, so the pass is silently
    // skipped.
    if (level_.IsDestroyed() || !propImage_.image || !terrain)
        return;
    const qwImage* image = FittingImage(propImage_, *terrain);
    if (!image)
        return;
    const bool freePlay = WorldEnvironment::Get().Jobsite().GameMode() == IWorldJobsite::kFreePlay;
    qwModelHandler* handler = modelHandler_.get();
    ForEachPlacement(*image, *terrain, propKinds_, [&](qwModelBatch& kind, float x, float z) {
        // In free play brick skids are never placed.
        if (freePlay && kind.modelFile == kBrickSkid)
            return;
        // kRaise lifts each prop a little above the ground and the kind's own height offset.
        const qwVector3 position(x, level_.GetHeight(x, z) + kind.heightOffset + kRaise, z);
        const qwQuaternion rotation = FromXyzw(math::QuaternionRotationYawPitchRoll(
            kind.yaw * kDegreesToRadians, kind.pitch * kDegreesToRadians, kind.roll * kDegreesToRadians));

        qwRefPtr<PhysicalObject> object(new PhysicalObject(kind.modelFile));
        object->SetName(kind.modelFile);
        kind.lastPlaced = object.Get();
        level_.ReportMissingModel(*object);
        object->SetType(PropType(kind.modelFile));
        std::vector<kit::Primitive*> primitives;
        object->ForEachPrimitive(primitives, false, true);
        // The accuracy points are read while the object still stands where its model put it.
        const std::int32_t id = handler->AddHandledModel(kind);
        object->Translate(position.x, position.y, position.z);
        object->SetRotation(rotation.v.x, rotation.v.y, rotation.v.z, rotation.w);
        // After the move, which wakes the bodies.
        object->ActivateBodies(kind.breakSpeed == -1.0f);
        level_.AddPhysicalObject(object.Get(), true);

        if (kind.modelFile == kPortaPotty)
            if (PottyManager* potties = PottyManager::GetInstance())
                potties->AddPotty(level_, object.Get());
        if (kind.modelFile == kWoodCrate)
            level_.Objects().AddBuildingSafeProp(object.Get());
        // Only kinds that can break or be damaged when loose forward impacts; the callback
        // captures the handler and the id, so impacts reach this placement's record.
        if (kind.breakSpeed > 0.0f || kind.looseDamage > 0.0f)
            for (kit::Primitive* primitive : primitives)
                level_.Objects().AddCollisionCallback(
                    primitive, [handler, id](CollisionEvent event, int32_t) { handler->OnImpact(id, event); }, 0);
        // Breakable props are pinned in place; their callbacks stay registered.
        if (kind.breakSpeed > 0.0f)
            object->SetPinned(true);
    });
    WriteLoadingLine("PlaceQMFs");
}

void LevelProps::PlaceTrees()
{
    StartLoadingStep();
    const qwTerrain* terrain = level_.Terrain().Built();
    if (level_.IsDestroyed() || !treeImage_.image || !terrain)
        return;
    const qwImage* image = FittingImage(treeImage_, *terrain);
    if (!image)
        return;
    const float width = terrain->Grid().sizeX, depth = terrain->Grid().sizeZ;
    const int detail = WorldEnvironment::Get().App().GetGraphicDetail();
    ForEachPlacement(*image, *terrain, treeKinds_, [&](const qwTreePosBatch& kind, float x, float z) {
        qwVector3 position(x, level_.GetHeight(x, z), z);
        // With u in 0 to 1, size is linear between smallest and largest: smallest 800, largest
        // 1200 and u = 0.5 give (800 + 0.5 × 400) × 0.01 = 10.
        const float u = float(qw::RuntimeRand()) * kRuntimeRandToUnit;
        const float size = (kind.smallest + u * (kind.largest - kind.smallest)) * kTreeSizeUnit;
        bool breakable = kind.breakable;
        // Trees placed off the terrain, which a larger image can reach, are never breakable, and
        // at graphic detail 0 they are skipped entirely.
        if (x < 0.0f || z < 0.0f || x > width || z > depth) {
            breakable = false;
            if (detail == 0)
                return;
        }
        position.y += kRaise;
        qwBillboard* billboard = level_.AddBillboard(kind.texture, size, position);
        // Every placed tree gets a billboard; only breakable ones get the box object and join the
        // tree manager.
        if (!breakable)
            return;
        PhysicalObject* box = level_.CreatePhysicalObject(kTreeBoxModel, position, qwQuaternion(), 0, false);
        if (TreeManager* trees = TreeManager::GetInstance())
            trees->AddTree(level_, position, size, breakable, kind.texture, billboard, box, kind.damage);
    });
    WriteLoadingLine("PlaceTrees");
    WorldEnvironment::Get().App().SpinLoadingTire();
}

void LevelProps::AddPlacementZone(int id, const qwVector3& size, const qwVector3& position)
{
    // Before Start there is no handler, so zones added then are dropped.
    if (modelHandler_)
        modelHandler_->AddPlacementZone(id, size, position);
}

// ---- Measures ----

float LevelProps::PlacementAccuracy() const
{
    if (!modelHandler_)
        return 0.0f;
    std::int32_t inside = 0, total = 0;
    modelHandler_->CountAskedPoints(inside, total);
    // With no points asked the accuracy is 0, not a division by zero; otherwise it is a
    // percentage, 3 of 4 points inside giving 75.
    if (total <= 0)
        return 0.0f;
    return float(inside) / float(total) * 100.0f;
}

void LevelProps::SetPlacementsAsked(int count)
{
    if (modelHandler_)
        modelHandler_->SetPlacementsAsked(count);
}

float LevelProps::PlacementPointScore() const
{
    const std::int32_t inside = modelHandler_ ? modelHandler_->CountPointsInZones() : 0;
    // Each point inside a zone is worth 100/30: 30 points score 100, 15 score 50.
    return float(inside) * 0.033333335f * 100.0f;
}

float LevelProps::Damages(const std::vector<qwBuilding*>& buildings) const
{
    // Total damage adds the props' damage from the handler, each building's damage and the broken
    // trees' damage; a missing handler or tree manager contributes 0.
    float total = modelHandler_ ? modelHandler_->GetDamage() : 0.0f;
    for (const qwBuilding* building : buildings)
        total += building->GetDamage();
    const TreeManager* trees = TreeManager::GetInstance();
    return total + (trees ? trees->GetBrokenDamage() : 0.0f);
}

// ---- Roadway debris ----

void LevelProps::DumpRoadwayDebris()
{
    debrisOn_ = true;
    // Restarting resets the clock and makes the first cone fall on the next update with a positive
    // dt.
    debrisClock_ = 0.0f;
    nextConeTime_ = 0.0f;
}

void LevelProps::UpdateRoadwayDebris(float dt)
{
    if (!debrisOn_)
        return;
    debrisClock_ += dt;
    // At most one cone falls per update, so a long frame does not catch up on missed cones.
    if (debrisClock_ > nextConeTime_) {
        nextConeTime_ = debrisClock_ + kConeInterval;
        // The cone scheduled past kDebrisEnd still falls now; only later ones are stopped.
        if (nextConeTime_ >= kDebrisEnd)
            debrisOn_ = false;
        DropRoadwayCone();
    }
}

void LevelProps::DropRoadwayCone()
{
    auto* truck = dynamic_cast<PhysicalObject*>(level_.FindObject("DumpTruck"));
    PhysicsBody* body = truck ? truck->FindBody("body_sim") : nullptr;
    const kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
    // If the truck, its body or its rigid body is missing, no cone is dropped and the debris run
    // continues.
    if (!rigid)
        return;
    const kit::Transform pose = rigid->GetTransform();
    // The body's down vector follows the truck's tilt, so the drop point moves with the body's
    // orientation.
    const qwVector3 down = kit::Rotate(pose.rotation, qwVector3(0.0f, -1.0f, 0.0f));
    // The cone starts 12 units above the body's origin and then 3 units along the body's down
    // direction.
    const qwVector3 drop = pose.position + qwVector3(0.0f, 12.0f, 0.0f) + down * 3.0f;
    level_.CreatePhysicalObject(kConeModel, drop, qwQuaternion(), 1, true);
}

void LevelProps::Reset()
{
    // The slot is emptied before its reference is released, so the slot never holds a released
    // image.
    for (Placement* slot : {&treeImage_, &propImage_}) {
        if (qwImage* held = std::exchange(slot->image, nullptr))
            held->Release();
        slot->file.clear();
    }
    treeKinds_.clear();
    propKinds_.clear();
    // The handler goes last, after the kinds it was given, leaving the measures at 0 until Start
    // runs again.
    modelHandler_.reset();
}
