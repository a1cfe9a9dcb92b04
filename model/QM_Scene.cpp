#include "model/QM_Scene.h"

bool QM_Scene::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_Scene Data\n", nullptr});
}

bool QM_Scene::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_Scene Data", kExporterError});
}

bool QM_Scene::ReadBody(QM_Stream* s)
{
    return QM_FieldReader(s)
        .Text(fileName)
        .I32(firstFrame)
        .I32(lastFrame)
        .I32(frameSpeed)
        .I32(ticksPerFrame)
        .U32(background)
        .U32(ambient)
        .Ok();
}

bool QM_Scene::WriteBody(QM_Stream* s)
{
    return QM_FieldWriter(s)
        .Text(fileName)
        .I32(firstFrame)
        .I32(lastFrame)
        .I32(frameSpeed)
        .I32(ticksPerFrame)
        .U32(background)
        .U32(ambient)
        .Ok();
}

bool QM_Scene::WriteLines(QM_Stream* s)
{
    return QM_PrintText(s, "*SCENE_FILENAME", fileName) && QM_PrintInt(s, "*SCENE_FIRSTFRAME", firstFrame) &&
           QM_PrintInt(s, "*SCENE_LASTFRAME", lastFrame) && QM_PrintInt(s, "*SCENE_FRAMESPEED", frameSpeed) &&
           QM_PrintInt(s, "*SCENE_TICKSPERFRAME", ticksPerFrame) &&
           QM_PrintColor(s, "*SCENE_BACKGROUND_STATIC", background) &&
           QM_PrintColor(s, "*SCENE_AMBIENT_STATIC", ambient);
}
