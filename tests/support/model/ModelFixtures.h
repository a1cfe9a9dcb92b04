#pragma once
// Writers of model-record fixtures for tests, fuzz seeds and tools: records filled with distinct
// values in every field, and the bytes or text they write.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/QM_Records.h"

namespace bftest {

// The binary form of one record (header included), or empty when the writer failed.
std::vector<std::uint8_t> WriteBinary(QM_Object& record);
// The text form of one record at the given indentation level.
std::string WriteText(QM_Object& record, int level = 0);

// Reads a record of type T from bytes; the record reads what its Read expects (with or without
// its type code, as its kind does).
template <typename T> std::unique_ptr<T> ReadRecord(const std::vector<std::uint8_t>& bytes)
{
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    auto out = std::make_unique<T>();
    if (!out->Read(&s))
        return nullptr;
    return out;
}

// The bytes from the record version on (what a record created by an owner reads).
std::vector<std::uint8_t> WithoutTypeCode(const std::vector<std::uint8_t>& bytes);

QM_NodeTM MakeNodeTM(const char* name, float seed = 1.0f);
// A mesh with every optional block: texture vertices and faces, two mapping channels, colour
// vertices and faces, normals.
QM_Mesh MakeFullMesh();
// A small mesh: one triangle, nothing optional.
QM_Mesh MakeTriangleMesh();
std::unique_ptr<QM_GeoObject> MakeGeoObject(const char* name, const char* parent);
std::unique_ptr<QM_Texture> MakeTexture(const char* name, int subTextures);
// A material with two maps and sub-materials nested depth levels deep.
std::unique_ptr<QM_Material> MakeMaterial(const char* name, int depth);
QM_Scene MakeScene();

// An object list of geometry objects (every second one with a parent).
std::unique_ptr<QM_ObjectList> MakeObjectListOfGeoObjects(int count);

// Physics and placed records with every field set.
std::unique_ptr<QM_HavokRigidBody> MakeRigidBody(const char* name, int childDepth);
// Two bodies (the first with children two levels deep) and two disabled pairs.
std::unique_ptr<QM_HavokRBCollection> MakeCollection();
// One constraint of each of the six kinds.
std::unique_ptr<QM_HavokConstraintSolver> MakeSolver();
std::unique_ptr<QM_Light> MakeLight(bool withTarget);
// The box, sphere, cylinder and plane collision shapes, appended in that order.
void AppendCollisionShapes(QM_ObjectList& list);
// A record that ties the bodies "chassis" and "boom" (dashpots, springs, constraints).
template <typename T> std::unique_ptr<T> MakeLink(const char* name, float seed)
{
    auto r = std::make_unique<T>();
    r->name = name;
    r->nodeTM = MakeNodeTM(name, seed);
    r->body1 = "chassis";
    r->body2 = "boom";
    return r;
}
std::unique_ptr<QM_Camera> MakeCamera(bool withTarget);
// One record of each kind the factory creates, in the order of their type codes.
std::unique_ptr<QM_ObjectList> MakeObjectListOfAllKinds();

// Object lists for fuzz seeds and truncation tests.
std::vector<std::unique_ptr<QM_ObjectList>> MakeObjectListsForSeeds();

} // namespace bftest
