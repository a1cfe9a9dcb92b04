/*
 * Stores the name, the transform and the user-data text in that order; the text form leaves out
 * the user data when userData tests false.
 */
#include "model/QM_UserDataRecord.h"

bool QM_UserDataRecord::ReadBody(QM_Stream* s)
{
    return QM_ReadText(s, name) && nodeTM.Read(s) && QM_ReadText(s, userData);
}

bool QM_UserDataRecord::WriteBody(QM_Stream* s)
{
    return QM_WriteText(s, name) && nodeTM.Write(s) && QM_WriteText(s, userData);
}

bool QM_UserDataRecord::WriteLines(QM_Stream* s)
{
    return QM_PrintText(s, "*NODE_NAME", name) && nodeTM.Write(s) &&
           (!userData || QM_PrintText(s, "USER DATA", userData));
}
