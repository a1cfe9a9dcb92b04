/*
 * Reads and writes the scene block. SceneFields names the body fields once, so the binary reader
 * and writer share one order. WriteLines gives the text form, with one tagged line per field.
 */
#include "model/QM_Scene.h"

bool QM_Scene::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_Scene Data\n", nullptr});
}

bool QM_Scene::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_Scene Data", kExporterError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool SceneFields(Fields&& f, QM_Scene& r)
{
    // This chain is the binary order: the name, then four signed and two unsigned 32-bit values.
    // Ok() reports whether every step succeeded.
    return f.Text(r.fileName)
        .I32(r.firstFrame)
        .I32(r.lastFrame)
        .I32(r.frameSpeed)
        .I32(r.ticksPerFrame)
        .U32(r.background)
        .U32(r.ambient)
        .Ok();
}

bool QM_Scene::ReadBody(QM_Stream* s)
{
    return SceneFields(QM_FieldReader(s), *this);
}

bool QM_Scene::WriteBody(QM_Stream* s)
{
    return SceneFields(QM_FieldWriter(s), *this);
}

bool QM_Scene::WriteLines(QM_Stream* s)
{
    // Each line prints only if the one before succeeded, so the first failure ends the block and
    // answers false.
    return QM_PrintText(s, "*SCENE_FILENAME", fileName) && QM_PrintInt(s, "*SCENE_FIRSTFRAME", firstFrame) &&
           QM_PrintInt(s, "*SCENE_LASTFRAME", lastFrame) && QM_PrintInt(s, "*SCENE_FRAMESPEED", frameSpeed) &&
           QM_PrintInt(s, "*SCENE_TICKSPERFRAME", ticksPerFrame) &&
           QM_PrintColor(s, "*SCENE_BACKGROUND_STATIC", background) &&
           QM_PrintColor(s, "*SCENE_AMBIENT_STATIC", ambient);
}
