#include "model/QM_HavokSimulation.h"

bool QM_HavokSimulation::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_HavokSimulation Data", kExporterError});
}

bool QM_HavokSimulation::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_HavokSimulation Data", kApplicationError});
}

bool QM_HavokSimulation::ReadBody(QM_Stream* s)
{
    return QM_FieldReader(s)
        .Text(name)
        .Floats(gravity, 3)
        .F32(worldScale)
        .F32(simTolerance)
        .I32(resolver)
        .U8(includeDrag)
        .F32(linearDrag)
        .F32(angularDrag)
        .U8(includeDeactivator)
        .F32(shortFrequency)
        .F32(longFrequency)
        .U8(useFastSubspace)
        .F32(updatesPerTimeStep)
        .I32(numCollisionPairs)
        .Ok();
}

bool QM_HavokSimulation::WriteBody(QM_Stream* s)
{
    return QM_FieldWriter(s)
        .Text(name)
        .Floats(gravity, 3)
        .F32(worldScale)
        .F32(simTolerance)
        .I32(resolver)
        .U8(includeDrag)
        .F32(linearDrag)
        .F32(angularDrag)
        .U8(includeDeactivator)
        .F32(shortFrequency)
        .F32(longFrequency)
        .U8(useFastSubspace)
        .F32(updatesPerTimeStep)
        .I32(numCollisionPairs)
        .Ok();
}

bool QM_HavokSimulation::WriteLines(QM_Stream* s)
{
    return QM_PrintText(s, "*NODE_NAME", name) && QM_PrintSpacedVector(s, "*GRAVITY", gravity) &&
           QM_PrintFloat(s, "*WORLDSCALE", worldScale) && QM_PrintFloat(s, "*SIMTOLERANCE", simTolerance) &&
           QM_PrintInt(s, "*RESOLVER", resolver) && QM_PrintInt(s, "*INCLUDE_DRAG", includeDrag) &&
           QM_PrintFloat(s, "*LINEAR_DRAG", linearDrag) && QM_PrintFloat(s, "*ANGULAR_DRAG", angularDrag) &&
           QM_PrintInt(s, "*INCLUDE_DEACTIVATOR", includeDeactivator) &&
           QM_PrintFloat(s, "*SHORTFREQ", shortFrequency) && QM_PrintFloat(s, "*LONGFREQ", longFrequency) &&
           QM_PrintInt(s, "*USE_FAST_SUBSPACE", useFastSubspace) &&
           QM_PrintFloat(s, "*UPDATES_PER_TIMESTEP", updatesPerTimeStep) &&
           QM_PrintInt(s, "*NUM_COLLISION_PAIRS", numCollisionPairs);
}
