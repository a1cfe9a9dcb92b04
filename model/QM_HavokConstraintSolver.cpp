/*
 * Reads and writes a constraint solver record: the name, threshold and collection name, then a
 * constraint count and the constraint list that count announces.
 */
#include "model/QM_HavokConstraintSolver.h"

bool QM_HavokConstraintSolver::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_HavokConstraintSolver Data", kExporterError});
}

bool QM_HavokConstraintSolver::Write(QM_Stream* s)
{
    // Refreshing the count first makes the written count match the list that WriteBody writes
    // after it.
    constraintCount = constraints.GetCount();
    return WriteRecord(s, kVersion, {"Error Writing QM_HavokConstraintSolver Data", kApplicationError});
}

std::uint64_t QM_HavokConstraintSolver::BodyBytes() const
{
    std::uint64_t bytes = 4 + NameLength() + 4 + 4 + QM_TextLength(rbCollectionName) + 4;
    // An empty list adds nothing, matching WriteBody and WriteLines, which both skip it.
    if (constraints.GetCount() != 0)
        bytes += 12 + constraints.BodyBytes();
    return bytes;
}

bool QM_HavokConstraintSolver::ReadBody(QM_Stream* s)
{
    if (!QM_FieldReader(s).Text(name).F32(threshold).Text(rbCollectionName).Ok())
        return false;
    // Cleared before either path, so a record that carries no list leaves the list empty.
    constraints.Clear();
    // Records below version 3 have no count; the list follows directly.
    if (version < 3)
        return constraints.Read(s);
    if (!s->ReadI32(constraintCount))
        return false;
    return constraintCount == 0 || constraints.Read(s);
}

bool QM_HavokConstraintSolver::WriteBody(QM_Stream* s)
{
    if (!QM_FieldWriter(s).Text(name).F32(threshold).Text(rbCollectionName).I32(constraintCount).Ok())
        return false;
    return constraints.GetCount() == 0 || constraints.Write(s);
}

bool QM_HavokConstraintSolver::WriteLines(QM_Stream* s)
{
    bool ok = QM_PrintText(s, "*NODE_NAME", name) && QM_PrintFloat(s, "*THRESHOLD", threshold) &&
              QM_PrintText(s, "*RB_COLLECTION_NAME", rbCollectionName);
    return ok && (constraints.GetCount() == 0 || constraints.Write(s));
}
