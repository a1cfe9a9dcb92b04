/*
 * Reads and writes the physics world settings record. One template fixes the order of the body
 * fields, and both the binary reader and the binary writer use it, so the two cannot drift apart.
 * The text form prints the same fields in the same order as tagged lines.
 */
#include "model/QM_HavokSimulation.h"

bool QM_HavokSimulation::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_HavokSimulation Data", kExporterError});
}

bool QM_HavokSimulation::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_HavokSimulation Data", kApplicationError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool HavokSimulationFields(Fields&& f, QM_HavokSimulation& r)
{
    // Each call adds one field to a chain. Ok() reports whether every step in the chain succeeded.
    return f.Text(r.name)
        .Floats(r.gravity, 3)
        .F32(r.worldScale)
        .F32(r.simTolerance)
        .I32(r.resolver)
        .U8(r.includeDrag)
        .F32(r.linearDrag)
        .F32(r.angularDrag)
        .U8(r.includeDeactivator)
        .F32(r.shortFrequency)
        .F32(r.longFrequency)
        .U8(r.useFastSubspace)
        .F32(r.updatesPerTimeStep)
        .I32(r.numCollisionPairs)
        .Ok();
}

bool QM_HavokSimulation::ReadBody(QM_Stream* s)
{
    return HavokSimulationFields(QM_FieldReader(s), *this);
}

bool QM_HavokSimulation::WriteBody(QM_Stream* s)
{
    return HavokSimulationFields(QM_FieldWriter(s), *this);
}

bool QM_HavokSimulation::WriteLines(QM_Stream* s)
{
    // Gravity is printed as one spaced three-component vector on a single line.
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
