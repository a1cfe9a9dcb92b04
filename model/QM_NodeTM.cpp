/*
 * Reads, writes and prints a named 4 x 3 transform record; a single field list drives both the
 * binary reader and writer, and GetMatrix widens the rows into a 4 x 4 matrix.
 */
#include "model/QM_NodeTM.h"

bool QM_NodeTM::Read(QM_Stream* s)
{
    return ReadRecord(s, true, {"Error Reading QM_NodeTM Data", kExporterError});
}

bool QM_NodeTM::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_NodeTM Data", kExporterError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool NodeTMFields(Fields&& f, QM_NodeTM& r)
{
    // rows is one contiguous 4 x 3 array, so its 12 floats move as a single run after the name;
    // BodyBytes' 52 is these 48 bytes plus the name's 4-byte length.
    return f.Text(r.name).Floats(&r.rows[0][0], 12).Ok();
}

bool QM_NodeTM::ReadBody(QM_Stream* s)
{
    return NodeTMFields(QM_FieldReader(s), *this);
}

bool QM_NodeTM::WriteBody(QM_Stream* s)
{
    return NodeTMFields(QM_FieldWriter(s), *this);
}

bool QM_NodeTM::WriteLines(QM_Stream* s)
{
    static const char* const kRowTags[4] = {"*TM_ROW0", "*TM_ROW1", "*TM_ROW2", "*TM_ROW3"};
    if (!QM_PrintText(s, "*NODE_NAME", name))
        return false;
    for (int r = 0; r < 4; ++r) {
        if (!QM_PrintRow(s, kRowTags[r], rows[r]))
            return false;
    }
    return true;
}

QM_Matrix QM_NodeTM::GetMatrix() const
{
    QM_Matrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = rows[r][c];
        // Only the last row gets 1, making the fourth column (0, 0, 0, 1).
        out.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return out;
}
