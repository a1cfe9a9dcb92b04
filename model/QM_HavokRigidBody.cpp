/*
 * Reads and writes rigid bodies, and the list kind that holds them inside a collection or inside a
 * parent body. Each body record can contain a list of child bodies, so reading and writing recurse
 * through CreateMember and the children list. The list reads a type code in front of each member,
 * and it stops at the first member that fails to read.
 */
#include "model/QM_HavokRigidBody.h"

QM_HavokRigidBody* QM_RigidBodyList::GetBody(int index) const
{
    return static_cast<QM_HavokRigidBody*>(GetAt(index));
}

QM_ObjectList::Kind QM_RigidBodyList::GetKind() const
{
    Kind k;
    k.readsTypeCode = true;
    k.headerFail = {"\nError Reading RigidBody List\n", nullptr};
    k.memberFail = {"ERROR Reading Rigid Body\n", nullptr};
    k.writeFail = {"Error Writing QM_RigidBodyList Data", kExporterError};
    k.listName = "QM_RigidBodyList";
    k.stopOnBadMember = true;
    return k;
}

QM_ObjectList::Next QM_RigidBodyList::CreateMember(QM_Stream*, int, std::unique_ptr<QM_Object>& out)
{
    // Every position produces a new rigid body, because this list holds only one member type.
    out = std::make_unique<QM_HavokRigidBody>();
    return Next::Member;
}

bool QM_HavokRigidBody::Read(QM_Stream* s)
{
    return ReadRecord(s, true, {"Error Reading QM_RigidBody Data", kExporterError});
}

bool QM_HavokRigidBody::Write(QM_Stream* s)
{
    childCount = children.GetCount();
    return WriteRecord(s, kVersion, {"Error Writing QM_HavokRigidBody Data", kApplicationError});
}

// Worked sum: 4+name for the name, 24 for the six 4-byte values from mass to simulationGeometry,
// 4+name for the geometry proxy, 3 for the three flag bytes, 4+name for the display proxy, 12 plus
// the transform body, then 4 each for geometryType and childCount. Children add 12 plus their body
// size only when there are children.
std::uint64_t QM_HavokRigidBody::BodyBytes() const
{
    std::uint64_t bytes = 4 + NameLength() + 24 + 4 + QM_TextLength(geometryProxyName) + 3 + 4 +
                          QM_TextLength(displayProxyName) + 12 + nodeTM.BodyBytes() + 4 + 4;
    if (children.GetCount() != 0)
        bytes += 12 + children.BodyBytes();
    return bytes;
}

bool QM_HavokRigidBody::ReadBody(QM_Stream* s)
{
    QM_FieldReader r(s);
    r.Text(name).F32(mass).F32(elasticity).F32(friction).F32(optimizationLevel).I32(unyielding);
    r.I32(simulationGeometry).Text(geometryProxyName).U8(useDisplayProxy).U8(disableCollisions).U8(inactive);
    r.Text(displayProxyName);
    if (!r.Ok())
        return false;
    // A body whose transform is damaged cannot be placed: it fails.
    if (version >= 3 && !nodeTM.Read(s))
        return false;
    // Version 4 adds the geometry type. An older record leaves geometryType unchanged, which is 0
    // on a freshly built body.
    if (version >= 4 && !s->ReadI32(geometryType))
        return false;
    if (!s->ReadI32(childCount))
        return false;
    // The list is cleared before it is read, so a body read twice does not collect children from
    // both reads. A stored count of zero leaves it empty.
    children.Clear();
    return childCount == 0 || children.Read(s);
}

bool QM_HavokRigidBody::WriteBody(QM_Stream* s)
{
    QM_FieldWriter w(s);
    w.Text(name).F32(mass).F32(elasticity).F32(friction).F32(optimizationLevel).I32(unyielding);
    w.I32(simulationGeometry).Text(geometryProxyName).U8(useDisplayProxy).U8(disableCollisions).U8(inactive);
    w.Text(displayProxyName);
    if (!w.Ok() || !nodeTM.Write(s))
        return false;
    // WriteBody trusts childCount rather than the list size. Write sets childCount from the list
    // first, so calling WriteBody on its own can put a stale count in the stream.
    if (!QM_FieldWriter(s).I32(geometryType).I32(childCount).Ok())
        return false;
    return childCount == 0 || children.Write(s);
}

bool QM_HavokRigidBody::WriteLines(QM_Stream* s)
{
    // The text form names the geometry type as "Standard" for 0 and "Plane" for any other value.
    bool ok = QM_PrintText(s, "*NODE_NAME", name) && QM_PrintFloat(s, "*MASS", mass) &&
              QM_PrintFloat(s, "*ELASTICITY", elasticity) && QM_PrintFloat(s, "*FRICTION", friction) &&
              QM_PrintFloat(s, "*OPTIMIZATION_LEVEL", optimizationLevel) && QM_PrintInt(s, "*UNYIELDING", unyielding) &&
              QM_PrintInt(s, "*SIMULATION_GEOMETRY", simulationGeometry) &&
              QM_PrintText(s, "*GEOMETRY_PROXY_NAME", geometryProxyName) &&
              QM_PrintInt(s, "*USE_DISPLAY_PROXY", useDisplayProxy) &&
              QM_PrintInt(s, "*DISABLE_COLLISIONS", disableCollisions) && QM_PrintInt(s, "*INACTIVE", inactive) &&
              QM_PrintText(s, "*DISPLAY_PROXY_NAME", displayProxyName) && nodeTM.Write(s) &&
              QM_PrintString(s, "*HAVOK_GEO_TYPE", geometryType == 0 ? "Standard" : "Plane") &&
              QM_PrintInt(s, "*NUMBER_OF_CHILDREN", childCount);
    return ok && (childCount == 0 || children.Write(s));
}
