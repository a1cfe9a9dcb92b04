#pragma once
// Two rigid bodies whose collisions the physics world ignores, and the list that holds them inside
// a rigid-body collection. A pair has no record header on disk.

#include "model/QM_ObjectList.h"

class QM_HavokCollisionPair : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 50;

    QM_HavokCollisionPair() : QM_Object(kTypeCode, 2) { storesSize_ = false; }

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override { return 8 + QM_TextLength(body1) + QM_TextLength(body2); }

    QM_Text body1;
    QM_Text body2;
};

class QM_HavokCollisionPairList : public QM_ZeroSizeList
{
public:
    static constexpr std::int32_t kTypeCode = 51;

    QM_HavokCollisionPairList() : QM_ZeroSizeList(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadList(s); }
    QM_HavokCollisionPair* GetPair(int index) const { return static_cast<QM_HavokCollisionPair*>(GetAt(index)); }

protected:
    Kind GetKind() const override;
    Next CreateMember(QM_Stream* s, int position, std::unique_ptr<QM_Object>& out) override;
    std::uint64_t MemberBytes(const QM_Object& member) const override { return member.BodyBytes(); }
};
