/*
 * Holds textures through the generic QM_ObjectList reading and writing: GetKind supplies its count
 * tag and error messages, and CreateMember makes a new QM_Texture for each member.
 */
#include "model/QM_TextureList.h"

#include "model/QM_Texture.h"

QM_Texture* QM_TextureList::GetTexture(int index) const
{
    // The cast holds for members made by CreateMember.
    return static_cast<QM_Texture*>(GetAt(index));
}

QM_ObjectList::Kind QM_TextureList::GetKind() const
{
    Kind k;
    k.readsTypeCode = true;
    k.countTag = "*TEXTURE_COUNT";
    k.headerFail = {"Error Reading QM_TextureList Data", kExporterError};
    k.memberFail = {"ERROR Reading Texture\n", nullptr};
    k.writeFail = {"Error Writing QM_TextureList Data", kExporterError};
    k.listName = "QM_TextureList";
    return k;
}

QM_ObjectList::Next QM_TextureList::CreateMember(QM_Stream*, int, std::unique_ptr<QM_Object>& out)
{
    out = std::make_unique<QM_Texture>();
    return Next::Member;
}
