#pragma once
// Writes working model files in code: geometry objects (boxes, cylinders, wedges, faceted boxes
// and quads with normals, raw meshes), rigid bodies with children and phantom primitives, solvers
// with their constraints, springs, dashpots, disabled pairs, attachment points, lights and textured
// materials with their texture coordinates. Values are what a model needs to behave, not arbitrary
// fill, so generators, tests, fuzz seeds and benchmarks all build from it. The game never links it.
//
// A model with no body writes no rigid-body collection: built as a physical object it puts nothing
// into the physics world, and is only shown (arrows, gauges).
//
// Positions and vectors are in the model's own frame (scenery is authored y up, vehicles z up).
// Each Add returns the record so a caller can change any field before saving.
//
// Windings: a model file keeps each face's corners so that (B - A) x (C - A) points into the
// solid; the model compiler takes them as A, C, B, and the renderer shows a triangle from the side
// its (p1 - p0) x (p2 - p0) faces. The shapes, and every call below that takes faces "turned
// outwards", take (B - A) x (C - A) pointing out of the solid (counter-clockwise seen from outside
// by the right-hand rule) and store them the file's way round. AddMesh keeps faces as given.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_HavokConstraint.h"
#include "model/QM_HavokConstraintSolver.h"
#include "model/QM_HavokDashpot.h"
#include "model/QM_HavokRBCollection.h"
#include "model/QM_HavokRigidBody.h"
#include "model/QM_HavokSpring.h"
#include "model/QM_Light.h"

namespace content {

using Vec3 = std::array<float, 3>;

class ModelBuilder
{
public:
    explicit ModelBuilder(const std::string& path = "model.qmf");
    ~ModelBuilder();

    // ---- Geometry objects ----
    // A closed box of the given full size centred on its node, which stands at the position.
    QM_GeoObject& AddBox(const std::string& name, const Vec3& size, const Vec3& position = {0, 0, 0},
                         const char* parent = nullptr);
    // A closed cylinder of the radius and full length along the axis (0 x, 1 y, 2 z) centred on its
    // node, its round side made of the given number of flat faces (at least 3).
    QM_GeoObject& AddCylinder(const std::string& name, float radius, float length, int axis,
                              const Vec3& position = {0, 0, 0}, int sides = 12, const char* parent = nullptr);
    // A wedge centred on its node: the box of the size with its top sloping down towards +x, where
    // it keeps frontHeight (a fraction of the height, 0 to 1; 0 gives a triangular prism). Blades,
    // scoops, hoods and windscreens.
    QM_GeoObject& AddWedge(const std::string& name, const Vec3& size, float frontHeight = 0.0f,
                           const Vec3& position = {0, 0, 0}, const char* parent = nullptr);
    // A geometry object of raw vertices and faces (three vertex indices each, kept as given: the
    // file's winding).
    QM_GeoObject& AddMesh(const std::string& name, const std::vector<Vec3>& vertices,
                          const std::vector<std::array<std::int32_t, 3>>& faces, const Vec3& position = {0, 0, 0});
    // A geometry object of a solid whose faces are turned outwards, stored as the file winds them.
    QM_GeoObject& AddSolidMesh(const std::string& name, const std::vector<Vec3>& vertices,
                               const std::vector<std::array<std::int32_t, 3>>& faces, const Vec3& position = {0, 0, 0});
    // A stored face's corners turned outwards again (the order AddSolidMesh was given).
    static std::array<std::int32_t, 3> OutwardCorners(const QM_Face& face);
    // A "Standard" material whose diffuse map is the bitmap (offsets 0, tiling 1), made once per
    // bitmap and colour; the material's reference number.
    std::int32_t AddTexturedMaterial(const std::string& bitmap, std::uint32_t diffuse = 0xFFFFFFFF);
    // The same with an ambient colour of its own.
    std::int32_t AddTexturedMaterial(const std::string& bitmap, std::uint32_t diffuse, std::uint32_t ambient);
    // Draws the geometry object with the material and gives it a texture-coordinate set: every face
    // corner takes its vertex projected along the face's dominant normal axis, times scale (repeats
    // per unit of length), so boxes, cylinders and wedges are mapped without stretching.
    void SetMaterial(QM_GeoObject& geo, std::int32_t material, float scale = 1.0f);
    // A material whose diffuse map is the bitmap; the geometry object draws with it.
    void SetTexture(QM_GeoObject& geo, const std::string& bitmap);

    // ---- Display meshes with normals ----
    // A closed box of 24 vertices, four per face, every corner of a face carrying that face's
    // normal: it is lit flat, and a neighbour's touching face is found by position and opposite
    // normal. Centred on centre in its node's frame; the node stands at the position.
    QM_GeoObject& AddFacetedBox(const std::string& name, const Vec3& size, const Vec3& position = {0, 0, 0},
                                const Vec3& centre = {0, 0, 0});
    // A quad of sizeX by sizeZ centred on its node and facing up (+y, scenery's up), normals +y.
    QM_GeoObject& AddQuad(const std::string& name, float sizeX, float sizeZ, const Vec3& position = {0, 0, 0});
    // Every face gets its own normal (from its stored winding: on the side it is shown from) at its
    // face and its three corners.
    static void SetFlatNormals(QM_GeoObject& geo);
    // A material of its own named exactly like the geometry object, plain diffuse colour (0xAARRGGBB
    // as the model stores it), or with the bitmap as its diffuse map projected like SetMaterial's.
    // Returns its reference number.
    std::int32_t SetOwnMaterial(QM_GeoObject& geo, std::uint32_t diffuse, const std::string& bitmap = "",
                                float scale = 1.0f);

    // ---- Rigid bodies ----
    // A body placed at the position whose collision and display geometry is the geometry object of
    // the same name (simulation geometry 2, convex).
    QM_HavokRigidBody& AddBody(const std::string& name, float mass, const Vec3& position = {0, 0, 0});
    // A child record of a body: one more primitive of the parent's body.
    QM_HavokRigidBody& AddChild(QM_HavokRigidBody& parent, const std::string& name);
    // A child record whose primitive is a phantom: it reports what enters it and stops nothing,
    // and adds no weight worth counting (nothing on a fixed body). Only that primitive is a
    // phantom; hidden, it shows no display mesh of its own.
    QM_HavokRigidBody& AddPhantom(QM_HavokRigidBody& parent, const std::string& name, bool hidden = true);

    // ---- Bodies built with their shapes ----
    struct BodyParams
    {
        float mass = 0.0f; // 0: fixed where it stands
        Vec3 position{};   // of the body's origin in the model
        float elasticity = 0.2f;
        float friction = 0.5f;
        bool pinned = false;               // held until something knocks it loose
        std::uint32_t colour = 0xFF6888A0; // its own material's diffuse colour
        std::string texture;               // its own material's diffuse map, when not empty
    };
    // A body whose own primitive and display mesh is a 24-vertex box (AddFacetedBox) of the size,
    // centred on centre in the body's frame (so the origin can sit at the bottom or a corner),
    // drawn with a material of its own named like it.
    QM_HavokRigidBody& AddBoxBody(const std::string& name, const Vec3& size, const BodyParams& params,
                                  const Vec3& centre = {0, 0, 0});
    // The same with a convex shape of the vertices and faces given (body frame, turned outwards),
    // flat-shaded.
    QM_HavokRigidBody& AddConvexBody(const std::string& name, const std::vector<Vec3>& vertices,
                                     const std::vector<std::array<std::int32_t, 3>>& faces, const BodyParams& params);
    // One more box primitive of a body at the local placement (the centre of the box in the
    // body's frame): solid ones are drawn with a material of their own; a phantom is hidden.
    QM_HavokRigidBody& AddBoxPrimitive(QM_HavokRigidBody& body, const std::string& name, const Vec3& size,
                                       const Vec3& localPosition, bool phantom = false);
    QM_HavokRigidBody& AddConvexPrimitive(QM_HavokRigidBody& body, const std::string& name,
                                          const std::vector<Vec3>& vertices,
                                          const std::vector<std::array<std::int32_t, 3>>& faces,
                                          const Vec3& localPosition, bool phantom = false);
    // A "Plane" record whose node turns (0, 1, 0) onto the normal and stands at the position.
    QM_HavokRigidBody& AddPlane(const std::string& name, const Vec3& position, float angleAboutZ = 0.0f);
    void AddDisabledPair(const std::string& body1, const std::string& body2);

    // ---- Constraints ----
    QM_HavokConstraintSolver& AddSolver(const std::string& name, float threshold = 0.1f);
    QM_HavokHingeConstraint& AddHinge(QM_HavokConstraintSolver& solver, const std::string& name,
                                      const std::string& body1, const std::string& body2, const Vec3& point,
                                      const Vec3& axis);
    QM_HavokWheelConstraint& AddWheel(QM_HavokConstraintSolver& solver, const std::string& name,
                                      const std::string& body1, const std::string& body2, const Vec3& point,
                                      const Vec3& spinAxis, const Vec3& suspensionAxis);
    QM_HavokPtToPt& AddPointToPoint(QM_HavokConstraintSolver& solver, const std::string& name, const std::string& body1,
                                    const std::string& body2, const Vec3& point1, const Vec3& point2);
    // End transforms of identity rotation at the two world points.
    QM_HavokLimitedPtToPt& AddLimitedPoint(QM_HavokConstraintSolver& solver, const std::string& name,
                                           const std::string& body1, const std::string& body2, const Vec3& end1,
                                           const Vec3& end2);
    QM_HavokRagdoll& AddRagdoll(QM_HavokConstraintSolver& solver, const std::string& name, const std::string& body1,
                                const std::string& body2, const Vec3& point, const Vec3& twistAxis,
                                const Vec3& planeAxis);
    QM_HavokPrismaticConstraint& AddPrismatic(QM_HavokConstraintSolver& solver, const std::string& name,
                                              const std::string& body1, const std::string& body2, const Vec3& axis,
                                              float limit1, float limit2);

    // ---- Springs and dashpots ----
    // Points on each body in the body's frame. Type 0 compression, 1 extension, 2 both.
    QM_HavokSpring& AddSpring(const std::string& name, const std::string& body1, const std::string& body2,
                              const Vec3& point1, const Vec3& point2, float restLength, float strength, float damping,
                              std::uint8_t type);
    // point2 is in body 2's frame, or in the world when body2 is empty.
    QM_HavokLinearDashpot& AddLinearDashpot(const std::string& name, const std::string& body1, const std::string& body2,
                                            const Vec3& point1, const Vec3& point2, float strength, float damping);
    // The rotation as x, y, z, w.
    QM_HavokAngularDashpot& AddAngularDashpot(const std::string& name, const std::string& body1,
                                              const std::string& body2, const std::array<float, 4>& rotation,
                                              float strength, float damping);

    // ---- Points and lights ----
    QM_AttachmentPt& AddAttachmentPoint(const std::string& name, const Vec3& position, const char* userData = nullptr);
    QM_Light& AddLight(const std::string& name, const Vec3& position, std::uint32_t color = 0xFFFFFF);

    // ---- Looking records up ----
    // The top-level body or the geometry object of that name added so far; none when missing.
    QM_HavokRigidBody* FindBody(const std::string& name);
    QM_GeoObject* FindGeo(const std::string& name);

    // ---- Output ----
    // The binary file, written safely over the path; false when it could not be written.
    bool Save(const std::string& path);
    std::vector<std::uint8_t> Bytes();
    // The file in memory, indexed as a loaded one would be. The builder is spent afterwards.
    std::unique_ptr<QM_File> Take();

private:
    QM_HavokRBCollection& Collection();
    QM_HavokRigidBody& SetUpBody(const std::string& name, const BodyParams& params);
    QM_HavokRigidBody& SetUpPrimitive(QM_HavokRigidBody& body, QM_GeoObject& geo, bool phantom);
    // A material whose diffuse map is the bitmap, appended to the list; its reference number.
    std::int32_t AppendBitmapMaterial(const std::string& name, const std::string& bitmap, std::uint32_t ambient,
                                      std::uint32_t diffuse);
    QM_ObjectList& Objects();

    std::unique_ptr<QM_File> file_;
    QM_HavokRBCollection* collection_ = nullptr;
};

// A node transform of the given name: identity rotation (or a turn about z) at the position.
QM_NodeTM MakeNodeTM(const std::string& name, const Vec3& position, float angleAboutZ = 0.0f);

} // namespace content
