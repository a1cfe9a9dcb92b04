/*
 * Reads and writes one geometry object. Read and Write hand the record to ReadRecord and
 * WriteRecord with a failure message, and the body methods list the fields in file order; on read,
 * the record's version decides which fields are present.
 */
#include "model/QM_GeoObject.h"

bool QM_GeoObject::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_GeoObject Data", kExporterError});
}

bool QM_GeoObject::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_GeoObject Data", kExporterError});
}

std::uint64_t QM_GeoObject::BodyBytes() const
{
    // Keep this count in step with WriteBody, which always writes the name, parent, shadeVerts,
    // transform and mesh.
    return 33 + NameLength() + QM_TextLength(parent) + nodeTM.BodyBytes() + mesh.BodyBytes();
}

bool QM_GeoObject::ReadBody(QM_Stream* s)
{
    if (!QM_ReadText(s, name))
        return false;
    // Records below version 3 have no parent, and records below version 4 have no shadeVerts; a
    // field that is absent keeps the value it held before the read.
    if (version >= 3 && !QM_ReadText(s, parent))
        return false;
    if (version >= 4 && !s->ReadU8(shadeVerts))
        return false;
    // A damaged transform or mesh fails the object, so its owner can skip it whole.
    if (!nodeTM.Read(s) || !mesh.Read(s))
        return false;
    s->MeshRead(mesh);
    return true;
}

bool QM_GeoObject::WriteBody(QM_Stream* s)
{
    return QM_FieldWriter(s).Text(name).Text(parent).U8(shadeVerts).Ok() && nodeTM.Write(s) && mesh.Write(s);
}

bool QM_GeoObject::WriteLines(QM_Stream* s)
{
    if (!QM_PrintText(s, "*NODE_NAME", name))
        return false;
    if (parent && !QM_PrintText(s, "*NODE_PARENT", parent))
        return false;
    return QM_PrintInt(s, "*NODE_SHADEVERTS", shadeVerts) && nodeTM.Write(s) && mesh.Write(s);
}
