/*
 * Reads, writes and prints the four leading fields of a spring or dashpot: name, transform and the
 * two body names, always in that order. Print emits the transform through tm.Write, between the
 * name and body lines.
 */
#include "model/QM_LinkPart.h"

bool QM_LinkPart::Read(QM_Stream* s, QM_Text& name, QM_NodeTM& tm, QM_Text& body1, QM_Text& body2)
{
    return QM_ReadText(s, name) && tm.Read(s) && QM_ReadText(s, body1) && QM_ReadText(s, body2);
}

bool QM_LinkPart::Write(QM_Stream* s, const QM_Text& name, QM_NodeTM& tm, const QM_Text& body1, const QM_Text& body2)
{
    return QM_WriteText(s, name) && tm.Write(s) && QM_WriteText(s, body1) && QM_WriteText(s, body2);
}

bool QM_LinkPart::Print(QM_Stream* s, const QM_Text& name, QM_NodeTM& tm, const QM_Text& body1, const QM_Text& body2)
{
    return QM_PrintText(s, "*NODE_NAME", name) && tm.Write(s) && QM_PrintText(s, "*BODY1", body1) &&
           QM_PrintText(s, "*BODY2", body2);
}
