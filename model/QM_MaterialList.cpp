/*
 * A material list that creates plain materials, setting each one's reference number to its
 * position. Unlike the rigid body list kind, its kind leaves readsTypeCode unset.
 */
#include "model/QM_MaterialList.h"

#include "model/QM_Material.h"

QM_Material* QM_MaterialList::GetMaterial(int index) const
{
    return static_cast<QM_Material*>(GetAt(index));
}

QM_ObjectList::Kind QM_MaterialList::GetKind() const
{
    Kind k;
    k.countTag = "*MATERIAL_COUNT";
    k.headerFail = {"\nError Reading Material List\n", nullptr};
    k.memberFail = {"ERROR Reading Material\n", nullptr};
    k.writeFail = {"Error Writing QM_MaterialList Data", kExporterError};
    k.listName = "QM_MaterialList";
    return k;
}

QM_ObjectList::Next QM_MaterialList::CreateMember(QM_Stream*, int position, std::unique_ptr<QM_Object>& out)
{
    auto material = std::make_unique<QM_Material>();
    // The position is a placeholder that the stored reference number replaces when the member is
    // read.
    material->refNo = position;
    out = std::move(material);
    return Next::Member;
}

void QM_MaterialList::PrepareMember(QM_Object& member, int position)
{
    // Writing stamps the current position over refNo, so reordered lists are written with
    // consecutive numbers.
    static_cast<QM_Material&>(member).refNo = position;
}
