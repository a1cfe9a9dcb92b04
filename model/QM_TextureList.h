#pragma once
// The maps of a material, or the sub-textures of a texture. It reads its own type code.

#include "model/QM_ObjectList.h"

class QM_Texture;

class QM_TextureList : public QM_ObjectList
{
public:
    static constexpr std::int32_t kTypeCode = 14;

    QM_TextureList() : QM_ObjectList(kTypeCode) {}

    bool Read(QM_Stream* s) override { return ReadList(s); }
    QM_Texture* GetTexture(int index) const;

protected:
    Kind GetKind() const override;
    Next CreateMember(QM_Stream* s, int position, std::unique_ptr<QM_Object>& out) override;
};
