/*
 * Reads and writes a pair of body names, and the list that holds such pairs; a pair's only fields
 * are its two names.
 */
#include "model/QM_HavokCollisionPair.h"

bool QM_HavokCollisionPair::Read(QM_Stream* s)
{
    // When QM_EarlyReadResult gives a result, the read ends with it before any field is taken.
    if (auto done = QM_EarlyReadResult(s))
        return *done;
    if (QM_ReadText(s, body1) && QM_ReadText(s, body2))
        return true;
    QM_Report({"Error Reading QM_HavokCollisionPair Data", kExporterError});
    return false;
}

bool QM_HavokCollisionPair::Write(QM_Stream* s)
{
    if (!s)
        return false;
    bool ok = true;
    // A mode other than binary or text writes nothing and still returns true, while a null stream
    // returns false without a report.
    if (s->GetMode() == QM_Stream::kModeBinary)
        ok = QM_WriteText(s, body1) && QM_WriteText(s, body2);
    else if (s->GetMode() == QM_Stream::kModeText)
        ok = s->Print("%s{ %s\t%s  }\n", s->IndentText(), QM_TextValue(body1), QM_TextValue(body2));
    if (!ok)
        QM_Report({"Error Writing QM_HavokCollisionPair Data", kApplicationError});
    return ok;
}

QM_ObjectList::Kind QM_HavokCollisionPairList::GetKind() const
{
    Kind k;
    k.readsTypeCode = true;
    k.headerFail = {"\nError Reading QM_HavokCollisionPairList\n", nullptr};
    k.memberFail = {"ERROR Reading QM_HavokCollisionPair\n", nullptr};
    k.writeFail = {"Error Writing QM_HavokCollisionPairList Data", kExporterError};
    k.listName = "QM_HavokCollisionPairList";
    k.stopOnBadMember = true;
    return k;
}

QM_ObjectList::Next QM_HavokCollisionPairList::CreateMember(QM_Stream*, int, std::unique_ptr<QM_Object>& out)
{
    // The position is ignored, so every member is created as a pair.
    out = std::make_unique<QM_HavokCollisionPair>();
    return Next::Member;
}
