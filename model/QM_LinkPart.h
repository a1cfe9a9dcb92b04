#pragma once
// The first fields that constraints, springs and dashpots share: a node name, a transform and the
// names of the two rigid bodies they tie together.

#include "model/QM_NodeTM.h"

struct QM_LinkPart
{
    static bool Read(QM_Stream* s, QM_Text& name, QM_NodeTM& tm, QM_Text& body1, QM_Text& body2);
    static bool Write(QM_Stream* s, const QM_Text& name, QM_NodeTM& tm, const QM_Text& body1, const QM_Text& body2);
    static bool Print(QM_Stream* s, const QM_Text& name, QM_NodeTM& tm, const QM_Text& body1, const QM_Text& body2);
    static std::uint64_t Bytes(const QM_Text& name, const QM_NodeTM& tm, const QM_Text& body1, const QM_Text& body2)
    {
        return 4 + QM_TextLength(name) + 12 + tm.BodyBytes() + 4 + QM_TextLength(body1) + 4 + QM_TextLength(body2);
    }
};
