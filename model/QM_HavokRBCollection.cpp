/*
 * Reads and writes a record that holds a name, a disabled-pair count, a solver type and a
 * rigid-body count, followed by an optional list of bodies and an optional list of disabled pairs.
 * Write copies the list sizes into the counts before the record is written. ReadBody chooses the
 * layout from the stored version, and WriteBody always emits the newest layout.
 */
#include "model/QM_HavokRBCollection.h"

bool QM_HavokRBCollection::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_HavokRBCollection Data", kExporterError});
}

bool QM_HavokRBCollection::Write(QM_Stream* s)
{
    rigidBodyCount = bodies.GetCount();
    disabledPairCount = disabledPairs.GetCount();
    return WriteRecord(s, kVersion, {"Error Writing QM_HavokRBCollection Data", kApplicationError});
}

std::uint64_t QM_HavokRBCollection::BodyBytes() const
{
    // A name prefix of 4 bytes plus the name, then 12 bytes for the three 32-bit counts. Each
    // non-empty list adds 12 bytes plus its body size, so a collection with no bodies and no pairs
    // comes to 16 + NameLength().
    std::uint64_t bytes = 4 + NameLength() + 12;
    if (bodies.GetCount() != 0)
        bytes += 12 + bodies.BodyBytes();
    if (disabledPairs.GetCount() != 0)
        bytes += 12 + disabledPairs.BodyBytes();
    return bytes;
}

bool QM_HavokRBCollection::ReadBody(QM_Stream* s)
{
    if (!QM_FieldReader(s).Text(name).I32(disabledPairCount).I32(solverType).Ok())
        return false;
    bodies.Clear();
    disabledPairs.Clear();
    // Before version 3 no body count is stored, so the body list is always read. From version 3
    // on, a count of zero means there is no list in the stream.
    if (version < 3) {
        if (!bodies.Read(s))
            return false;
    } else {
        if (!s->ReadI32(rigidBodyCount))
            return false;
        if (rigidBodyCount != 0 && !bodies.Read(s))
            return false;
    }
    // Disabled pairs exist only from version 4 on, and a zero or negative count skips them. The
    // list keeps the empty state it was given by the Clear call above.
    return version < 4 || disabledPairCount <= 0 || disabledPairs.Read(s);
}

bool QM_HavokRBCollection::WriteBody(QM_Stream* s)
{
    if (!QM_FieldWriter(s).Text(name).I32(disabledPairCount).I32(solverType).I32(rigidBodyCount).Ok())
        return false;
    // A list is written only when it has members. This matches the reader, which skips a list
    // whose stored count is zero, because Write has already set the counts from the lists.
    if (bodies.GetCount() != 0 && !bodies.Write(s))
        return false;
    return disabledPairs.GetCount() == 0 || disabledPairs.Write(s);
}

bool QM_HavokRBCollection::WriteLines(QM_Stream* s)
{
    bool ok = QM_PrintText(s, "*NODE_NAME", name) && QM_PrintInt(s, "*NUM_DISABLED_PAIRS", disabledPairCount) &&
              QM_PrintInt(s, "*SOLVER_TYPE", solverType) && QM_PrintInt(s, "*COUNT", rigidBodyCount);
    if (ok && bodies.GetCount() != 0)
        ok = bodies.Write(s);
    if (ok && disabledPairs.GetCount() != 0)
        ok = disabledPairs.Write(s);
    return ok;
}
