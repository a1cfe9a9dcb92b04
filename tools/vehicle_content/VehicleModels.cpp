#include "tools/vehicle_content/VehicleModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/ContentFiles.h"
#include "tools/content/ModelBuilder.h"
#include "tools/vehicle_content/VehicleKinds.h"

namespace vehicle_content {

namespace {

using content::MakeNodeTM;
using content::ModelBuilder;

// Hinge axes. A hinge's motor turns its second body positively about the axis (right-hand rule)
// for a positive speed, and the handlers' speeds are negative, so a positive drive turns it
// positively. Raising an arm that reaches forward is a turn about -y; turning left about +z.
const Vec3 kUp{0.0f, 0.0f, 1.0f};
const Vec3 kDown{0.0f, 0.0f, -1.0f};
const Vec3 kLeftward{0.0f, 1.0f, 0.0f};
const Vec3 kRightward{0.0f, -1.0f, 0.0f};
const Vec3 kAlong{1.0f, 0.0f, 0.0f};

Vec3 Add(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Moves a shape's vertices off its node, for bodies whose origin is not their centre.
void Shift(QM_GeoObject& geo, const Vec3& by)
{
    for (QM_Point3& v : geo.mesh.vertices) {
        v.x += by[0];
        v.y += by[1];
        v.z += by[2];
    }
}

// Lays a unit box out as a beam from one point to another, its vertices relative to origin.
void ShapeBeam(QM_GeoObject& shape, const Vec3& from, const Vec3& to, float width, float height, const Vec3& origin)
{
    Vec3 d = Sub(to, from);
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    d = {d[0] / length, d[1] / length, d[2] / length};
    // Across: up x along (y for a vertical beam); up again: along x across. A right-handed frame
    // keeps the faces turned outwards.
    Vec3 s{-d[1], d[0], 0.0f};
    float sl = std::sqrt(s[0] * s[0] + s[1] * s[1]);
    if (sl < 1e-4f) {
        s = {0.0f, 1.0f, 0.0f};
        sl = 1.0f;
    }
    s = {s[0] / sl, s[1] / sl, 0.0f};
    const Vec3 u{d[1] * s[2] - d[2] * s[1], d[2] * s[0] - d[0] * s[2], d[0] * s[1] - d[1] * s[0]};
    const Vec3 middle = Sub({(from[0] + to[0]) * 0.5f, (from[1] + to[1]) * 0.5f, (from[2] + to[2]) * 0.5f}, origin);
    for (QM_Point3& v : shape.mesh.vertices) {
        const float a = v.x * length, b = v.y * width, c = v.z * height;
        v = {middle[0] + d[0] * a + s[0] * b + u[0] * c, middle[1] + d[1] * a + s[1] * b + u[1] * c,
             middle[2] + d[2] * a + s[2] * b + u[2] * c};
    }
}

// A model being written: one textured material for the machine, the bodies in building order,
// one constraint solver for its joints.
class VehicleModel
{
public:
    explicit VehicleModel(const std::string& texture) : material_(m_.AddTexturedMaterial(texture)) {}

    ModelBuilder& Builder() { return m_; }

    QM_GeoObject& Paint(QM_GeoObject& geo)
    {
        m_.SetMaterial(geo, material_, 0.5f);
        return geo;
    }

    // A body whose collision and display geometry is the shape already added under its name;
    // the shape's vertices are in the body's frame.
    QM_HavokRigidBody& Body(QM_GeoObject& shape, float mass, const Vec3& position, bool jointed = true)
    {
        Paint(shape);
        shape.nodeTM = MakeNodeTM(shape.GetName(), position);
        QM_HavokRigidBody& body = m_.AddBody(shape.GetName(), mass, position);
        body.friction = 0.8f;
        if (jointed)
            jointed_.push_back(shape.GetName());
        return body;
    }

    QM_HavokRigidBody& Box(const std::string& name, float mass, const Vec3& size, const Vec3& position,
                           const Vec3& offset = {0.0f, 0.0f, 0.0f})
    {
        QM_GeoObject& shape = m_.AddBox(name, size, position);
        Shift(shape, offset);
        return Body(shape, mass, position);
    }

    // A straight beam of the cross-section (width across, height up) from one model point to
    // another, as a body whose origin is at the point given (a hinge's point, or a tip).
    QM_HavokRigidBody& Beam(const std::string& name, float mass, const Vec3& from, const Vec3& to, float width,
                            float height, const Vec3& origin)
    {
        QM_GeoObject& shape = m_.AddBox(name, {1.0f, 1.0f, 1.0f}, origin);
        ShapeBeam(shape, from, to, width, height, origin);
        return Body(shape, mass, origin);
    }

    // A body named apart from the shape it collides and shows as (both at its position), so one of
    // its other primitives can carry the body's name.
    QM_HavokRigidBody& ProxiedBody(const std::string& name, QM_GeoObject& shape, float mass, const Vec3& position)
    {
        Paint(shape);
        shape.nodeTM = MakeNodeTM(shape.GetName(), position);
        QM_HavokRigidBody& body = m_.AddBody(name, mass, position);
        body.friction = 0.8f;
        body.simulationGeometry = 3;
        body.geometryProxyName = shape.GetName();
        body.useDisplayProxy = 1;
        body.displayProxyName = shape.GetName();
        jointed_.push_back(name);
        return body;
    }

    // One more primitive of a body: the shape's node is its place in the body's frame.
    QM_HavokRigidBody& Part(QM_HavokRigidBody& body, QM_GeoObject& shape, bool phantom = false)
    {
        Paint(shape);
        QM_HavokRigidBody& child = m_.AddChild(body, shape.GetName());
        child.mass = phantom ? 1.0f : body.mass * 0.2f;
        child.disableCollisions = phantom ? 1 : 0;
        return child;
    }

    // A shape shown with the chassis through its display proxy; its node is its place in the
    // chassis frame.
    QM_GeoObject& Trim(QM_GeoObject& shape)
    {
        Paint(shape);
        shape.parent = proxy_;
        return shape;
    }

    // The chassis "body_sim": a convex box carried by the wheels, shown by a display proxy of the
    // same shape so trim can hang under it.
    QM_HavokRigidBody& Chassis(const KindSpec& spec)
    {
        const Vec3 centre{spec.chassisX, 0.0f, ChassisCentreZ(spec)};
        chassisCentre_ = centre;
        proxy_ = std::string(spec.file) + "_body";
        QM_HavokRigidBody& body = Box("body_sim", spec.chassisMass, spec.chassisSize, centre);
        Paint(m_.AddBox(proxy_, spec.chassisSize, centre));
        body.useDisplayProxy = 1;
        body.displayProxyName = proxy_;
        return body;
    }
    const Vec3& ChassisCentre() const { return chassisCentre_; }
    const std::string& ProxyName() const { return proxy_; }

    // "wheel1_sim" .. "wheelN_sim": display bodies the vehicle poses; they never collide.
    void Wheels(const KindSpec& spec)
    {
        for (std::size_t i = 0; i < spec.wheels.size(); ++i) {
            const std::string name = "wheel" + std::to_string(i + 1) + "_sim";
            const Vec3 centre{spec.wheels[i].x, spec.wheels[i].y, spec.wheelRadius};
            QM_GeoObject& shape = m_.AddCylinder(name, spec.wheelRadius, spec.wheelWidth, 1, centre, 16);
            Body(shape, 40.0f, centre, false);
        }
    }

    // Kit limits lo..hi (radians); the record stores them negated and swapped.
    QM_HavokHingeConstraint& Hinge(const std::string& name, const std::string& body1, const std::string& body2,
                                   const Vec3& point, const Vec3& axis, float lo, float hi)
    {
        QM_HavokHingeConstraint& hinge = m_.AddHinge(Solver(), name, body1, body2, point, axis);
        hinge.isLimited = lo < hi ? 1 : 0;
        hinge.angleLimits[0] = -hi;
        hinge.angleLimits[1] = -lo;
        return hinge;
    }
    QM_HavokConstraintSolver& Solver()
    {
        if (!solver_)
            solver_ = &m_.AddSolver("Joints");
        return *solver_;
    }

    void Point(const std::string& name, const Vec3& position) { m_.AddAttachmentPoint(name, position); }
    void Points(const std::string& prefix, const std::vector<Vec3>& positions)
    {
        for (std::size_t i = 0; i < positions.size(); ++i)
            Point(prefix + std::to_string(i), positions[i]);
    }

    // The points every vehicle has: the cab camera, the vehicle's own point, the exhaust and a dead
    // zone just inside the footprint (front left, front right, back right, back left).
    void CommonPoints(const KindSpec& spec, const Vec3& camera, const Vec3& smoke)
    {
        Point("camera_attachpoint", camera);
        Point("vehicle_attachpoint", {spec.chassisX, 0.0f, ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f});
        Point("smokepoint", smoke);
        float front = -1e6f, back = 1e6f, side = spec.chassisSize[1] * 0.5f;
        for (const WheelSpot& w : spec.wheels) {
            front = std::max(front, w.x + spec.wheelRadius);
            back = std::min(back, w.x - spec.wheelRadius);
            side = std::max(side, std::fabs(w.y) + spec.wheelWidth * 0.5f);
        }
        front = std::max(front, spec.chassisX + spec.chassisSize[0] * 0.5f) - 0.1f;
        back = std::min(back, spec.chassisX - spec.chassisSize[0] * 0.5f) + 0.1f;
        side -= 0.1f;
        Point("deadzone1", {front, side, 0.0f});
        Point("deadzone2", {front, -side, 0.0f});
        Point("deadzone3", {back, -side, 0.0f});
        Point("deadzone4", {back, side, 0.0f});
    }

    // The load surface's four corners at the height given, each as a pair of points (its place
    // empty, then full: the same here, the mound alone grows with the load). In this order the
    // sides c2 - c1 and c1 - c0 make (c2 - c1) x (c1 - c0) point up, the way the mound rises.
    void Edges(float x0, float x1, float halfWidth, float z)
    {
        const Vec3 corners[4] = {{x0, halfWidth, z}, {x1, halfWidth, z}, {x1, -halfWidth, z}, {x0, -halfWidth, z}};
        for (int i = 0; i < 8; ++i)
            Point("edge " + std::to_string(i), corners[i / 2]);
    }

    // Points in a row across the machine at x and z, from +halfWidth to -halfWidth.
    static std::vector<Vec3> Row(int count, float x, float halfWidth, float z)
    {
        std::vector<Vec3> out;
        for (int i = 0; i < count; ++i) {
            const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
            out.push_back({x, halfWidth - 2.0f * halfWidth * t, z});
        }
        return out;
    }

    // A vehicle's own parts never collide with one another.
    void DisableOwnPairs()
    {
        for (std::size_t a = 0; a < jointed_.size(); ++a)
            for (std::size_t b = a + 1; b < jointed_.size(); ++b)
                m_.AddDisabledPair(jointed_[a], jointed_[b]);
    }

    // The common points, the disabled pairs, and the file at the kind's model path.
    bool Finish(const std::string& gameFolder, const KindSpec& spec, const Vec3& camera, const Vec3& smoke)
    {
        CommonPoints(spec, camera, smoke);
        DisableOwnPairs();
        const std::string path = gameFolder + "/Resources/" + spec.folder + "/" + spec.file + ".qmf";
        if (!content::MakeParentFolder(path) || !m_.Save(path)) {
            std::fprintf(stderr, "vehicle_content: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    }

private:
    ModelBuilder m_;
    std::int32_t material_;
    std::vector<std::string> jointed_;
    QM_HavokConstraintSolver* solver_ = nullptr;
    std::string proxy_;
    Vec3 chassisCentre_{};
};

// A faceted ball centred on its node.
QM_GeoObject& AddBall(ModelBuilder& m, const std::string& name, float radius, const Vec3& position)
{
    constexpr int kRings = 6, kSegments = 10;
    std::vector<Vec3> vertices = {{0.0f, 0.0f, -radius}};
    for (int r = 1; r < kRings; ++r) {
        const double polar = M_PI * r / kRings;
        for (int s = 0; s < kSegments; ++s) {
            const double azimuth = 2.0 * M_PI * s / kSegments;
            vertices.push_back({static_cast<float>(radius * std::sin(polar) * std::cos(azimuth)),
                                static_cast<float>(radius * std::sin(polar) * std::sin(azimuth)),
                                static_cast<float>(-radius * std::cos(polar))});
        }
    }
    vertices.push_back({0.0f, 0.0f, radius});
    const int top = static_cast<int>(vertices.size()) - 1;
    auto at = [](int ring, int segment) { return 1 + (ring - 1) * kSegments + (segment % kSegments); };
    std::vector<std::array<std::int32_t, 3>> faces;
    for (int s = 0; s < kSegments; ++s) {
        faces.push_back({0, at(1, s + 1), at(1, s)});
        faces.push_back({top, at(kRings - 1, s), at(kRings - 1, s + 1)});
        for (int r = 1; r + 1 < kRings; ++r) {
            faces.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1)});
            faces.push_back({at(r, s), at(r + 1, s + 1), at(r + 1, s)});
        }
    }
    return m.AddSolidMesh(name, vertices, faces, position);
}

std::string Texture(const KindSpec& spec)
{
    return std::string(spec.file) + ".bmp";
}

// ---- Cranes ----
// A carrier with a cab that turns on "Cab_Hinge", a boom raised on "Arm_Hinge" whose extension
// slides on "PrismaticLowerArm" (its origin at the tip, where the cable hangs from), four
// outrigger legs that swing down on their hinges, and a load on the cable "Spring01": the
// wrecking ball, or the hook with its phantom catch.
enum class CraneLoad
{
    WreckingBall,
    SpecialBall,
    Hook,
};

bool WriteCrane(const std::string& gameFolder, const KindSpec& spec, CraneLoad load)
{
    VehicleModel v(Texture(spec));
    ModelBuilder& m = v.Builder();
    v.Chassis(spec);
    v.Wheels(spec);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;

    const Vec3 cabPivot{-1.5f, 0.0f, top};
    v.Box("crane_cab", 1500.0f, {2.6f, 2.2f, 1.8f}, {-1.5f, 0.0f, top + 0.95f});
    // "Cab Left" drives it negatively.
    v.Hinge("Cab_Hinge", "body_sim", "crane_cab", cabPivot, kDown, 0.0f, 0.0f);
    v.Trim(m.AddWedge("crane_cab_hood", {1.2f, 2.0f, 0.8f}, 0.3f, {3.3f, 0.0f, 0.8f}));

    const float boomZ = top + 2.1f;
    const Vec3 boomPivot{-2.6f, 0.0f, boomZ};
    const Vec3 tip{4.6f, 0.0f, boomZ};
    v.Beam("boom_sim", 800.0f, boomPivot, {4.2f, 0.0f, boomZ}, 0.6f, 0.6f, boomPivot);
    v.Hinge("Arm_Hinge", "crane_cab", "boom_sim", boomPivot, kRightward, 0.0f, 1.2f);
    v.Beam("boom_extension_sim", 400.0f, {tip[0] - 6.8f, 0.0f, boomZ}, tip, 0.42f, 0.42f, tip);
    m.AddPrismatic(v.Solver(), "PrismaticLowerArm", "boom_sim", "boom_extension_sim", kAlong, 0.0f, 8.0f);

    // The outrigger legs stand out sideways low on the carrier; each swings down about a
    // lengthwise axis until its foot pad stands on the ground and lifts the wheels.
    const float legZ = top - 0.9f;
    const float legX[4] = {2.2f, 2.2f, -4.1f, -4.1f};
    const float legSide[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "outrigger" + std::to_string(i + 1) + "_sim";
        const Vec3 pivot{legX[i], legSide[i] * 1.25f, legZ};
        const Vec3 foot{legX[i], legSide[i] * 2.65f, legZ};
        QM_HavokRigidBody& leg = v.Beam(name, 120.0f, pivot, foot, 0.3f, 0.3f, pivot);
        v.Part(leg, m.AddBox(name + "_pad", {0.6f, 0.5f, 0.15f}, Sub(Add(foot, {0.0f, 0.0f, -0.2f}), pivot)));
        // Folded out of the way at the upper limit; lowering swings the pad down to the ground.
        const float outward = legSide[i];
        v.Hinge("Outrigger" + std::to_string(i + 1) + "_Hinge", "body_sim", name, pivot, {outward, 0.0f, 0.0f}, -1.3f,
                0.0f);
    }

    // The cable hangs from the extension's origin to the load's.
    const float hang = 3.0f;
    const Vec3 loadAt{tip[0], 0.0f, boomZ - hang};
    if (load == CraneLoad::Hook) {
        // The block stands on whatever it is lowered onto; the catch around it, a few centimetres
        // larger, only reports the loads it touches.
        QM_HavokRigidBody& body =
            v.ProxiedBody("hook", m.AddWedge("hook_block", {0.5f, 0.4f, 0.7f}, 0.5f), 150.0f, loadAt);
        v.Part(body, m.AddWedge("hook", {0.6f, 0.5f, 0.8f}, 0.5f), true);
        m.AddSpring("Spring01", "boom_extension_sim", "hook", {0, 0, 0}, {0, 0, 0}, hang, 120000.0f, 2500.0f, 1);
        v.Point("HookPoint", Add(loadAt, {0.0f, 0.0f, -0.4f}));
    } else {
        const float radius = load == CraneLoad::WreckingBall ? 0.55f : 0.65f;
        v.Body(AddBall(m, "wreckingball", radius, loadAt), 500.0f, loadAt);
        m.AddSpring("Spring01", "boom_extension_sim", "wreckingball", {0, 0, 0}, {0, 0, 0}, hang, 25000.0f, 400.0f, 1);
    }
    if (load == CraneLoad::SpecialBall) {
        // Its own look: a pair of horns over the front bumper and a bell on the hood.
        v.Trim(m.AddCylinder("horn_left", 0.08f, 0.7f, 1, {4.2f, 0.9f, 0.9f}, 8));
        v.Trim(m.AddCylinder("horn_right", 0.08f, 0.7f, 1, {4.2f, -0.9f, 0.9f}, 8));
        v.Trim(m.AddCylinder("bell", 0.25f, 0.3f, 2, {3.6f, 0.0f, 1.45f}, 10));
    }
    return v.Finish(gameFolder, spec, {-1.0f, 0.45f, top + 1.3f}, {-4.3f, 0.9f, top + 0.6f});
}

// ---- Sedan ----
bool WriteSedan(const std::string& gameFolder, const KindSpec& spec)
{
    VehicleModel v(Texture(spec));
    ModelBuilder& m = v.Builder();
    v.Chassis(spec);
    v.Wheels(spec);
    v.Trim(m.AddWedge("ventura_cabin", {2.3f, 1.5f, 0.55f}, 0.55f, {-0.35f, 0.0f, 0.55f}));
    v.Trim(m.AddWedge("ventura_hood", {1.3f, 1.6f, 0.12f}, 0.2f, {1.5f, 0.0f, 0.33f}));
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;
    return v.Finish(gameFolder, spec, {0.0f, 0.35f, top + 0.55f}, {-2.25f, 0.45f, 0.4f});
}

// ---- Trucks ----
// The dump truck's bed tips backwards about "bed_hinge" at its back edge, its tailgate swinging
// on "tailgate_hinge" along the top; the phantom "scoop_zone" fills the bed.
bool WriteTruck(const std::string& gameFolder, const KindSpec& spec, bool dump)
{
    VehicleModel v(Texture(spec));
    ModelBuilder& m = v.Builder();
    v.Chassis(spec);
    v.Wheels(spec);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;
    // The cab over the front axle, part of the chassis.
    v.Trim(m.AddBox("truck_cab", {1.6f, 2.3f, 1.6f}, {2.6f, 0.0f, 1.2f}));
    v.Trim(m.AddWedge("truck_windscreen", {0.4f, 2.2f, 0.9f}, 0.0f, {3.6f, 0.0f, 1.65f}));
    if (dump) {
        const float bedBack = -3.4f, bedFront = 1.6f, half = 1.2f, wall = 1.1f;
        const Vec3 bedCentre{(bedBack + bedFront) * 0.5f, 0.0f, top + 0.1f};
        QM_HavokRigidBody& bed = v.Box("bed_sim", 1800.0f, {bedFront - bedBack, 2.0f * half, 0.2f}, bedCentre);
        const float length = bedFront - bedBack;
        v.Part(bed, m.AddBox("bed_left", {length, 0.12f, wall}, {0.0f, half - 0.06f, wall * 0.5f}));
        v.Part(bed, m.AddBox("bed_right", {length, 0.12f, wall}, {0.0f, -half + 0.06f, wall * 0.5f}));
        v.Part(bed, m.AddBox("bed_front", {0.15f, 2.0f * half, wall + 0.3f}, {length * 0.5f, 0.0f, wall * 0.6f}));
        v.Part(
            bed,
            m.AddBox("scoop_zone", {length - 0.4f, 2.0f * half - 0.3f, wall - 0.1f}, {0.0f, 0.0f, wall * 0.5f + 0.05f}),
            true);
        // The load as a hopper sees it: a hidden phantom filling the bed.
        m.AddBox("dirtzone", {length - 0.4f, 2.0f * half - 0.3f, wall - 0.1f}, {0.0f, 0.0f, wall * 0.5f + 0.05f});
        m.AddPhantom(bed, "dirtzone");
        // Raising drives it negatively: the front end lifts towards the lower limit.
        v.Hinge("bed_hinge", "body_sim", "bed_sim", {bedBack, 0.0f, top}, kLeftward, -0.9f, 0.0f);
        const Vec3 gate{bedBack - 0.1f, 0.0f, top + 0.1f + wall * 0.5f};
        const Vec3 gatePivot{bedBack - 0.1f, 0.0f, top + 0.1f + wall};
        v.Box("tailgate_sim", 150.0f, {0.12f, 2.0f * half, wall}, gatePivot, Sub(gate, gatePivot));
        // Driven negatively while the bed rises, which swings its foot out backwards.
        v.Hinge("tailgate_hinge", "bed_sim", "tailgate_sim", gatePivot, kLeftward, 0.0f, 1.2f);
        const float rim = top + 0.1f + wall;
        v.Edges(bedBack + 0.1f, bedFront - 0.2f, half - 0.15f, rim);
        // Behind the tailgate, so poured dirt falls clear of the bed's own scoop zone.
        v.Point("dump 0", {bedBack - 0.7f, half - 0.3f, top + 0.3f});
        v.Point("dump 1", {bedBack - 0.7f, -half + 0.3f, top + 0.3f});
    } else {
        v.Trim(m.AddBox("flatbed_deck", {5.0f, 2.4f, 0.15f}, {-1.0f, 0.0f, 0.48f}));
        v.Trim(m.AddBox("flatbed_headboard", {0.12f, 2.4f, 0.9f}, {1.4f, 0.0f, 0.95f}));
    }
    return v.Finish(gameFolder, spec, {2.7f, 0.5f, 2.1f}, {1.8f, 1.15f, 2.6f});
}

// ---- Front-end loaders ----
// Folds in the middle on "front_hinge": the front frame "front_sim" carries wheels 1 and 2 and
// the lifting arm ("scoop_arm_hinge"), which carries the bucket "scoop" or the fork on
// "scoop_hinge".
bool WriteLoader(const std::string& gameFolder, const KindSpec& spec, bool scoop)
{
    VehicleModel v(Texture(spec));
    ModelBuilder& m = v.Builder();
    v.Chassis(spec);
    v.Trim(m.AddBox("loader_cab", {1.4f, 1.6f, 1.5f}, {0.5f, 0.0f, 1.35f}));
    v.Wheels(spec);
    const Vec3 frontCentre{1.2f, 0.0f, 1.25f};
    v.Box("front_sim", 3000.0f, {2.2f, 2.0f, 0.9f}, frontCentre);
    // Steering left drives it negatively.
    v.Hinge("front_hinge", "body_sim", "front_sim", {0.0f, 0.0f, 1.25f}, kDown, -0.6f, 0.6f);

    const Vec3 armPivot{1.6f, 0.0f, 2.1f};
    const Vec3 armTip{3.7f, 0.0f, 1.1f};
    v.Beam("scoop_arm_sim", 600.0f, armPivot, armTip, 1.4f, 0.3f, armPivot);
    v.Hinge("scoop_arm_hinge", "front_sim", "scoop_arm_sim", armPivot, kRightward, -0.3f, 1.0f);

    const std::string tool = scoop ? "scoop" : "fork_sim";
    const Vec3 toolPivot = armTip;
    const Vec3 toolCentre{4.2f, 0.0f, 0.65f};
    if (scoop) {
        // The bucket: a floor wedge with a back and two cheeks; its mouth faces forward.
        QM_GeoObject& floor = m.AddWedge(tool, {1.2f, 2.6f, 0.35f}, 0.0f, toolPivot);
        Shift(floor, Sub(Add(toolCentre, {0.0f, 0.0f, -0.35f}), toolPivot));
        QM_HavokRigidBody& body = v.Body(floor, 400.0f, toolPivot);
        const Vec3 local = Sub(toolCentre, toolPivot);
        v.Part(body, m.AddBox("scoop_back", {0.12f, 2.6f, 1.0f}, Add(local, {-0.6f, 0.0f, 0.0f})));
        v.Part(body, m.AddBox("scoop_left", {1.2f, 0.1f, 1.0f}, Add(local, {0.0f, 1.25f, 0.0f})));
        v.Part(body, m.AddBox("scoop_right", {1.2f, 0.1f, 1.0f}, Add(local, {0.0f, -1.25f, 0.0f})));
        v.Part(body, m.AddBox("Scoop_Zone", {1.0f, 2.3f, 0.8f}, Add(local, {0.05f, 0.0f, 0.05f})), true);
        // The load as a hopper sees it: a hidden phantom filling the bucket.
        m.AddBox("dirtzone", {1.0f, 2.3f, 0.8f}, Add(local, {0.05f, 0.0f, 0.05f}));
        m.AddPhantom(body, "dirtzone");
        v.Edges(3.65f, 4.75f, 1.2f, 1.15f);
        v.Point("dump 0", {4.8f, 0.9f, 0.25f});
        v.Point("dump 1", {4.8f, -0.9f, 0.25f});
        v.Points("scooppoint", VehicleModel::Row(13, 4.8f, 1.2f, 0.1f));
    } else {
        QM_GeoObject& plate = m.AddBox(tool, {0.15f, 2.0f, 1.2f}, toolPivot);
        Shift(plate, Sub({3.8f, 0.0f, 0.75f}, toolPivot));
        QM_HavokRigidBody& body = v.Body(plate, 350.0f, toolPivot);
        const Vec3 local = Sub({4.5f, 0.0f, 0.2f}, toolPivot);
        v.Part(body, m.AddBox("fork_tine_left", {1.4f, 0.12f, 0.08f}, Add(local, {0.0f, 0.6f, 0.0f})));
        v.Part(body, m.AddBox("fork_tine_right", {1.4f, 0.12f, 0.08f}, Add(local, {0.0f, -0.6f, 0.0f})));
    }
    v.Hinge("scoop_hinge", "scoop_arm_sim", tool, toolPivot, kRightward, -0.8f, 0.9f);
    return v.Finish(gameFolder, spec, {0.6f, 0.4f, 2.3f}, {-2.8f, 0.7f, 2.4f});
}

// ---- Tracked machines ----
// The chassis carries two track meshes under its display proxy; each is mapped with a texture
// coordinate set whose v the vehicle scrolls as the rollers turn.
void Tracks(VehicleModel& v, const KindSpec& spec)
{
    const Vec3 centre = v.ChassisCentre();
    const float length = spec.chassisSize[0] + 0.4f;
    for (const char* side : {"left_track", "right_track"}) {
        const float y = (std::string(side) == "left_track" ? 1.0f : -1.0f) * std::fabs(spec.wheels.front().y);
        v.Trim(v.Builder().AddBox(side, {length, spec.wheelWidth, spec.wheelRadius * 2.0f + 0.2f},
                                  {0.0f, y, spec.wheelRadius + 0.1f - centre[2]}));
    }
}

bool WriteExcavator(const std::string& gameFolder, const KindSpec& spec)
{
    VehicleModel v(Texture(spec));
    ModelBuilder& m = v.Builder();
    v.Chassis(spec);
    v.Wheels(spec);
    Tracks(v, spec);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;

    v.Box("cab_sim", 5000.0f, {3.2f, 2.6f, 1.3f}, {-0.4f, 0.0f, top + 0.7f});
    v.Hinge("body_hinge", "body_sim", "cab_sim", {0.0f, 0.0f, top}, kUp, -3.1f, 3.1f);
    v.Trim(m.AddBox("excavator_skirt", {4.6f, 2.6f, 0.3f}, {0.0f, 0.0f, 0.25f}));

    const Vec3 shoulder{0.9f, 0.0f, top + 1.0f};
    const Vec3 elbow{3.6f, 0.0f, top + 2.8f};
    const Vec3 wrist{4.9f, 0.0f, top + 0.4f};
    v.Beam("upperarm_sim", 900.0f, shoulder, elbow, 0.5f, 0.5f, shoulder);
    v.Hinge("upperarm_hinge", "cab_sim", "upperarm_sim", shoulder, kRightward, -0.6f, 0.7f);
    v.Beam("forearm_sim", 500.0f, elbow, wrist, 0.4f, 0.4f, elbow);
    v.Hinge("forearm_hinge", "upperarm_sim", "forearm_sim", elbow, kRightward, -0.8f, 0.8f);
    QM_GeoObject& bucket = m.AddWedge("bucket_group", {1.0f, 1.2f, 0.9f}, 0.0f, wrist);
    Shift(bucket, {0.3f, 0.0f, -0.5f});
    v.Body(bucket, 300.0f, wrist);
    v.Hinge("bucket_hinge", "forearm_sim", "bucket_group", wrist, kRightward, -1.2f, 1.2f);

    v.Edges(wrist[0] - 0.15f, wrist[0] + 0.75f, 0.55f, wrist[2] - 0.05f);
    v.Point("dump 0", {wrist[0] + 0.8f, 0.4f, wrist[2] - 0.9f});
    v.Point("dump 1", {wrist[0] + 0.8f, -0.4f, wrist[2] - 0.9f});
    v.Points("scooppoint", VehicleModel::Row(7, wrist[0] + 0.8f, 0.5f, wrist[2] - 0.95f));
    return v.Finish(gameFolder, spec, {0.3f, 0.8f, top + 1.0f}, {-1.6f, -0.9f, top + 1.6f});
}

bool WriteBulldozer(const std::string& gameFolder, const KindSpec& spec)
{
    VehicleModel v(Texture(spec));
    ModelBuilder& m = v.Builder();
    v.Chassis(spec);
    v.Wheels(spec);
    Tracks(v, spec);
    v.Trim(m.AddBox("bulldozer_cab", {1.4f, 1.6f, 1.3f}, {-1.2f, 0.0f, 1.35f}));
    v.Trim(m.AddWedge("bulldozer_hood", {2.2f, 1.4f, 0.5f}, 0.6f, {0.8f, 0.0f, 0.95f}));

    const Vec3 pivot{2.4f, 0.0f, 1.1f};
    QM_GeoObject& blade = m.AddWedge("blade_sim", {0.5f, 3.4f, 1.3f}, 0.0f, pivot);
    Shift(blade, {0.9f, 0.0f, -0.35f});
    v.Body(blade, 1200.0f, pivot);
    v.Hinge("blade_hinge", "body_sim", "blade_sim", pivot, kRightward, -0.3f, 0.5f);

    std::vector<Vec3> points = VehicleModel::Row(11, pivot[0] + 0.95f, 1.6f, 0.12f);
    const std::vector<Vec3> upper = VehicleModel::Row(11, pivot[0] + 0.8f, 1.6f, 0.45f);
    points.insert(points.end(), upper.begin(), upper.end());
    v.Points("scooppoint", points);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;
    return v.Finish(gameFolder, spec, {-1.1f, 0.3f, top + 0.8f}, {0.6f, 0.5f, top + 0.9f});
}

// ---- Interiors ----
// A cab seen from the driver's seat: a dashboard, pillars, a roof and a seat, shown through one
// massless phantom body so the interior never takes part in the physics.
bool WriteInterior(const std::string& gameFolder, const std::string& name, float width)
{
    ModelBuilder m;
    const std::int32_t material = m.AddTexturedMaterial("Interior.bmp");
    const std::string proxy = name + "_shell";
    QM_GeoObject& anchor = m.AddBox("interior_sim", {0.2f, 0.2f, 0.2f});
    m.SetMaterial(anchor, material);
    // The shell is shown where the body is; the pieces under it stand at their own places.
    QM_GeoObject& shell = m.AddBox(proxy, {0.8f, width, 0.5f});
    Shift(shell, {0.9f, 0.0f, -0.4f});
    m.SetMaterial(shell, material, 2.0f);
    const std::vector<std::pair<std::string, std::pair<Vec3, Vec3>>> pieces = {
        {name + "_pillar_left", {{0.1f, 0.1f, 1.4f}, {1.2f, width * 0.5f, 0.3f}}},
        {name + "_pillar_right", {{0.1f, 0.1f, 1.4f}, {1.2f, -width * 0.5f, 0.3f}}},
        {name + "_roof", {{2.0f, width, 0.08f}, {0.2f, 0.0f, 1.0f}}},
        {name + "_seat", {{0.6f, 0.6f, 0.5f}, {-0.6f, 0.0f, -0.6f}}},
    };
    for (const auto& [piece, place] : pieces) {
        QM_GeoObject& geo = m.AddBox(piece, place.first, place.second);
        geo.parent = proxy;
        m.SetMaterial(geo, material, 2.0f);
    }
    QM_GeoObject& wheel = m.AddCylinder(name + "_steering_wheel", 0.2f, 0.04f, 0, {0.55f, 0.35f, -0.05f}, 12);
    wheel.parent = proxy;
    m.SetMaterial(wheel, material, 2.0f);
    QM_HavokRigidBody& body = m.AddBody("interior_sim", 0.0f);
    body.disableCollisions = 1;
    body.useDisplayProxy = 1;
    body.displayProxyName = proxy;
    const std::string path = gameFolder + "/Resources/Levels/Models/" + name + ".qmf";
    if (!content::MakeParentFolder(path) || !m.Save(path)) {
        std::fprintf(stderr, "vehicle_content: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WriteVehicleModels(const std::string& gameFolder)
{
    bool ok = true;
    for (const KindSpec& spec : Kinds()) {
        const std::string file = spec.file;
        if (file == "CraneWreckingBall")
            ok = WriteCrane(gameFolder, spec, CraneLoad::WreckingBall) && ok;
        else if (file == "CraneSpecial")
            ok = WriteCrane(gameFolder, spec, CraneLoad::SpecialBall) && ok;
        else if (file == "CraneHook")
            ok = WriteCrane(gameFolder, spec, CraneLoad::Hook) && ok;
        else if (file == "Ventura")
            ok = WriteSedan(gameFolder, spec) && ok;
        else if (file == "DumpTruck" || file == "FlatbedTruck")
            ok = WriteTruck(gameFolder, spec, file == "DumpTruck") && ok;
        else if (file == "FrontEndLoader" || file == "FrontEndFork")
            ok = WriteLoader(gameFolder, spec, file == "FrontEndLoader") && ok;
        else if (file == "Excavator")
            ok = WriteExcavator(gameFolder, spec) && ok;
        else if (file == "Bulldozer")
            ok = WriteBulldozer(gameFolder, spec) && ok;
    }
    return ok;
}

bool WriteInteriors(const std::string& gameFolder)
{
    bool ok = true;
    const std::pair<const char*, float> interiors[] = {{"crane_interior", 2.0f},
                                                       {"dumptruck_interior", 2.1f},
                                                       {"frontendloader_interior", 1.6f},
                                                       {"excavator_interior", 1.4f},
                                                       {"bulldozer_interior", 1.5f}};
    for (const auto& [name, width] : interiors)
        ok = WriteInterior(gameFolder, name, width) && ok;
    return ok;
}

} // namespace vehicle_content
