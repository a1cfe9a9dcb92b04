/*
 * Reads and writes a camera record. The binary body holds the name, the node transform, a target
 * flag, the target transform (only when the flag is nonzero), then the camera word and six floats.
 * The text form prints the same values under tagged lines, naming the camera Target or Free.
 */
#include "model/QM_Camera.h"

bool QM_Camera::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_Camera Data", kExporterError});
}

bool QM_Camera::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_Camera Data", kExporterError});
}

std::uint64_t QM_Camera::BodyBytes() const
{
    // Without a target this is 48 plus the name plus the node transform. 48 is the 16 that the
    // collision part also counts beside its name and transform, plus 32 for the flag, the camera
    // word and six 4-byte floats. A target adds 12 plus its transform.
    return 48 + NameLength() + nodeTM.BodyBytes() + (hasTarget != 0 ? 12 + targetTM.BodyBytes() : 0);
}

// The fields after the transforms, for the reader and the writer alike.
template <typename Fields> static bool CameraFields(Fields&& f, QM_Camera& c)
{
    return f.U32(c.cameraWord)
        .F32(c.hither)
        .F32(c.yon)
        .F32(c.nearRange)
        .F32(c.farRange)
        .F32(c.fov)
        .F32(c.targetDistance)
        .Ok();
}

bool QM_Camera::ReadBody(QM_Stream* s)
{
    if (!QM_ReadText(s, name) || !nodeTM.Read(s) || !s->ReadI32(hasTarget))
        return false;
    // The target transform is present in the stream only when the flag is nonzero, so the flag
    // must be read first and with the same test the writer uses.
    if (hasTarget != 0 && !targetTM.Read(s))
        return false;
    return CameraFields(QM_FieldReader(s), *this);
}

bool QM_Camera::WriteBody(QM_Stream* s)
{
    if (!QM_WriteText(s, name) || !nodeTM.Write(s) || !s->WriteI32(hasTarget))
        return false;
    if (hasTarget != 0 && !targetTM.Write(s))
        return false;
    return CameraFields(QM_FieldWriter(s), *this);
}

bool QM_Camera::WriteLines(QM_Stream* s)
{
    // In text, the flag becomes the word Target or Free, and the target transform is printed right
    // after the node transform only for a target camera.
    return QM_PrintText(s, "*NODE_NAME", name) &&
           QM_PrintString(s, "*CAMERA_TYPE", hasTarget != 0 ? "Target" : "Free") && nodeTM.Write(s) &&
           (hasTarget == 0 || targetTM.Write(s)) && QM_PrintFloat(s, "*CAMERA_HITHER", hither) &&
           QM_PrintFloat(s, "*CAMERA_YON", yon) && QM_PrintFloat(s, "*CAMERA_NEAR", nearRange) &&
           QM_PrintFloat(s, "*CAMERA_FAR", farRange) && QM_PrintFloat(s, "*CAMERA_FOV", fov) &&
           QM_PrintFloat(s, "*CAMERA_TDIST", targetDistance);
}
