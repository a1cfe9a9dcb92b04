/*
 * Builds model records of every kind with fixed, seed-derived values for tests, and writes single
 * records to binary or text form. The builders nest: materials carry textures and sub-materials, a
 * collection carries rigid bodies with their children and disabled pairs, and a solver carries one
 * constraint of each of six kinds. A count stored beside a child list is set from that list once
 * it is filled, so the two match. MakeObjectListOfAllKinds gathers one record of each kind, and
 * MakeObjectListsForSeeds splits such a list into single-record lists.
 */
#include "tests/support/model/ModelFixtures.h"

namespace bftest {

std::vector<std::uint8_t> WriteBinary(QM_Object& record)
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeBinary);
    // A failed Write gives an empty vector instead of a partial buffer.
    if (!record.Write(&s))
        return {};
    return s.Buffer();
}

std::string WriteText(QM_Object& record, int level)
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeText);
    // The level indents are opened before writing, so the record's text starts that many levels
    // in. The Write result is not checked, and whatever text came out is returned.
    for (int i = 0; i < level; ++i)
        s.Indent();
    record.Write(&s);
    return s.Text();
}

std::vector<std::uint8_t> WithoutTypeCode(const std::vector<std::uint8_t>& bytes)
{
    // Drops the leading four bytes; a buffer shorter than four gives an empty result instead of
    // reading past its end.
    if (bytes.size() < 4)
        return {};
    return std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end());
}

QM_NodeTM MakeNodeTM(const char* name, float seed)
{
    QM_NodeTM tm;
    tm.name = name;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            tm.rows[r][c] = seed + float(r * 3 + c) * 0.5f;
    }
    return tm;
}

QM_Mesh MakeTriangleMesh()
{
    // The smallest mesh: one triangle with material 0 and no texture, colour, channel or normal
    // blocks.
    QM_Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 0}};
    m.materialRef = 0;
    return m;
}

QM_Mesh MakeFullMesh()
{
    // Every block is filled. Each of the four faces has a texture face, a colour face, a channel
    // face and a normals entry.
    QM_Mesh m;
    m.timeValue = 7;
    m.materialRef = 2;
    m.backfaceCull = 0;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}};
    m.faces = {{0, 1, 2, 0}, {0, 2, 3, 1}, {0, 1, 4, 0}, {2, 3, 4, 1}};
    m.tverts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    m.tfaces = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {2, 1, 0}};
    m.channels = {{0, 2, 2, 0, 2, 0}, {0, 3, 1, 2, 2, 2}};
    m.channelTVerts = {{0.1f, 0.2f, 0}, {0.3f, 0.4f, 0}, {0.5f, 0.6f, 0}};
    m.channelTFaces = {{0, 1, 0}, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}};
    m.cverts = {{1, 0.5f, 0}, {0, 1, 0.25f}};
    m.cfaces = {{0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}};
    // Derived only after cverts and cfaces are set.
    m.DerivePackedColors();
    // One normals entry per face, added after the faces are set. Face i puts i into its corner
    // vectors, so face 2 has {2, 0, 1}, {0, 2, 1} and {2, 2, 1}, and the entries can be told
    // apart.
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        float f = float(i);
        m.normals.push_back({{0, 0, 1}, {f, 0, 1}, {0, f, 1}, {f, f, 1}});
    }
    return m;
}

std::unique_ptr<QM_GeoObject> MakeGeoObject(const char* name, const char* parent)
{
    auto g = std::make_unique<QM_GeoObject>();
    g->name = name;
    // A null parent leaves the field at its default.
    if (parent)
        g->parent = parent;
    g->shadeVerts = 1;
    // Every geo object uses seed 2, so their transforms differ only in name.
    g->nodeTM = MakeNodeTM(name, 2.0f);
    g->mesh = MakeFullMesh();
    return g;
}

std::unique_ptr<QM_Texture> MakeTexture(const char* name, int subTextures)
{
    auto t = std::make_unique<QM_Texture>();
    t->name = name;
    t->mapClass = "Bitmap";
    t->bitmap = "Textures\\Crate.bmp";
    t->amount = 0.75f;
    t->mapKind = 1;
    t->mapType = 2;
    t->uOffset = 0.1f;
    t->vOffset = 0.2f;
    t->uTiling = 2;
    t->vTiling = 3;
    t->angle = 0.5f;
    t->blur = 1;
    t->blurOffset = 0.25f;
    t->noiseAmount = 0.125f;
    t->noiseSize = 4;
    t->noiseLevel = 3;
    t->noisePhase = 0.5f;
    t->invert = 1;
    t->colorMapEnable = 1;
    t->filter = 1;
    t->mapChannel = 2;
    // Sub-textures are built with no sub-textures of their own, so nesting stops at one level;
    // they are named sub0, sub1 and so on.
    for (int i = 0; i < subTextures; ++i)
        t->subTextures->Append(MakeTexture(("sub" + std::to_string(i)).c_str(), 0));
    return t;
}

std::unique_ptr<QM_Material> MakeMaterial(const char* name, int depth)
{
    auto m = std::make_unique<QM_Material>();
    m->name = name;
    m->materialClass = "Standard";
    m->ambient = 0xFF102030;
    m->diffuse = 0xFF405060;
    m->specular = 0xFFFFFFFF;
    m->shine = 0.5f;
    m->shineStrength = 0.25f;
    m->transparency = 0.1f;
    m->wireSize = 1;
    m->shading = 12;
    m->xpFalloff = 0.2f;
    m->selfIllum = 0.3f;
    m->flags = QM_Material::kTwoSided | QM_Material::kFalloffOut;
    m->xpType = 1;
    // Each material carries two maps, and only the first has a sub-texture.
    m->maps->Append(MakeTexture("diffuse", 1));
    m->maps->Append(MakeTexture("bump", 0));
    // Each level adds two sub-materials named by suffix, so depth d gives 2^(d+1) - 1 materials in
    // all. Depth 1 gives name, name.a and name.b.
    if (depth > 0) {
        m->subMaterials->Append(MakeMaterial((std::string(name) + ".a").c_str(), depth - 1));
        m->subMaterials->Append(MakeMaterial((std::string(name) + ".b").c_str(), depth - 1));
    }
    return m;
}

QM_Scene MakeScene()
{
    QM_Scene s;
    s.fileName = "C:\\Models\\Dozer.max";
    s.firstFrame = 0;
    s.lastFrame = 100;
    s.frameSpeed = 30;
    s.ticksPerFrame = 160;
    s.background = 0xFF000000;
    s.ambient = 0xFF0A0A0A;
    return s;
}

std::unique_ptr<QM_ObjectList> MakeObjectListOfGeoObjects(int count)
{
    auto list = std::make_unique<QM_ObjectList>();
    // Odd-numbered objects take geo0 as their parent and even ones have none. With count 3, geo0
    // and geo2 have no parent and geo1 sits under geo0.
    for (int i = 0; i < count; ++i)
        list->Append(MakeGeoObject(("geo" + std::to_string(i)).c_str(), i % 2 ? "geo0" : nullptr));
    return list;
}

namespace {

// Writes n values stepping by 0.25 from seed: n 3 with seed 1 gives 1, 1.25 and 1.5. The caller
// must pass an n no larger than the array.
void Fill(float* v, int n, float seed)
{
    for (int i = 0; i < n; ++i)
        v[i] = seed + float(i) * 0.25f;
}

} // namespace

std::unique_ptr<QM_HavokRigidBody> MakeRigidBody(const char* name, int childDepth)
{
    auto b = std::make_unique<QM_HavokRigidBody>();
    b->name = name;
    b->mass = 1200;
    b->elasticity = 0.2f;
    b->friction = 0.8f;
    b->optimizationLevel = 0.75f;
    b->unyielding = 1;
    b->simulationGeometry = 3;
    // The proxy name is derived from the body's name, so each body's proxy is distinct.
    b->geometryProxyName = std::string(name) + "_proxy";
    b->useDisplayProxy = 1;
    b->disableCollisions = 0;
    b->inactive = 1;
    b->nodeTM = MakeNodeTM(name, 3.0f);
    b->geometryType = 1;
    // Only the first child recurses and the second is always a leaf. Depth 2 therefore gives the
    // body, .c0 with its own .c0 and .c1, and .c1: five bodies in all.
    if (childDepth > 0) {
        b->children.Append(MakeRigidBody((std::string(name) + ".c0").c_str(), childDepth - 1));
        b->children.Append(MakeRigidBody((std::string(name) + ".c1").c_str(), 0));
    }
    // childCount mirrors the list, and is 0 for a leaf.
    b->childCount = b->children.GetCount();
    return b;
}

std::unique_ptr<QM_HavokRBCollection> MakeCollection()
{
    auto c = std::make_unique<QM_HavokRBCollection>();
    c->name = "bodies";
    c->solverType = 1;
    c->bodies.Append(MakeRigidBody("chassis", 2));
    c->bodies.Append(MakeRigidBody("boom", 0));
    // Two disabled pairs, both with chassis as the first body, naming their bodies by name.
    for (const char* other : {"boom", "bucket"}) {
        auto pair = std::make_unique<QM_HavokCollisionPair>();
        pair->body1 = "chassis";
        pair->body2 = other;
        c->disabledPairs.Append(std::move(pair));
    }
    // Both counts are taken from the filled lists.
    c->rigidBodyCount = c->bodies.GetCount();
    c->disabledPairCount = c->disabledPairs.GetCount();
    return c;
}

std::unique_ptr<QM_HavokConstraintSolver> MakeSolver()
{
    auto s = std::make_unique<QM_HavokConstraintSolver>();
    s->name = "solver";
    s->threshold = 0.5f;
    s->rbCollectionName = "bodies";
    // The constraints use seeds 1 to 6 in a fixed order, and each array gets its own start value
    // for Fill, so neighbouring arrays differ.
    auto limited = MakeLink<QM_HavokLimitedPtToPt>("limited", 1);
    // The transform is filled as one run of 12 floats from its first element onward.
    Fill(&limited->endTransform1[0][0], 12, 1);
    Fill(&limited->endTransform2[0][0], 12, 2);
    Fill(limited->twistLimits, 2, 3);
    Fill(limited->parallelLimits, 2, 4);
    Fill(limited->perpendicularLimits, 2, 5);
    s->constraints.Append(std::move(limited));
    auto wheel = MakeLink<QM_HavokWheelConstraint>("wheel", 2);
    Fill(wheel->point, 3, 1);
    Fill(wheel->spinAxis, 3, 2);
    Fill(wheel->suspensionAxis, 3, 3);
    Fill(wheel->suspensionLimits, 2, 4);
    wheel->suspensionFriction = 0.25f;
    wheel->angularSpeed = 2;
    wheel->gain = 3;
    s->constraints.Append(std::move(wheel));
    auto hinge = MakeLink<QM_HavokHingeConstraint>("hinge", 3);
    Fill(hinge->point, 3, 1);
    Fill(hinge->spinAxis, 3, 2);
    hinge->isLimited = 1;
    hinge->friction = 0.5f;
    // A negative start makes the limits -1 and -0.75.
    Fill(hinge->angleLimits, 2, -1);
    s->constraints.Append(std::move(hinge));
    auto p2p = MakeLink<QM_HavokPtToPt>("p2p", 4);
    Fill(p2p->point1, 3, 1);
    Fill(p2p->point2, 3, 2);
    s->constraints.Append(std::move(p2p));
    auto ragdoll = MakeLink<QM_HavokRagdoll>("ragdoll", 5);
    Fill(ragdoll->point, 3, 1);
    Fill(ragdoll->planeAxis, 3, 2);
    Fill(ragdoll->twistAxis, 3, 3);
    Fill(ragdoll->twistLimits, 2, 4);
    Fill(ragdoll->coneLimits, 2, 5);
    Fill(ragdoll->planeLimits, 2, 6);
    s->constraints.Append(std::move(ragdoll));
    auto prismatic = MakeLink<QM_HavokPrismaticConstraint>("prismatic", 6);
    // Names the solver that holds it, by that solver's own name.
    prismatic->constraintSolverName = "solver";
    Fill(prismatic->slideVector, 3, 1);
    Fill(prismatic->slideLimits, 2, 2);
    s->constraints.Append(std::move(prismatic));
    // Set after all six are appended, so it is 6.
    s->constraintCount = s->constraints.GetCount();
    return s;
}

std::unique_ptr<QM_Light> MakeLight(bool withTarget)
{
    auto l = std::make_unique<QM_Light>();
    l->name = "lamp";
    l->nodeTM = MakeNodeTM("lamp", 4);
    // Without a target, hasTarget and targetTM keep their defaults.
    if (withTarget) {
        l->hasTarget = 1;
        l->targetTM = MakeNodeTM("lamp.target", 5);
    }
    l->lightType = 1;
    l->shadows = 1;
    l->color = 0xFF20FFC0;
    l->intensity = 1.5f;
    l->aspect = 1.25f;
    l->hotspot = 30;
    l->falloff = 45;
    l->attenuationStart = 1;
    l->attenuationEnd = 50;
    l->targetDistance = 10;
    l->farAttenuation = 1;
    return l;
}

std::unique_ptr<QM_Camera> MakeCamera(bool withTarget)
{
    auto c = std::make_unique<QM_Camera>();
    c->name = "cam";
    c->nodeTM = MakeNodeTM("cam", 6);
    if (withTarget) {
        c->hasTarget = 1;
        c->targetTM = MakeNodeTM("cam.target", 7);
    }
    c->cameraWord = 0xC0FFEE;
    c->hither = 0.1f;
    c->yon = 1000;
    c->nearRange = 1;
    c->farRange = 500;
    c->fov = 0.785f;
    c->targetDistance = 20;
    return c;
}

void AppendCollisionShapes(QM_ObjectList& list)
{
    // The four primitive shapes, always appended in this order: box, sphere, cylinder, plane.
    auto box = std::make_unique<QM_CollisionBox>();
    box->name = "box";
    box->length = 2;
    box->width = 3;
    box->height = 4;
    list.Append(std::move(box));
    auto sphere = std::make_unique<QM_CollisionSphere>();
    sphere->name = "ball";
    sphere->radius = 1.5f;
    list.Append(std::move(sphere));
    auto cylinder = std::make_unique<QM_CollisionCylinder>();
    cylinder->name = "drum";
    cylinder->radius = 0.5f;
    cylinder->height = 2;
    list.Append(std::move(cylinder));
    auto plane = std::make_unique<QM_CollisionPlane>();
    plane->name = "ground";
    plane->length = 100;
    plane->width = 50;
    list.Append(std::move(plane));
}

std::unique_ptr<QM_ObjectList> MakeObjectListOfAllKinds()
{
    auto list = std::make_unique<QM_ObjectList>();
    // The parent root names no record in this list.
    list->Append(MakeGeoObject("geo", "root"));
    list->Append(MakeCamera(true));
    list->Append(MakeLight(true));
    auto att = std::make_unique<QM_AttachmentPt>();
    att->name = "hook";
    att->nodeTM = MakeNodeTM("hook", 8);
    att->userData = "type=hook\r\natt-point=1\r\n";
    list->Append(std::move(att));
    auto cmesh = std::make_unique<QM_CollisionMesh>();
    cmesh->name = "hull";
    cmesh->nodeTM = MakeNodeTM("hull", 9);
    cmesh->mesh = MakeFullMesh();
    list->Append(std::move(cmesh));
    AppendCollisionShapes(*list);
    auto sim = std::make_unique<QM_HavokSimulation>();
    sim->name = "sim";
    sim->gravity[1] = -9.81f;
    sim->includeDrag = 1;
    sim->numCollisionPairs = 3;
    list->Append(std::move(sim));
    list->Append(MakeCollection());
    list->Append(MakeSolver());
    auto linear = MakeLink<QM_HavokLinearDashpot>("damper", 10);
    linear->strength = 5;
    linear->damping = 0.5f;
    linear->allowInterpenetrations = 1;
    Fill(linear->point1, 4, 1);
    Fill(linear->point2, 4, 2);
    list->Append(std::move(linear));
    auto angular = MakeLink<QM_HavokAngularDashpot>("twister", 11);
    Fill(angular->quaternion, 4, 0.5f);
    list->Append(std::move(angular));
    auto tag = std::make_unique<QM_DataTag>();
    tag->name = "spawn";
    tag->nodeTM = MakeNodeTM("spawn", 12);
    // This tag's user data has no trailing CR LF.
    tag->userData = "kind=start";
    list->Append(std::move(tag));
    auto spring = MakeLink<QM_HavokSpring>("spring", 13);
    Fill(spring->point1, 3, 1);
    Fill(spring->point2, 3, 2);
    spring->restitution = 0.5f;
    spring->restLength = 1;
    spring->damping = 0.1f;
    spring->springType = 2;
    list->Append(std::move(spring));
    return list;
}

std::vector<std::unique_ptr<QM_ObjectList>> MakeObjectListsForSeeds()
{
    std::vector<std::unique_ptr<QM_ObjectList>> lists;
    lists.push_back(MakeObjectListOfGeoObjects(2));
    lists.push_back(MakeObjectListOfAllKinds());
    // One record of every kind on its own, so each reader starts from a clean seed.
    auto all = MakeObjectListOfAllKinds();
    // TakeAt(0) moves the first record out, and the loop runs until the list is empty. Each of its
    // 16 records lands in its own list in order, which with the two lists above makes 18.
    while (all->GetCount() != 0) {
        auto single = std::make_unique<QM_ObjectList>();
        single->Append(all->TakeAt(0));
        lists.push_back(std::move(single));
    }
    return lists;
}

} // namespace bftest
