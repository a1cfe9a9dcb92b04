/*
 * Loads and saves a model file made of at most one scene, one material list and one object list
 * block, then indexes the object list by kind. Load opens a binary stream, notes whether the
 * header read, hands the stream to ReadCompiling and then compiles the meshes. Read reads the
 * blocks and builds the index once. BuildIndex fills the kind indexes, the per-geo compile error
 * slots, the user data and the physics lists, in that order. ConvertAxes swaps y and z of the
 * indexed geometry and transforms once per file. Saving writes only the blocks that exist and are
 * not empty, in the order scene, materials, objects.
 */
#include "model/QM_File.h"

#include <algorithm>
#include <cstring>

#include "model/QM_Records.h"
#include "render/math/qwMath.h"
#include "services/base/qwDiagnostics.h"

namespace {

// The 32-slot indexes: the first kIndexSlots records of a kind, the rest stay only in the list.
template <typename T, typename Slots> void AddToIndex(Slots& slots, std::size_t& count, QM_Object* record)
{
    // Once count reaches the slot array's size, later records of that kind are left out of the
    // index but stay in the object list.
    if (count < slots.size())
        slots[count++] = static_cast<T*>(record);
}

void SwapYZ(QM_Point3& p)
{
    std::swap(p.y, p.z);
}

// Exporter space to renderer space: y and z of the position swap; the rotation is taken apart
// into angles and put together again about the swapped axes. The clamp keeps asin defined and
// loses any scale the rows carried.
void ConvertNodeTM(QM_NodeTM& tm)
{
    // Row 3 is the position (GetPosition of an attachment point reads it), so its y and z swap
    // directly.
    std::swap(tm.rows[3][1], tm.rows[3][2]);
    math::Matrix m = math::Identity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = std::clamp(tm.rows[r][c], -1.0f, 1.0f);
    }
    float x = 0, y = 0, z = 0;
    MatrixToAngles(m, x, y, z);
    // The X angle stays about X, the Y angle is applied negated about Z, and the Z angle about Y,
    // so the two angles trade axes.
    const math::Matrix rotation = math::RotationX(x) * math::RotationZ(-y) * math::RotationY(z);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            tm.rows[r][c] = rotation.m[r][c];
    }
}

void ConvertMeshAxes(QM_Mesh& mesh)
{
    // Only the vertices are swapped here. Geo objects get their normals swapped by the caller, and
    // collision meshes have no normals touched.
    for (QM_Point3& v : mesh.vertices)
        SwapYZ(v);
}

// Returned by reference for an out-of-range geo index, so it has to outlive every caller.
const std::string kNoError;

// One top-level block into its slot: a second block of the same kind, or one that does not read,
// fails the file; a block that failed is dropped.
template <typename T>
bool ReadBlock(QM_Stream* s, std::unique_ptr<T>& slot, const char* duplicateText, const char* failText)
{
    // The slot is checked before reading, so a duplicate block fails the whole list at once.
    if (slot) {
        qw::DebugOutput(duplicateText);
        return false;
    }
    auto block = std::make_unique<T>();
    // A block that fails to read is freed here, and the slot stays empty.
    if (!block->Read(s)) {
        qw::DebugOutput(failText);
        return false;
    }
    slot = std::move(block);
    return true;
}

} // namespace

QM_File::QM_File() : QM_Object(kTypeCode, kVersion) {}

QM_File::QM_File(const char* path) : QM_File()
{
    name = NameFromPath(path);
}

QM_File::~QM_File() = default;

// Takes at most 255 characters, skips leading dots, and stops at the next dot. For example,
// "..car.qm" gives "car", "models/car.qm" gives "models/car" (folders are kept), and a null path
// or "..." gives an empty name.
std::string QM_File::NameFromPath(const char* path)
{
    if (!path)
        return {};
    // strnlen bounds the scan, so a path longer than 255 bytes is cut rather than read to its end.
    std::string copy(path, strnlen(path, 255));
    std::size_t start = copy.find_first_not_of('.');
    if (start == std::string::npos)
        return {};
    std::size_t dot = copy.find('.', start);
    return copy.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

bool QM_File::Load(const char* path)
{
    QM_Stream s;
    if (!s.Open(path, QM_Stream::kModeBinary))
        return false;
    // A damaged header is reported by the stream; the blocks are read from where it stopped.
    headerOk_ = s.ReadBinaryHeader();
    name = NameFromPath(path);
    // ReadCompiling gets the stream whatever the header result. CompileMeshes runs next, and Load
    // reports true once the file opened.
    ReadCompiling(&s);
    CompileMeshes();
    return true;
}

bool QM_File::Read(QM_Stream* s)
{
    // A header that ran out of data leaves nothing to take blocks from: the file holds nothing.
    blocksOk_ = s && !s->HeaderCutShort() && ReadBlocks(s);
    // The index is built only on the first successful read. SetObjectList clears indexed_, so a
    // replaced list is indexed again on the next successful read.
    if (blocksOk_ && !indexed_) {
        BuildIndex();
        indexed_ = true;
    }
    return blocksOk_;
}

bool QM_File::ReadBlocks(QM_Stream* s)
{
    if (!s)
        return false;
    // Unknown words are counted and named in one line when the blocks end, however many there are.
    UnknownWords unknown;
    // The list stops at the first failing block, yet the unknown-word summary is still printed.
    const bool ok = ReadBlockList(s, unknown);
    if (unknown.count > 0)
        qw::DebugPrintf("Model file %s: %zu words of unknown data from offset %zu skipped\n", s->GetName().c_str(),
                        unknown.count, unknown.firstOffset);
    return ok;
}

bool QM_File::ReadBlockList(QM_Stream* s, UnknownWords& unknown)
{
    for (;;) {
        const std::size_t offset = s->Tell();
        std::int32_t code = 0;
        // A failed read of the code word fails the list, while end of file after the read ends the
        // list as a success.
        if (!s->Read(&code, 4, 1))
            return false;
        if (s->IsEof())
            return true;
        switch (code) {
        case QM_Scene::kTypeCode:
            if (!ReadBlock(s, scene_, "Scene already generated\n", "ERROR READING QM_SCENE\n"))
                return false;
            break;
        case QM_MaterialList::kTypeCode:
            if (!ReadBlock(s, materials_, "Material List already generated\n", "ERROR READING QM_MATERIALLIST\n"))
                return false;
            break;
        case QM_ObjectList::kTypeCode:
            if (!ReadBlock(s, objects_, "Object List already generated\n", "ERROR READING QMOBJECTLIST\n"))
                return false;
            break;
        default:
            // No size follows a block code, so there is nothing to skip by: the next word is tried.
            if (unknown.count++ == 0)
                unknown.firstOffset = offset;
            break;
        }
    }
}

void QM_File::ClearIndex()
{
    // Only pointers and counts are reset. The records themselves stay owned by objects_.
    firstMesh_ = nullptr;
    geoObjects_.clear();
    compileErrors_.clear();
    numAttachmentPoints_ = numCollisionObjects_ = numLights_ = numCameras_ = numDataTags_ = 0;
    attachmentPoints_.fill(nullptr);
    collisionObjects_.fill(nullptr);
    lights_.fill(nullptr);
    cameras_.fill(nullptr);
    dataTags_.fill(nullptr);
    sizeValue_ = 0;
    simulation_ = nullptr;
    rbCollection_ = nullptr;
    solvers_.clear();
    links_.clear();
}

void QM_File::BuildIndex()
{
    // Starts from a cleared index each time, so a second build leaves no duplicates.
    ClearIndex();
    if (!objects_)
        return;
    const auto& members = objects_->Members();
    // The kind indexes; each holds its kind in list order, so one walk fills them all.
    for (const auto& m : members) {
        QM_Object* r = m.get();
        // Codes not listed, including the common collision code, are left out of every kind index.
        switch (r->typeCode) {
        case QM_GeoObject::kTypeCode:
            geoObjects_.push_back(static_cast<QM_GeoObject*>(r));
            break;
        case QM_CollisionMesh::kTypeCode:
        case QM_CollisionBox::kTypeCode:
        case QM_CollisionSphere::kTypeCode:
        case QM_CollisionCylinder::kTypeCode:
        case QM_CollisionPlane::kTypeCode:
            AddToIndex<QM_CollisionObject>(collisionObjects_, numCollisionObjects_, r);
            break;
        case QM_AttachmentPt::kTypeCode:
            AddToIndex<QM_AttachmentPt>(attachmentPoints_, numAttachmentPoints_, r);
            break;
        case QM_Light::kTypeCode:
            AddToIndex<QM_Light>(lights_, numLights_, r);
            break;
        case QM_Camera::kTypeCode:
            AddToIndex<QM_Camera>(cameras_, numCameras_, r);
            break;
        case QM_DataTag::kTypeCode:
            AddToIndex<QM_DataTag>(dataTags_, numDataTags_, r);
            break;
        default:
            break;
        }
    }
    // One error slot per geo object, in the same order, read through GetCompileError.
    compileErrors_.resize(geoObjects_.size());
    if (!geoObjects_.empty())
        firstMesh_ = &geoObjects_.front()->mesh;
    // The user data names points by their index, so it is read once every point is indexed.
    ParseUserData();
    // A second walk, for the physics records. If several simulations or rigid-body collections
    // appear, the last one in list order is kept.
    for (const auto& m : members) {
        switch (m->typeCode) {
        case QM_HavokSimulation::kTypeCode:
            simulation_ = static_cast<QM_HavokSimulation*>(m.get());
            break;
        case QM_HavokRBCollection::kTypeCode:
            rbCollection_ = static_cast<QM_HavokRBCollection*>(m.get());
            break;
        case QM_HavokConstraintSolver::kTypeCode:
            solvers_.push_back(static_cast<QM_HavokConstraintSolver*>(m.get()));
            break;
        case QM_HavokLinearDashpot::kTypeCode:
        case QM_HavokAngularDashpot::kTypeCode:
        case QM_HavokSpring::kTypeCode:
            links_.push_back(m.get());
            break;
        default:
            break;
        }
    }
}

// Searches the indexed points in order. The first point whose name matches wins, and a point
// without a name never matches. The result is -1 for a null name or no match.
std::int32_t QM_File::FindAttachmentPoint(const char* pointName) const
{
    if (!pointName)
        return -1;
    for (std::size_t i = 0; i < numAttachmentPoints_; ++i) {
        const QM_Text& n = attachmentPoints_[i]->name;
        if (n && std::strcmp(n->c_str(), pointName) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

QM_AttachmentPt* QM_File::GetAttachmentPoint(int index) const
{
    // The bound is the count, not the slot array, so an unfilled slot is never returned.
    return index >= 0 && std::size_t(index) < numAttachmentPoints_ ? attachmentPoints_[std::size_t(index)] : nullptr;
}

QM_Light* QM_File::GetLight(int index) const
{
    return index >= 0 && std::size_t(index) < numLights_ ? lights_[std::size_t(index)] : nullptr;
}

QM_Camera* QM_File::GetCamera(int index) const
{
    return index >= 0 && std::size_t(index) < numCameras_ ? cameras_[std::size_t(index)] : nullptr;
}

const std::string& QM_File::GetCompileError(int geoIndex) const
{
    // An index outside the geo list gets the shared empty string instead of a failure.
    return geoIndex >= 0 && std::size_t(geoIndex) < compileErrors_.size() ? compileErrors_[std::size_t(geoIndex)]
                                                                          : kNoError;
}

void QM_File::ConvertAxes()
{
    // A second conversion would swap y and z back, so the flag limits it to one pass. It is set
    // before the work starts.
    if (converted_)
        return;
    converted_ = true;
    for (QM_GeoObject* geo : geoObjects_) {
        ConvertMeshAxes(geo->mesh);
        ConvertNodeTM(geo->nodeTM);
        for (QM_FaceNormals& n : geo->mesh.normals) {
            SwapYZ(n.face);
            SwapYZ(n.a);
            SwapYZ(n.b);
            SwapYZ(n.c);
        }
    }
    // Collision objects, points, lights and cameras only have their transforms converted. A
    // collision mesh also has its vertices swapped.
    for (QM_CollisionObject* c : CollisionObjects()) {
        ConvertNodeTM(c->nodeTM);
        if (c->typeCode == QM_CollisionMesh::kTypeCode)
            ConvertMeshAxes(static_cast<QM_CollisionMesh*>(c)->mesh);
    }
    for (QM_AttachmentPt* a : AttachmentPoints())
        ConvertNodeTM(a->nodeTM);
    for (QM_Light* l : Lights())
        ConvertNodeTM(l->nodeTM);
    for (QM_Camera* c : Cameras())
        ConvertNodeTM(c->nodeTM);
}

void QM_File::SetScene(std::unique_ptr<QM_Scene> scene)
{
    scene_ = std::move(scene);
}

void QM_File::SetMaterialList(std::unique_ptr<QM_MaterialList> materials)
{
    materials_ = std::move(materials);
}

void QM_File::SetObjectList(std::unique_ptr<QM_ObjectList> objects)
{
    // The old index points into the list being replaced, so it is cleared before the move, and
    // indexed_ is reset so the next Read rebuilds it.
    ClearIndex();
    indexed_ = false;
    objects_ = std::move(objects);
}

bool QM_File::Save(QM_Stream* s, std::uint32_t headerVersion)
{
    // Only a binary stream takes the binary header; text output goes through WriteText instead.
    if (!s || s->GetMode() != QM_Stream::kModeBinary || !s->WriteBinaryHeader(headerVersion))
        return false;
    return WriteBlocks(s);
}

bool QM_File::WriteBlocks(QM_Stream* s)
{
    if (scene_ && !scene_->Write(s))
        return false;
    // An empty material or object list is left out entirely rather than written as an empty block.
    if (materials_ && materials_->GetCount() != 0 && !materials_->Write(s))
        return false;
    return !objects_ || objects_->GetCount() == 0 || objects_->Write(s);
}

bool QM_File::Save(const char* path, std::uint32_t headerVersion)
{
    QM_Stream s;
    if (!s.OpenForWrite(path, QM_Stream::kModeBinary))
        return false;
    // Commit runs only after every block was written, so a failed save never reaches it.
    return Save(&s, headerVersion) && s.Commit();
}

bool QM_File::WriteText(QM_Stream* s)
{
    if (!s || s->GetMode() != QM_Stream::kModeText)
        return false;
    // The indent is brought back to zero, so the blocks start at the outermost level whatever was
    // written before.
    while (s->GetLevel() > 0)
        s->Unindent();
    return WriteBlocks(s);
}
