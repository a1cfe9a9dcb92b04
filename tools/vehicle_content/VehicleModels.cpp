#include "tools/vehicle_content/VehicleModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/content/ContentFiles.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/ShapeKit.h"
#include "tools/vehicle_content/MachineLooks.h"
#include "tools/vehicle_content/VehicleKinds.h"

namespace vehicle_content {

namespace {

using content::AddShape;
using content::MakeNodeTM;
using content::ModelBuilder;
using content::ShapeMesh;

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

// ---- Looks shared by the machines ----

using content::Ball;
using content::Bar;
using content::BevelBlock;
using content::Block;
using content::Cone;
using content::Cylinder;
using content::Extrude;
using content::Pipe;
using content::Tube;
using content::Wedge;

// Adds a shape to a finish of a look, its texture coordinates laid evenly over its faces.
void Put(Look& look, Finish finish, ShapeMesh shape)
{
    look[finish].Append(shape.Project(kTextureScale));
}
// The same keeping the shape's own texture coordinates (tyres, tracks, lenses).
void PutMapped(Look& look, Finish finish, const ShapeMesh& shape)
{
    look[finish].Append(shape);
}

// A box from one corner to the other.
ShapeMesh Span(const Vec3& lo, const Vec3& hi)
{
    return Block({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]},
                 {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f});
}

// A tyre on its rim: tread rubber round, a rim disc proud of both sides and a dark hub.
Look WheelLook(const Vec3& centre, float radius, float width, Finish rim)
{
    Look look;
    PutMapped(look, Finish::Rubber, Cylinder(radius, width, 1, 24, centre, 6.0f));
    Put(look, rim, Cylinder(radius * 0.62f, width + 0.03f, 1, 16, centre));
    Put(look, Finish::Frame, Cylinder(radius * 0.24f, width + 0.08f, 1, 10, centre));
    return look;
}

// A cab of glass between corner posts, on a painted lower panel up to the sill, under a roof:
// the posts and the roof in the roof's finish.
void Cab(Look& look, const Vec3& lo, const Vec3& hi, float sill, Finish roof = Finish::Paint, float post = 0.08f)
{
    const float roofBottom = hi[2] - 0.1f;
    Put(look, Finish::Paint, Span(lo, {hi[0], hi[1], sill}));
    Put(look, roof, Span({lo[0] - 0.03f, lo[1] - 0.03f, roofBottom}, {hi[0] + 0.03f, hi[1] + 0.03f, hi[2]}));
    for (const float x : {lo[0], hi[0] - post})
        for (const float y : {lo[1], hi[1] - post})
            Put(look, roof, Span({x, y, sill}, {x + post, y + post, roofBottom}));
    Put(look, Finish::Glass, Span({lo[0] + 0.02f, lo[1] + 0.02f, sill}, {hi[0] - 0.02f, hi[1] - 0.02f, roofBottom}));
}

// A pair of lamps facing along x (sign +1 forward, -1 back) at the height, either side by half
// apart.
void Lamps(Look& look, Finish finish, float x, float sign, float apart, float z, float width = 0.28f,
           float height = 0.16f)
{
    for (const float y : {apart, -apart})
        PutMapped(look, finish, Block({0.06f, width, height}, {x + sign * 0.03f, y, z}));
}

// A vertical exhaust pipe with a darker cap.
void Exhaust(Look& look, const Vec3& base, float height, float radius = 0.07f)
{
    Put(look, Finish::Frame, Pipe(base, {base[0], base[1], base[2] + height}, radius, 8));
}

// A model being written: one textured material for the machine, the bodies in building order,
// one constraint solver for its joints.
class VehicleModel
{
public:
    explicit VehicleModel(const KindSpec& spec)
        : material_(m_.AddTexturedMaterial(std::string(spec.file) + ".bmp")), finishes_(m_, spec.file)
    {
    }

    ModelBuilder& Builder() { return m_; }

    // The body shows the look instead of its collision shape: its paint (or its first finish that
    // has shapes) becomes the display proxy "<body>_look" (the chassis keeps its own proxy name),
    // the other finishes hang under it. The look is in the model's frame; the body's origin is
    // taken off, since a display stands where its body stands.
    void Dress(const std::string& body, const Look& look)
    {
        QM_HavokRigidBody* record = bodies_.at(body);
        const Vec3 origin = origins_.at(body);
        const std::string proxy = body == "body_sim" ? proxy_ : body + "_look";
        record->useDisplayProxy = 1;
        record->displayProxyName = proxy;
        static constexpr Finish kOrder[] = {Finish::Paint, Finish::Accent, Finish::Frame, Finish::Steel, Finish::Rubber,
                                            Finish::Glass, Finish::Lamp,   Finish::Tail,  Finish::Wood,  Finish::Track};
        static constexpr const char* kNames[] = {"paint", "accent", "frame", "steel", "rubber",
                                                 "glass", "lamp",   "tail",  "wood",  "track"};
        bool first = true;
        for (std::size_t i = 0; i < kFinishes; ++i) {
            ShapeMesh shape = look[kOrder[i]];
            if (shape.Empty())
                continue;
            shape.Move(Sub({0, 0, 0}, origin));
            const std::int32_t material = finishes_.Material(kOrder[i]);
            if (first)
                AddShape(m_, proxy, shape, material, origin);
            else
                AddShape(m_, body + "_" + kNames[i], shape, material, {0, 0, 0}, proxy.c_str());
            first = false;
        }
    }
    // A shape hung under the chassis's display with a name of its own (the tracks), in the
    // model's frame.
    void ChassisPiece(const std::string& name, ShapeMesh shape, Finish finish)
    {
        shape.Move(Sub({0, 0, 0}, chassisCentre_));
        AddShape(m_, name, shape, finishes_.Material(finish), {0, 0, 0}, proxy_.c_str());
    }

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
        bodies_[shape.GetName()] = &body;
        origins_[shape.GetName()] = position;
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
        bodies_[name] = &body;
        origins_[name] = position;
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

    // The chassis "body_sim": a convex box carried by the wheels, shown by its look (Dress) through
    // a display proxy named after the file, so trim can hang under it.
    QM_HavokRigidBody& Chassis(const KindSpec& spec)
    {
        const Vec3 centre{spec.chassisX, 0.0f, ChassisCentreZ(spec)};
        chassisCentre_ = centre;
        proxy_ = std::string(spec.file) + "_body";
        return Box("body_sim", spec.chassisMass, spec.chassisSize, centre);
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
    // Each wheel shown as a tyre on a rim of the finish; with a roller width (a share of the
    // wheel's), as a steel roller of that width inside a track instead.
    void DressWheels(const KindSpec& spec, Finish rim, float roller = 0.0f)
    {
        for (std::size_t i = 0; i < spec.wheels.size(); ++i) {
            const Vec3 centre{spec.wheels[i].x, spec.wheels[i].y, spec.wheelRadius};
            Look look;
            if (roller > 0.0f) {
                look[rim].Append(content::Cylinder(spec.wheelRadius - 0.04f, spec.wheelWidth * roller, 1, 16, centre)
                                     .Project(kTextureScale));
            } else {
                look = WheelLook(centre, spec.wheelRadius, spec.wheelWidth, rim);
            }
            Dress("wheel" + std::to_string(i + 1) + "_sim", look);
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
    bool Complete(const std::string& gameFolder, const KindSpec& spec, const Vec3& camera, const Vec3& smoke)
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
    Finishes finishes_;
    std::map<std::string, QM_HavokRigidBody*> bodies_;
    std::map<std::string, Vec3> origins_;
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

// The four outrigger legs, each a beam with its foot pad on its hinge, folded up.
void CraneOutriggers(VehicleModel& v, float legZ)
{
    ModelBuilder& m = v.Builder();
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
        Look look;
        Put(look, Finish::Frame, Bar(pivot, foot, 0.3f, 0.3f));
        Put(look, Finish::Paint, Pipe(Add(foot, {0, 0, 0.2f}), Add(foot, {0, 0, -0.15f}), 0.11f, 10));
        Put(look, Finish::Steel, Block({0.6f, 0.5f, 0.15f}, Add(foot, {0.0f, 0.0f, -0.2f})));
        v.Dress(name, look);
    }
}

// The load hanging on the cable "Spring01" at loadAt: the hook with its phantom catch, or a ball.
void CraneLoadOnCable(VehicleModel& v, CraneLoad load, const Vec3& loadAt, float hang)
{
    ModelBuilder& m = v.Builder();
    if (load == CraneLoad::Hook) {
        // The block stands on whatever it is lowered onto; the catch around it, a few centimetres
        // larger, only reports the loads it touches.
        QM_HavokRigidBody& body =
            v.ProxiedBody("hook", m.AddWedge("hook_block", {0.5f, 0.4f, 0.7f}, 0.5f), 150.0f, loadAt);
        v.Part(body, m.AddWedge("hook", {0.6f, 0.5f, 0.8f}, 0.5f), true);
        m.AddSpring("Spring01", "boom_extension_sim", "hook", {0, 0, 0}, {0, 0, 0}, hang, 120000.0f, 2500.0f, 1);
        v.Point("HookPoint", Add(loadAt, {0.0f, 0.0f, -0.4f}));
        // A yellow block round its sheave over a steel hook, all inside the block it collides as.
        Look look;
        Put(look, Finish::Accent, Block({0.42f, 0.3f, 0.36f}, Add(loadAt, {0, 0, 0.16f})));
        Put(look, Finish::Frame, Block({0.46f, 0.06f, 0.3f}, Add(loadAt, {0, 0.17f, 0.16f})));
        Put(look, Finish::Frame, Block({0.46f, 0.06f, 0.3f}, Add(loadAt, {0, -0.17f, 0.16f})));
        Put(look, Finish::Steel, Cylinder(0.05f, 0.2f, 2, 8, Add(loadAt, {0, 0, -0.08f})));
        Put(look, Finish::Steel, Tube(0.15f, 0.09f, 0.06f, 1, 12, Add(loadAt, {0.02f, 0, -0.22f})));
        v.Dress("hook", look);
    } else {
        const float radius = load == CraneLoad::WreckingBall ? 0.55f : 0.65f;
        v.Body(AddBall(m, "wreckingball", radius, loadAt), 500.0f, loadAt);
        m.AddSpring("Spring01", "boom_extension_sim", "wreckingball", {0, 0, 0}, {0, 0, 0}, hang, 25000.0f, 400.0f, 1);
        // Painted in the crane's accent, so it stands out against the dark carrier and boom.
        Look look;
        Put(look, Finish::Accent, Ball(radius, 10, 16, loadAt));
        Put(look, Finish::Steel, Tube(0.14f, 0.08f, 0.05f, 0, 10, Add(loadAt, {0, 0, radius + 0.08f})));
        v.Dress("wreckingball", look);
    }
}

// The carrier: a frame on the axles, a deck over the wheels, tool boxes between them, the
// outriggers' housings, the driver's cab at the front right and the turntable.
void DressCraneCarrier(VehicleModel& v, float top, float legZ, bool cow)
{
    Look look;
    Put(look, Finish::Frame, Block({9.0f, 1.6f, 0.5f}, {0.0f, 0.0f, 1.05f}));
    Put(look, Finish::Paint, Block({9.0f, 2.5f, 0.35f}, {0.0f, 0.0f, top - 0.175f}));
    for (const float y : {1.05f, -1.05f})
        Put(look, Finish::Accent, Block({3.0f, 0.35f, 0.5f}, {0.0f, y, 1.3f}));
    for (const float x : {2.2f, -4.1f})
        Put(look, Finish::Frame, Block({0.5f, 2.5f, 0.42f}, {x, 0.0f, legZ}));
    Put(look, Finish::Frame, Block({0.25f, 2.5f, 0.4f}, {4.45f, 0.0f, 1.05f}));
    Put(look, Finish::Frame, Block({0.25f, 2.5f, 0.4f}, {-4.45f, 0.0f, 1.05f}));
    Cab(look, {3.0f, -1.2f, top}, {4.45f, -0.1f, top + 1.3f}, top + 0.45f);
    Put(look, Finish::Paint, Wedge({1.45f, 1.05f, 0.45f}, 0.4f, {3.72f, 0.5f, top + 0.22f}));
    Lamps(look, Finish::Lamp, 4.5f, 1.0f, 0.95f, 1.3f);
    Lamps(look, Finish::Tail, -4.5f, -1.0f, 1.0f, 1.3f, 0.2f, 0.14f);
    Put(look, Finish::Frame, Cylinder(1.1f, 0.1f, 2, 24, {-1.5f, 0.0f, top + 0.05f}));
    if (cow) {
        // Its own look: a pair of horns over the front bumper and a bell on the hood.
        for (const float y : {0.9f, -0.9f}) {
            Put(look, Finish::Steel, Cone(0.1f, 0.02f, 0.7f, 1, 8, {4.2f, y + (y > 0 ? 0.3f : -0.3f), 2.3f}));
        }
        Put(look, Finish::Lamp, Cone(0.12f, 0.25f, 0.3f, 2, 12, {3.6f, 0.0f, 2.85f}));
    }
    v.Dress("body_sim", look);
}

// The upperworks: the engine house with its counterweight behind, the operator's cab at the
// front left (the camera's seat) and the boom's foot between them.
void DressCraneUpperworks(VehicleModel& v, float top, float boomZ)
{
    Look look;
    Put(look, Finish::Frame, Block({2.6f, 2.2f, 0.12f}, {-1.5f, 0.0f, top + 0.11f}));
    Put(look, Finish::Frame, Block({0.4f, 2.2f, 0.95f}, {-2.6f, 0.0f, top + 0.6f}));
    Put(look, Finish::Paint, BevelBlock({1.2f, 2.2f, 1.15f}, 0.15f, 2, {-1.8f, 0.0f, top + 0.72f}));
    Put(look, Finish::Paint, Block({1.1f, 1.3f, 0.85f}, {-0.75f, -0.45f, top + 0.55f}));
    Cab(look, {-1.3f, 0.34f, top + 0.1f}, {-0.2f, 1.1f, top + 2.0f}, top + 0.75f);
    for (const float y : {0.42f, -0.42f})
        Put(look, Finish::Frame, Block({0.6f, 0.1f, 1.0f}, {-2.55f, y, boomZ - 0.45f}));
    Lamps(look, Finish::Lamp, -0.2f, 1.0f, 0.85f, top + 1.8f, 0.16f, 0.1f);
    v.Dress("crane_cab", look);
}

// The boom: a box section with a pin at its foot; the extension slides out of it and carries
// the head with its sheave.
void DressCraneBoom(VehicleModel& v, const Vec3& boomPivot, const Vec3& tip, float boomZ, Finish boomFinish)
{
    {
        Look look;
        Put(look, boomFinish, Bar(boomPivot, {4.2f, 0.0f, boomZ}, 0.62f, 0.66f));
        Put(look, Finish::Frame, Bar({-2.4f, 0.0f, boomZ + 0.34f}, {4.1f, 0.0f, boomZ + 0.34f}, 0.4f, 0.04f));
        Put(look, Finish::Steel, Cylinder(0.12f, 0.8f, 1, 10, boomPivot));
        v.Dress("boom_sim", look);
    }
    {
        Look look;
        Put(look, boomFinish, Bar({tip[0] - 6.8f, 0.0f, boomZ}, tip, 0.44f, 0.46f));
        Put(look, Finish::Frame, Block({0.5f, 0.5f, 0.62f}, Add(tip, {0.05f, 0.0f, -0.05f})));
        Put(look, Finish::Steel, Cylinder(0.28f, 0.12f, 1, 14, Add(tip, {0.2f, 0.0f, -0.12f})));
        v.Dress("boom_extension_sim", look);
    }
}

bool WriteCrane(const std::string& gameFolder, const KindSpec& spec, CraneLoad load)
{
    VehicleModel v(spec);
    ModelBuilder& m = v.Builder();
    v.Chassis(spec);
    v.Wheels(spec);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;

    const Vec3 cabPivot{-1.5f, 0.0f, top};
    v.Box("crane_cab", 1500.0f, {2.6f, 2.2f, 1.8f}, {-1.5f, 0.0f, top + 0.95f});
    // "Cab Left" drives it negatively.
    v.Hinge("Cab_Hinge", "body_sim", "crane_cab", cabPivot, kDown, 0.0f, 0.0f);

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
    CraneOutriggers(v, legZ);

    // The cable hangs from the extension's origin to the load's.
    const float hang = 3.0f;
    const Vec3 loadAt{tip[0], 0.0f, boomZ - hang};
    CraneLoadOnCable(v, load, loadAt, hang);

    const bool cow = load == CraneLoad::SpecialBall;
    const Finish boomFinish = cow ? Finish::Paint : Finish::Accent;
    DressCraneCarrier(v, top, legZ, cow);
    DressCraneUpperworks(v, top, boomZ);
    DressCraneBoom(v, boomPivot, tip, boomZ, boomFinish);
    v.DressWheels(spec, Finish::Steel);
    return v.Complete(gameFolder, spec, {-1.0f, 0.45f, top + 1.3f}, {-4.3f, 0.9f, top + 0.6f});
}

// ---- Sedan ----
bool WriteSedan(const std::string& gameFolder, const KindSpec& spec)
{
    VehicleModel v(spec);
    v.Chassis(spec);
    v.Wheels(spec);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;
    // A body with a bonnet and a boot round a glass house, its roof over the driver's eyes.
    Look look;
    Put(look, Finish::Paint,
        Extrude({{0.35f, -2.2f},
                 {0.35f, 2.2f},
                 {0.7f, 2.27f},
                 {0.84f, 2.05f},
                 {0.93f, 0.78f},
                 {0.96f, -1.55f},
                 {0.92f, -2.15f},
                 {0.62f, -2.27f}},
                1.7f, 1, {0.0f, 0.0f, 0.0f}));
    Put(look, Finish::Glass,
        Extrude({{0.9f, 0.8f}, {1.6f, 0.05f}, {1.6f, -0.95f}, {0.92f, -1.6f}}, 1.52f, 1, {0.0f, 0.0f, 0.0f}));
    Put(look, Finish::Paint, Block({1.05f, 1.54f, 0.05f}, {-0.45f, 0.0f, 1.625f}));
    for (const float y : {0.74f, -0.74f}) {
        Put(look, Finish::Paint, Bar({0.78f, y, 0.93f}, {0.05f, y, 1.6f}, 0.07f, 0.07f));
        Put(look, Finish::Paint, Bar({-1.58f, y, 0.95f}, {-0.95f, y, 1.6f}, 0.1f, 0.1f));
        Put(look, Finish::Paint, Block({0.1f, 0.07f, 0.66f}, {-0.42f, y, 1.27f}));
        Put(look, Finish::Paint, Block({0.12f, 0.14f, 0.1f}, {0.7f, y + (y > 0 ? 0.12f : -0.12f), 1.0f}));
    }
    Put(look, Finish::Frame, Block({0.16f, 1.74f, 0.2f}, {2.22f, 0.0f, 0.44f}));
    Put(look, Finish::Frame, Block({0.16f, 1.74f, 0.2f}, {-2.22f, 0.0f, 0.44f}));
    Put(look, Finish::Frame, Block({0.05f, 0.7f, 0.14f}, {2.26f, 0.0f, 0.6f}));
    Lamps(look, Finish::Lamp, 2.22f, 1.0f, 0.6f, 0.72f, 0.32f, 0.1f);
    Lamps(look, Finish::Tail, -2.24f, -1.0f, 0.62f, 0.78f, 0.28f, 0.1f);
    v.Dress("body_sim", look);
    v.DressWheels(spec, Finish::Steel);
    // The driver's eye sits under the middle of the roof, 1.22 m over the ground and 0.38 m under
    // the roof's lining, so the windscreen's header stands high in the view ahead.
    return v.Complete(gameFolder, spec, {-0.45f, 0.35f, top + 0.37f}, {-2.25f, 0.45f, 0.4f});
}

// ---- Trucks ----
// The tipping bed with its tailgate, their joints, the scoop zone and dump points, and their looks.
void DumpBed(VehicleModel& v, float top)
{
    ModelBuilder& m = v.Builder();
    const float bedBack = -3.4f, bedFront = 1.6f, half = 1.2f, wall = 1.1f;
    const Vec3 bedCentre{(bedBack + bedFront) * 0.5f, 0.0f, top + 0.1f};
    QM_HavokRigidBody& bed = v.Box("bed_sim", 1800.0f, {bedFront - bedBack, 2.0f * half, 0.2f}, bedCentre);
    const float length = bedFront - bedBack;
    v.Part(bed, m.AddBox("bed_left", {length, 0.12f, wall}, {0.0f, half - 0.06f, wall * 0.5f}));
    v.Part(bed, m.AddBox("bed_right", {length, 0.12f, wall}, {0.0f, -half + 0.06f, wall * 0.5f}));
    v.Part(bed, m.AddBox("bed_front", {0.15f, 2.0f * half, wall + 0.3f}, {length * 0.5f, 0.0f, wall * 0.6f}));
    v.Part(bed,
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

    // A steel box with ribs down its sides, a rail round its rim and a canopy over the cab.
    Look look;
    const float x0 = bedCentre[0];
    Put(look, Finish::Paint, Block({length, 2.0f * half, 0.2f}, bedCentre));
    for (const float y : {half - 0.06f, -half + 0.06f}) {
        Put(look, Finish::Paint, Block({length, 0.12f, wall}, {x0, y, bedCentre[2] + wall * 0.5f}));
        Put(look, Finish::Accent, Block({length, 0.18f, 0.1f}, {x0, y, bedCentre[2] + wall - 0.02f}));
        for (const float rx : {-3.0f, -1.8f, -0.6f, 0.6f})
            Put(look, Finish::Paint,
                Block({0.1f, 0.08f, wall - 0.1f}, {rx, y + (y > 0 ? 0.09f : -0.09f), bedCentre[2] + wall * 0.5f}));
    }
    Put(look, Finish::Paint, Block({0.15f, 2.0f * half, wall + 0.3f}, {bedFront, 0.0f, bedCentre[2] + wall * 0.6f}));
    Put(look, Finish::Paint, Block({1.95f, 2.0f * half, 0.1f}, {bedFront + 0.95f, 0.0f, 3.3f}));
    Put(look, Finish::Accent, Block({0.1f, 2.0f * half, 0.14f}, {bedFront + 1.9f, 0.0f, 3.3f}));
    v.Dress("bed_sim", look);
    Look gateLook;
    Put(gateLook, Finish::Paint, Block({0.12f, 2.0f * half, wall}, gate));
    Put(gateLook, Finish::Accent, Block({0.16f, 2.0f * half, 0.1f}, Add(gate, {0, 0, wall * 0.5f - 0.05f})));
    v.Dress("tailgate_sim", gateLook);
}

// The dump truck's bed tips backwards about "bed_hinge" at its back edge, its tailgate swinging
// on "tailgate_hinge" along the top; the phantom "scoop_zone" fills the bed.
bool WriteTruck(const std::string& gameFolder, const KindSpec& spec, bool dump)
{
    VehicleModel v(spec);
    v.Chassis(spec);
    v.Wheels(spec);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;
    if (dump)
        DumpBed(v, top);
    // The chassis: frame rails on the axles, fuel tanks, the cab over the front axle with its
    // windscreen, grille, lamps, mirrors and an exhaust stack, and a deck or a bed's sub-frame.
    Look look;
    Put(look, Finish::Frame, Block({7.0f, 1.3f, 0.5f}, {0.0f, 0.0f, 1.0f}));
    Put(look, dump ? Finish::Frame : Finish::Paint, Block({5.1f, 2.2f, 0.25f}, {-0.95f, 0.0f, top - 0.125f}));
    for (const float y : {0.98f, -0.98f})
        Put(look, Finish::Steel, Cylinder(0.28f, 1.1f, 0, 12, {0.85f, y, 1.0f}));
    Cab(look, {1.8f, -1.15f, 1.25f}, {3.6f, 1.15f, 3.15f}, 1.68f);
    Put(look, Finish::Paint, Block({0.7f, 2.3f, 0.55f}, {3.25f, 0.0f, 1.25f}));
    Put(look, Finish::Frame, Block({0.06f, 1.3f, 0.6f}, {3.63f, 0.0f, 1.5f}));
    Put(look, Finish::Frame, Block({0.25f, 2.45f, 0.3f}, {3.62f, 0.0f, 0.9f}));
    Lamps(look, Finish::Lamp, 3.62f, 1.0f, 0.85f, 1.2f, 0.3f, 0.18f);
    Lamps(look, Finish::Tail, -3.5f, -1.0f, 1.0f, 1.1f, 0.22f, 0.14f);
    for (const float y : {1.3f, -1.3f}) {
        Put(look, Finish::Frame, Block({0.05f, 0.2f, 0.4f}, {3.45f, y, 2.55f}));
        Put(look, Finish::Frame, Bar({3.45f, y > 0 ? 1.15f : -1.15f, 2.6f}, {3.45f, y, 2.6f}, 0.04f, 0.04f));
    }
    Exhaust(look, {1.72f, 1.02f, 1.3f}, 1.75f, 0.08f);
    Put(look, Finish::Tail, Cylinder(0.1f, 0.12f, 2, 10, {2.7f, 0.0f, 3.21f}));
    if (!dump) {
        // A plank deck with a headboard behind the cab and stake posts along its sides.
        Put(look, Finish::Wood, Block({5.0f, 2.4f, 0.15f}, {-1.0f, 0.0f, 1.58f}));
        Put(look, Finish::Frame, Block({0.12f, 2.4f, 0.9f}, {1.4f, 0.0f, 2.05f}));
        for (const float y : {1.17f, -1.17f}) {
            Put(look, Finish::Frame, Block({5.0f, 0.08f, 0.12f}, {-1.0f, y, 1.62f}));
            for (const float x : {-3.3f, -1.0f, 1.2f})
                Put(look, Finish::Frame, Block({0.08f, 0.08f, 0.42f}, {x, y, 1.85f}));
        }
    }
    v.Dress("body_sim", look);
    v.DressWheels(spec, Finish::Steel);
    return v.Complete(gameFolder, spec, {2.7f, 0.5f, 2.1f}, {1.8f, 1.15f, 2.6f});
}

// ---- Front-end loaders ----
// The bucket on the arm's tip: its body with the scoop zone, dump points and scoop points, and
// its look in toolLook.
void LoaderBucket(VehicleModel& v, const std::string& tool, const Vec3& toolPivot, const Vec3& toolCentre,
                  Look& toolLook)
{
    ModelBuilder& m = v.Builder();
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
    // Half a metre ahead of the lip: the load leaves clear of the bucket's own zone, and from a
    // raised arm over a truck's side rather than against it.
    v.Point("dump 0", {5.3f, 0.9f, 0.25f});
    v.Point("dump 1", {5.3f, -0.9f, 0.25f});
    v.Points("scooppoint", VehicleModel::Row(13, 4.8f, 1.2f, 0.1f));
    // A bucket: a sloping floor rising into a back plate, cheek plates, a lip over the back,
    // a steel cutting edge and a row of teeth.
    Put(toolLook, Finish::Paint, Wedge({1.2f, 2.6f, 0.35f}, 0.0f, Add(toolCentre, {0.0f, 0.0f, -0.35f})));
    Put(toolLook, Finish::Paint, Block({0.12f, 2.6f, 1.0f}, Add(toolCentre, {-0.6f, 0.0f, 0.0f})));
    for (const float y : {1.25f, -1.25f})
        Put(toolLook, Finish::Paint,
            Extrude({{0.15f, 3.6f}, {0.15f, 4.8f}, {0.6f, 4.75f}, {1.15f, 3.6f}}, 0.1f, 1, {0.0f, y, 0.0f}));
    Put(toolLook, Finish::Frame, Block({0.25f, 2.62f, 0.12f}, {3.65f, 0.0f, 1.15f}));
    Put(toolLook, Finish::Steel, Block({0.16f, 2.6f, 0.05f}, {4.74f, 0.0f, 0.15f}));
    for (int i = 0; i < 7; ++i)
        Put(toolLook, Finish::Steel, Wedge({0.18f, 0.1f, 0.06f}, 0.2f, {4.88f, -1.05f + 0.35f * float(i), 0.15f}));
    Put(toolLook, Finish::Frame, Block({0.3f, 1.5f, 0.3f}, Add(toolPivot, {-0.1f, 0.0f, 0.0f})));
}

// The fork on the arm's tip: the carriage with its two tines, and its look in toolLook.
void LoaderFork(VehicleModel& v, const std::string& tool, const Vec3& toolPivot, Look& toolLook)
{
    ModelBuilder& m = v.Builder();
    // The tines' middle over the model's ground, a quarter of a metre either side of the
    // machine's middle as a skid's openings are, their tips lowered by the lean: the machine
    // settles on its springs, which brings them level 2 to 13 cm over the real ground however
    // the throttle rocks it.
    constexpr float tineZ = 0.06f, tineY = 0.25f, lean = -0.009f;
    // The carriage stands clear of the ground over the tines' heels, so only the tines reach
    // down that far.
    QM_GeoObject& plate = m.AddBox(tool, {0.15f, 2.0f, 1.2f}, toolPivot);
    Shift(plate, Sub({3.8f, 0.0f, tineZ + 0.66f}, toolPivot));
    QM_HavokRigidBody& body = v.Body(plate, 350.0f, toolPivot);
    for (const auto& [name, y] : {std::pair{"fork_tine_left", tineY}, {"fork_tine_right", -tineY}}) {
        const Vec3 local = Sub({4.5f, y, tineZ}, toolPivot);
        QM_GeoObject& tine = m.AddBox(name, {1.0f, 1.0f, 1.0f}, local);
        ShapeBeam(tine, Add(local, {-0.7f, 0.0f, -0.7f * lean}), Add(local, {0.7f, 0.0f, 0.7f * lean}), 0.12f, 0.08f,
                  local);
        v.Part(body, tine);
    }
    // A carriage of bars with a backrest, and two steel tines bent up to hang on it.
    for (const float y : {0.93f, -0.93f})
        Put(toolLook, Finish::Frame, Block({0.14f, 0.14f, 1.2f}, {3.8f, y, tineZ + 0.66f}));
    for (const float z : {0.12f, 0.7f, 1.2f})
        Put(toolLook, Finish::Frame, Block({0.15f, 2.0f, 0.1f}, {3.8f, 0.0f, tineZ + z}));
    for (const float y : {-0.45f, 0.0f, 0.45f})
        Put(toolLook, Finish::Frame, Block({0.06f, 0.06f, 1.1f}, {3.78f, y, tineZ + 0.7f}));
    for (const float y : {tineY, -tineY}) {
        Put(toolLook, Finish::Steel, Block({0.08f, 0.12f, 0.85f}, {3.92f, y, tineZ + 0.4f}));
        Put(toolLook, Finish::Steel, Wedge({1.4f, 0.12f, 0.08f}, 0.4f, {4.5f, y, tineZ}));
    }
    Put(toolLook, Finish::Paint, Block({0.3f, 1.5f, 0.3f}, Add(toolPivot, {-0.1f, 0.0f, 0.0f})));
}

// The looks of the rear frame, the front frame and the lifting arm.
void DressLoaderFrames(VehicleModel& v, const Vec3& frontCentre, const Vec3& armPivot, const Vec3& armTip)
{
    // The rear frame: the engine under its bonnet and grille, a counterweight, fenders over the
    // wheels, and the cab reaching forward over the joint (the camera's seat).
    {
        Look look;
        Put(look, Finish::Frame, Block({3.0f, 1.3f, 0.6f}, {-1.7f, 0.0f, 1.1f}));
        Put(look, Finish::Paint, Block({3.0f, 1.7f, 0.4f}, {-1.7f, 0.0f, 1.6f}));
        Put(look, Finish::Paint, BevelBlock({2.0f, 1.8f, 0.75f}, 0.2f, 2, {-2.25f, 0.0f, 2.17f}));
        Put(look, Finish::Frame, Block({0.05f, 1.2f, 0.5f}, {-3.26f, 0.0f, 2.1f}));
        Put(look, Finish::Frame, Block({0.35f, 2.1f, 0.75f}, {-3.35f, 0.0f, 1.3f}));
        for (const float y : {1.1f, -1.1f})
            Put(look, Finish::Paint, Block({1.7f, 0.6f, 0.08f}, {-1.9f, y, 1.62f}));
        Cab(look, {-1.25f, -0.9f, 1.8f}, {0.95f, 0.9f, 3.55f}, 1.88f);
        Lamps(look, Finish::Tail, -3.5f, -1.0f, 0.85f, 1.75f, 0.16f, 0.12f);
        Lamps(look, Finish::Lamp, 0.95f, 1.0f, 0.7f, 3.35f, 0.14f, 0.1f);
        Exhaust(look, {-2.8f, 0.7f, 2.4f}, 0.55f);
        Put(look, Finish::Tail, Cylinder(0.09f, 0.12f, 2, 10, {-0.15f, 0.0f, 3.61f}));
        v.Dress("body_sim", look);
    }
    // The front frame: fenders over its wheels, the arm's towers and its head lamps.
    {
        Look look;
        Put(look, Finish::Paint, Block({2.2f, 1.6f, 0.9f}, frontCentre));
        for (const float y : {1.1f, -1.1f})
            Put(look, Finish::Paint, Block({1.6f, 0.6f, 0.08f}, {1.3f, y, 1.62f}));
        for (const float y : {0.6f, -0.6f})
            Put(look, Finish::Frame, Block({0.5f, 0.22f, 0.6f}, {1.6f, y, 1.85f}));
        Lamps(look, Finish::Lamp, 2.3f, 1.0f, 0.55f, 1.5f, 0.24f, 0.16f);
        v.Dress("front_sim", look);
    }
    // The lifting arm: two side arms tied by a cross tube, pinned at both ends.
    {
        Look look;
        for (const float y : {0.58f, -0.58f})
            Put(look, Finish::Paint, Bar({armPivot[0], y, armPivot[2]}, {armTip[0], y, armTip[2]}, 0.22f, 0.38f));
        Put(look, Finish::Frame, Pipe({2.6f, -0.58f, 1.62f}, {2.6f, 0.58f, 1.62f}, 0.1f, 10));
        Put(look, Finish::Steel, Cylinder(0.09f, 1.45f, 1, 10, armPivot));
        Put(look, Finish::Steel, Cylinder(0.09f, 1.45f, 1, 10, armTip));
        v.Dress("scoop_arm_sim", look);
    }
}

// Folds in the middle on "front_hinge": the front frame "front_sim" carries wheels 1 and 2 and
// the lifting arm ("scoop_arm_hinge"), which carries the bucket "scoop" or the fork on
// "scoop_hinge".
bool WriteLoader(const std::string& gameFolder, const KindSpec& spec, bool scoop)
{
    VehicleModel v(spec);
    v.Chassis(spec);
    v.Wheels(spec);
    const Vec3 frontCentre{1.2f, 0.0f, 1.25f};
    v.Box("front_sim", 3000.0f, {2.2f, 2.0f, 0.9f}, frontCentre);
    // Steering left drives it negatively.
    v.Hinge("front_hinge", "body_sim", "front_sim", {0.0f, 0.0f, 1.25f}, kDown, -0.6f, 0.6f);

    const Vec3 armPivot{1.6f, 0.0f, 2.1f};
    const Vec3 armTip{3.7f, 0.0f, 1.1f};
    v.Beam("scoop_arm_sim", 600.0f, armPivot, armTip, 1.4f, 0.3f, armPivot);
    // The scoop's arm lifts its pin about 3.9 m up, high enough to reach over a dump truck's side,
    // and goes on down into the ground to dig; the fork's arm comes down onto a stop where it was
    // built, with its tines level a few centimetres over the ground, at the height a skid's pallet
    // takes them in at.
    v.Hinge("scoop_arm_hinge", "front_sim", "scoop_arm_sim", armPivot, kRightward, scoop ? -0.3f : 0.0f,
            scoop ? 1.35f : 1.0f);

    const std::string tool = scoop ? "scoop" : "fork_sim";
    const Vec3 toolPivot = armTip;
    const Vec3 toolCentre{4.2f, 0.0f, 0.65f};
    Look toolLook;
    if (scoop)
        LoaderBucket(v, tool, toolPivot, toolCentre, toolLook);
    else
        LoaderFork(v, tool, toolPivot, toolLook);
    // The bucket may tip far enough to pour from the top of the arm; the loader keeps it from
    // tipping further below level than it could at the arm's rest.
    v.Hinge("scoop_hinge", "scoop_arm_sim", tool, toolPivot, kRightward, scoop ? -2.15f : -0.8f, 0.9f);
    v.Dress(tool, toolLook);

    DressLoaderFrames(v, frontCentre, armPivot, armTip);
    v.DressWheels(spec, Finish::Paint);
    return v.Complete(gameFolder, spec, {0.6f, 0.4f, 2.3f}, {-2.8f, 0.7f, 2.4f});
}

// ---- Tracked machines ----
// The chassis carries two tracks under its display proxy, belts round an idler at each end, each
// mapped with a texture coordinate set whose v the vehicle scrolls as the rollers turn; track
// frames, idlers and rollers stand inside them.
void Tracks(VehicleModel& v, Look& look, const KindSpec& spec)
{
    const float length = spec.chassisSize[0] + 0.4f;
    const float outer = spec.wheelRadius + 0.1f, thickness = 0.09f;
    const float end = length * 0.5f - outer;
    // The vehicle moves its treads 0.36 of the texture's height per turn of a roller, so a metre of
    // belt is that many texture units for the plates to keep pace with the ground.
    const float pitch = 6.2831853f * spec.wheelRadius / 0.36f;
    for (const char* side : {"left_track", "right_track"}) {
        const float y = (std::string(side) == "left_track" ? 1.0f : -1.0f) * std::fabs(spec.wheels.front().y);
        v.ChassisPiece(side, content::Belt(-end, end, outer - thickness, outer, spec.wheelWidth, thickness, pitch, y),
                       Finish::Track);
        Put(look, Finish::Frame, Block({2.0f * end, spec.wheelWidth * 0.6f, outer}, {0.0f, y, outer}));
        for (const float x : {-end, end})
            Put(look, Finish::Steel, Cylinder(outer - thickness - 0.03f, spec.wheelWidth * 0.8f, 1, 14, {x, y, outer}));
        for (int i = 0; i < 4; ++i)
            Put(look, Finish::Frame,
                Cylinder(0.13f, spec.wheelWidth * 0.75f, 1, 10, {-end * 0.75f + end * 0.5f * float(i), y, 0.23f}));
    }
}

// The boom with a ram along its underside, the stick with one along its back, and a bucket with
// cheeks and teeth.
void DressExcavatorArm(VehicleModel& v, const Vec3& shoulder, const Vec3& elbow, const Vec3& wrist)
{
    {
        Look look;
        Put(look, Finish::Paint, Bar(shoulder, elbow, 0.5f, 0.6f));
        Put(look, Finish::Frame,
            Pipe(Add(shoulder, {0.3f, 0.0f, -0.45f}), Add(shoulder, {1.5f, 0.0f, 0.45f}), 0.1f, 8));
        Put(look, Finish::Steel, Cylinder(0.1f, 0.7f, 1, 10, shoulder));
        v.Dress("upperarm_sim", look);
    }
    {
        Look look;
        Put(look, Finish::Paint, Bar(elbow, wrist, 0.4f, 0.5f));
        Put(look, Finish::Frame, Pipe(Add(elbow, {-0.2f, 0.0f, 0.3f}), Add(elbow, {0.5f, 0.0f, -1.1f}), 0.08f, 8));
        Put(look, Finish::Steel, Cylinder(0.09f, 0.6f, 1, 10, elbow));
        v.Dress("forearm_sim", look);
    }
    {
        Look look;
        Put(look, Finish::Paint, Wedge({1.0f, 1.1f, 0.9f}, 0.0f, Add(wrist, {0.3f, 0.0f, -0.5f})));
        for (const float y : {0.57f, -0.57f})
            Put(look, Finish::Paint,
                Extrude({{wrist[2] - 0.95f, wrist[0] - 0.2f},
                         {wrist[2] - 0.95f, wrist[0] + 0.8f},
                         {wrist[2] - 0.05f, wrist[0] - 0.2f}},
                        0.06f, 1, {0.0f, y, 0.0f}));
        for (int i = 0; i < 4; ++i)
            Put(look, Finish::Steel,
                Wedge({0.2f, 0.1f, 0.07f}, 0.2f, {wrist[0] + 0.86f, -0.39f + 0.26f * float(i), wrist[2] - 0.93f}));
        Put(look, Finish::Frame, Block({0.3f, 0.5f, 0.3f}, wrist));
        v.Dress("bucket_group", look);
    }
}

bool WriteExcavator(const std::string& gameFolder, const KindSpec& spec)
{
    VehicleModel v(spec);
    v.Chassis(spec);
    v.Wheels(spec);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;

    v.Box("cab_sim", 5000.0f, {3.2f, 2.6f, 1.3f}, {-0.4f, 0.0f, top + 0.7f});
    // No limits: the cab turns round and round, and a joint limit would hold it a few degrees
    // short of facing backwards however long its key is held.
    v.Hinge("body_hinge", "body_sim", "cab_sim", {0.0f, 0.0f, top}, kUp, 0.0f, 0.0f);

    const Vec3 shoulder{0.9f, 0.0f, top + 1.0f};
    const Vec3 elbow{3.6f, 0.0f, top + 2.8f};
    const Vec3 wrist{4.9f, 0.0f, top + 0.4f};
    v.Beam("upperarm_sim", 900.0f, shoulder, elbow, 0.5f, 0.5f, shoulder);
    v.Hinge("upperarm_hinge", "cab_sim", "upperarm_sim", shoulder, kRightward, -0.6f, 0.7f);
    v.Beam("forearm_sim", 500.0f, elbow, wrist, 0.4f, 0.4f, elbow);
    v.Hinge("forearm_hinge", "upperarm_sim", "forearm_sim", elbow, kRightward, -0.8f, 0.8f);
    QM_GeoObject& bucket = v.Builder().AddWedge("bucket_group", {1.0f, 1.2f, 0.9f}, 0.0f, wrist);
    Shift(bucket, {0.3f, 0.0f, -0.5f});
    v.Body(bucket, 300.0f, wrist);
    v.Hinge("bucket_hinge", "forearm_sim", "bucket_group", wrist, kRightward, -1.2f, 1.2f);

    v.Edges(wrist[0] - 0.15f, wrist[0] + 0.75f, 0.55f, wrist[2] - 0.05f);
    v.Point("dump 0", {wrist[0] + 0.8f, 0.4f, wrist[2] - 0.9f});
    v.Point("dump 1", {wrist[0] + 0.8f, -0.4f, wrist[2] - 0.9f});
    v.Points("scooppoint", VehicleModel::Row(7, wrist[0] + 0.8f, 0.5f, wrist[2] - 0.975f));

    // The undercarriage: the tracks on their frames, the car body and the slewing ring.
    {
        Look look;
        Tracks(v, look, spec);
        Put(look, Finish::Frame, Block({2.4f, 1.9f, 0.55f}, {0.0f, 0.0f, 0.85f}));
        Put(look, Finish::Frame, Cylinder(1.15f, 0.25f, 2, 24, {0.0f, 0.0f, top - 0.1f}));
        v.Dress("body_sim", look);
    }
    // The upperworks: deck, counterweight, engine house, the cab at the front left (the camera's
    // seat), a tank on the right and the boom's foot.
    {
        Look look;
        Put(look, Finish::Frame, Block({3.2f, 2.6f, 0.2f}, {-0.4f, 0.0f, top + 0.15f}));
        Put(look, Finish::Frame, BevelBlock({0.5f, 2.6f, 1.0f}, 0.35f, 2, {-1.75f, 0.0f, top + 0.7f}));
        Put(look, Finish::Paint, BevelBlock({1.15f, 2.6f, 0.95f}, 0.1f, 2, {-0.93f, 0.0f, top + 0.72f}));
        Cab(look, {-0.5f, 0.2f, top + 0.25f}, {1.2f, 1.3f, top + 1.75f}, top + 0.58f);
        Put(look, Finish::Paint, Block({1.2f, 1.0f, 0.6f}, {0.6f, -0.8f, top + 0.55f}));
        Put(look, Finish::Frame, Block({0.7f, 0.7f, 0.7f}, {0.75f, 0.0f, top + 0.6f}));
        Exhaust(look, {-1.6f, -0.9f, top + 1.1f}, 0.5f);
        Lamps(look, Finish::Lamp, 1.2f, 1.0f, 0.75f, top + 1.6f, 0.14f, 0.1f);
        v.Dress("cab_sim", look);
    }
    DressExcavatorArm(v, shoulder, elbow, wrist);
    v.DressWheels(spec, Finish::Frame, 0.8f);
    return v.Complete(gameFolder, spec, {0.3f, 0.8f, top + 1.0f}, {-1.6f, -0.9f, top + 1.6f});
}

bool WriteBulldozer(const std::string& gameFolder, const KindSpec& spec)
{
    VehicleModel v(spec);
    v.Chassis(spec);
    v.Wheels(spec);

    const Vec3 pivot{2.4f, 0.0f, 1.1f};
    QM_GeoObject& blade = v.Builder().AddWedge("blade_sim", {0.5f, 3.4f, 1.3f}, 0.0f, pivot);
    Shift(blade, {0.9f, 0.0f, -0.35f});
    v.Body(blade, 1200.0f, pivot);
    v.Hinge("blade_hinge", "body_sim", "blade_sim", pivot, kRightward, -0.3f, 0.5f);

    // The blade rests on its flat bottom, so cut points on it would stay on the ground: the lower
    // row sits this far under the edge, the most one pass with the blade down cuts.
    const float edge = pivot[2] - 0.35f - 1.3f * 0.5f;
    std::vector<Vec3> points = VehicleModel::Row(11, pivot[0] + 0.95f, 1.6f, edge - 0.15f);
    const std::vector<Vec3> upper = VehicleModel::Row(11, pivot[0] + 0.8f, 1.6f, 0.45f);
    points.insert(points.end(), upper.begin(), upper.end());
    v.Points("scooppoint", points);
    const float top = ChassisCentreZ(spec) + spec.chassisSize[2] * 0.5f;

    // The tractor: tracks under fenders, the body between them, the engine under its bonnet with
    // a grille, the cab behind it (the camera's seat), an exhaust stack and a ripper at the back.
    {
        Look look;
        Tracks(v, look, spec);
        Put(look, Finish::Paint, Block({3.8f, 1.5f, 1.0f}, {0.1f, 0.0f, 1.4f}));
        Put(look, Finish::Paint, BevelBlock({2.3f, 1.4f, 0.55f}, 0.15f, 2, {0.8f, 0.0f, top + 0.2f}));
        Put(look, Finish::Frame, Block({0.08f, 1.2f, 0.85f}, {1.97f, 0.0f, 1.95f}));
        for (const float y : {1.1f, -1.1f})
            Put(look, Finish::Paint, Block({4.3f, 0.75f, 0.06f}, {0.0f, y, 1.14f}));
        Cab(look, {-1.95f, -0.8f, top}, {-0.45f, 0.8f, top + 1.55f}, top + 0.38f);
        Put(look, Finish::Paint, Block({1.5f, 1.6f, 0.3f}, {-1.2f, 0.0f, top - 0.15f}));
        Exhaust(look, {0.6f, 0.5f, top + 0.4f}, 0.55f, 0.08f);
        Lamps(look, Finish::Lamp, -0.45f, 1.0f, 0.6f, top + 1.35f, 0.16f, 0.1f);
        Put(look, Finish::Frame, Block({0.35f, 1.4f, 0.3f}, {-2.4f, 0.0f, 1.35f}));
        Put(look, Finish::Steel, Bar({-2.45f, 0.0f, 1.3f}, {-2.7f, 0.0f, 0.55f}, 0.12f, 0.22f));
        v.Dress("body_sim", look);
    }
    // The blade: a curved mouldboard with end plates, ribs behind, a steel cutting edge, and the
    // push arms outside the tracks with tilt rams over them.
    {
        Look look;
        const std::vector<std::array<float, 2>> face = {{0.1f, 3.52f}, {0.35f, 3.4f}, {0.6f, 3.33f}, {0.85f, 3.3f},
                                                        {1.1f, 3.32f}, {1.32f, 3.4f}, {1.42f, 3.5f}};
        std::vector<std::array<float, 2>> outline = face;
        for (auto it = face.rbegin(); it != face.rend(); ++it)
            outline.push_back({(*it)[0], (*it)[1] - 0.14f});
        Put(look, Finish::Paint, Extrude(outline, 3.4f, 1));
        for (const float y : {1.72f, -1.72f})
            Put(look, Finish::Paint,
                Extrude({{0.1f, 3.06f}, {0.1f, 3.55f}, {1.42f, 3.5f}, {1.42f, 3.2f}}, 0.06f, 1, {0.0f, y, 0.0f}));
        for (const float y : {-1.2f, 0.0f, 1.2f})
            Put(look, Finish::Frame, Block({0.16f, 0.12f, 1.1f}, {3.12f, y, 0.75f}));
        Put(look, Finish::Steel, Block({0.14f, 3.4f, 0.1f}, {3.5f, 0.0f, 0.12f}));
        for (const float y : {1.45f, -1.45f}) {
            Put(look, Finish::Paint, Bar({3.1f, y, 0.5f}, {1.6f, y, 0.75f}, 0.16f, 0.26f));
            Put(look, Finish::Frame, Pipe({3.1f, y * 0.62f, 1.3f}, {2.05f, y * 0.62f, 1.7f}, 0.07f, 8));
        }
        v.Dress("blade_sim", look);
    }
    v.DressWheels(spec, Finish::Frame, 0.8f);
    return v.Complete(gameFolder, spec, {-1.1f, 0.3f, top + 0.8f}, {0.6f, 0.5f, top + 0.9f});
}

// ---- Interiors ----
// A cab seen from the driver's seat: the dashboard under the windscreen with its gauges and a
// steering wheel, corner posts, the header over the windscreen and the roof, built round the
// camera's place in the cab body's frame and shown through one massless phantom body so the
// interior never takes part in the physics.
struct InteriorSpec
{
    const char* name;
    Vec3 eye;    // the camera's place in the cab body's frame
    float front; // the windscreen's x in the same frame
    float left;  // the cab's sides
    float right;
    float roof; // the machine's cab roof over the eye
    bool wheel; // a steering wheel (the others steer with levers)
};

bool WriteInterior(const std::string& gameFolder, const InteriorSpec& spec)
{
    ModelBuilder m;
    const auto material = [&m](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return m.AddTexturedMaterial("Interior.bmp", 0xFF000000u | std::uint32_t{b} << 16 | std::uint32_t{g} << 8 | r);
    };
    const std::int32_t dashColour = material(96, 98, 106), postColour = material(140, 142, 148),
                       blackColour = material(40, 40, 42), dialColour = material(220, 226, 214);
    const std::string proxy = std::string(spec.name) + "_shell";
    QM_GeoObject& anchor = m.AddBox("interior_sim", {0.2f, 0.2f, 0.2f});
    m.SetMaterial(anchor, dashColour);
    const Vec3& e = spec.eye;
    const float dashTop = e[2] - 0.28f, dashBack = std::min(e[0] + 0.45f, spec.front - 0.15f);
    const float header = e[2] + spec.roof - 0.15f, centre = (spec.left + spec.right) * 0.5f;
    // The dashboard is the shell; the rest hangs under it.
    AddShape(m, proxy, Span({dashBack, spec.right, dashTop - 0.35f}, {spec.front, spec.left, dashTop}).Project(2.0f),
             dashColour);
    const auto piece = [&](const std::string& name, ShapeMesh shape, std::int32_t colour) {
        AddShape(m, std::string(spec.name) + "_" + name, shape.Project(2.0f), colour, {0, 0, 0}, proxy.c_str());
    };
    ShapeMesh posts;
    for (const float y : {spec.left - 0.05f, spec.right + 0.05f}) {
        posts.Append(Bar({spec.front - 0.05f, y, dashTop}, {spec.front - 0.05f, y, header}, 0.09f, 0.09f));
        posts.Append(Bar({e[0] - 0.6f, y, dashTop + 0.05f}, {spec.front, y, dashTop + 0.05f}, 0.06f, 0.08f));
    }
    posts.Append(Bar({spec.front - 0.05f, spec.right, header}, {spec.front - 0.05f, spec.left, header}, 0.14f, 0.1f));
    piece("posts", posts, postColour);
    piece("roof", Span({e[0] - 0.8f, spec.right, header + 0.05f}, {spec.front, spec.left, header + 0.1f}), dashColour);
    ShapeMesh dials;
    for (const float dy : {-0.12f, 0.12f})
        dials.Append(Cylinder(0.06f, 0.02f, 0, 12, {dashBack - 0.01f, e[1] + dy, dashTop - 0.1f}));
    piece("dials", dials, dialColour);
    if (spec.wheel) {
        ShapeMesh wheel = Tube(0.19f, 0.16f, 0.035f, 0, 20);
        wheel.Turn(1, -0.45f).Move({dashBack - 0.12f, e[1], dashTop + 0.02f});
        wheel.Append(
            Pipe({dashBack - 0.12f, e[1], dashTop + 0.02f}, {dashBack + 0.1f, e[1], dashTop - 0.08f}, 0.03f, 6));
        piece("steering_wheel", wheel, blackColour);
    } else {
        ShapeMesh levers;
        for (const float dy : {-0.3f, 0.3f})
            levers.Append(
                Pipe({e[0] + 0.2f, e[1] + dy, e[2] - 0.75f}, {e[0] + 0.3f, e[1] + dy, e[2] - 0.45f}, 0.025f, 6));
        levers.Append(Span({dashBack, centre - 0.12f, dashTop}, {dashBack + 0.1f, centre + 0.12f, dashTop + 0.08f}));
        piece("levers", levers, blackColour);
    }
    QM_HavokRigidBody& body = m.AddBody("interior_sim", 0.0f);
    body.disableCollisions = 1;
    body.useDisplayProxy = 1;
    body.displayProxyName = proxy;
    const std::string path = gameFolder + "/Resources/Levels/Models/" + spec.name + ".qmf";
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
        ok = WriteMachineMaps(gameFolder + "/Resources/" + spec.folder + "/Maps", spec.file) && ok;
    }
    return ok;
}

bool WriteInteriors(const std::string& gameFolder)
{
    // Each cab's eye is the machine's "camera_attachpoint" less its cab body's origin: the
    // cranes' turning cab, the trucks', loaders', dozer's and car's chassis, the excavator's
    // upperworks.
    const InteriorSpec interiors[] = {
        {"crane_interior", {0.5f, 0.45f, 0.35f}, 1.28f, 1.08f, 0.36f, 0.6f, false},
        {"dumptruck_interior", {2.7f, 0.5f, 1.0f}, 3.55f, 1.12f, -1.12f, 0.95f, true},
        {"frontendloader_interior", {2.3f, 0.4f, 0.9f}, 2.62f, 0.88f, -0.88f, 1.15f, true},
        {"excavator_interior", {0.7f, 0.8f, 0.3f}, 1.58f, 1.28f, 0.22f, 0.65f, false},
        {"bulldozer_interior", {-1.1f, 0.3f, 1.5f}, -0.47f, 0.78f, -0.78f, 0.65f, false},
        {"ventura_interior", {-0.45f, 0.35f, 0.645f}, 0.1f, 0.74f, -0.74f, 0.53f, true},
    };
    bool ok = true;
    for (const InteriorSpec& spec : interiors)
        ok = WriteInterior(gameFolder, spec) && ok;
    return ok;
}

} // namespace vehicle_content
