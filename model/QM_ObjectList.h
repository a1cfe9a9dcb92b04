#pragma once
// The list record: the file's object list of records of any kind (type code 18) and the base of
// every typed list (materials, textures, rigid bodies, constraints, disabled collision pairs).
// A list owns its members and keeps them in file order.

#include <memory>
#include <vector>

#include "model/QM_Object.h"

class QM_ObjectList : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 18;

    QM_ObjectList() : QM_ObjectList(kTypeCode) {}
    ~QM_ObjectList() override;

    // Reads the file's object list; the caller has read its type code.
    bool Read(QM_Stream* s) override;
    // An empty list writes nothing and answers false; owners that may hold an empty list do not
    // treat that as a failure of their own.
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    // The factory: reads one type code and creates the matching record, unread.
    static std::unique_ptr<QM_Object> ReadObject(QM_Stream* s);

    int GetCount() const { return static_cast<int>(members_.size()); }
    // The member at a position, or none outside 0..count-1.
    QM_Object* GetAt(int index) const;
    void Append(std::unique_ptr<QM_Object> member) { members_.push_back(std::move(member)); }
    const std::vector<std::unique_ptr<QM_Object>>& Members() const { return members_; }
    void Clear() { members_.clear(); }
    // Removes the member at a position and hands it over; none outside 0..count-1.
    std::unique_ptr<QM_Object> TakeAt(int index);

protected:
    // What the typed lists vary.
    struct Kind
    {
        bool readsTypeCode = false;      // the list reads its own code (else its owner did)
        const char* countTag = "*COUNT"; // the count line of the text form
        QM_Message headerFail;           // the list's own header could not be read
        QM_Message memberFail;           // a member failed
        QM_Message writeFail;
        const char* listName = "QM_ObjectList";
        // Lists of members that store no body size cannot skip a bad member: they stop.
        bool stopOnBadMember = false;
    };

    QM_ObjectList(std::int32_t typeCode) : QM_Object(typeCode, 1) {}

    virtual Kind GetKind() const;
    // Creates the next member from the stream, reading what stands in front of it when the list
    // reads that (the type code of object-list and constraint-list members).
    enum class Next
    {
        Member,  // a record to read
        Skipped, // a member passed over whole
        Lost,    // the position of the following member is unknown
    };
    virtual Next CreateMember(QM_Stream* s, int position, std::unique_ptr<QM_Object>& out);
    // Bytes one member takes in the list's body.
    virtual std::uint64_t MemberBytes(const QM_Object& member) const;
    // Called before each member's text or binary write (material reference numbers).
    virtual void PrepareMember(QM_Object& member, int position) {}

    bool ReadList(QM_Stream* s);
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
    // Each member in order, after PrepareMember.
    bool WriteMembers(QM_Stream* s);

    std::vector<std::unique_ptr<QM_Object>> members_;
};

// Lists whose members carry no usable body size and whose own body size is stored as 0.
class QM_ZeroSizeList : public QM_ObjectList
{
protected:
    explicit QM_ZeroSizeList(std::int32_t typeCode) : QM_ObjectList(typeCode) { storesSize_ = false; }
};
