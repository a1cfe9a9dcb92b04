#pragma once
// The model's materials (a top-level block) or a material's sub-materials. Its owner reads the
// type code in front of it. Members carry reference numbers: their positions, replaced by the
// stored numbers on reading and stamped again on writing.

#include "model/QM_ObjectList.h"

class QM_Material;

class QM_MaterialList : public QM_ObjectList
{
public:
    static constexpr std::int32_t kTypeCode = 7;

    QM_MaterialList() : QM_ObjectList(kTypeCode) {}

    bool Read(QM_Stream* s) override { return ReadList(s); }
    QM_Material* GetMaterial(int index) const;

protected:
    Kind GetKind() const override;
    Next CreateMember(QM_Stream* s, int position, std::unique_ptr<QM_Object>& out) override;
    void PrepareMember(QM_Object& member, int position) override;
};
