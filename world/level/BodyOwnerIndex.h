#pragma once
// Which physical object of a level owns a kit body. The phantom handler asks for both bodies of
// every phantom event, and a jobsite holds thousands of bodies (tree boxes, props, building parts,
// clumps), so the answer must not depend on how many there are. The entries sit in one flat array
// (open addressing, linear probing): a node-based map would place each entry between the
// allocations of the object it was added with, and a lookup in a large level would then land on a
// page of its own in a heap of tens of megabytes. Owned by its level, which keeps here only the
// bodies another loaded level recorded first (the rest carry their owner themselves); keys are
// never read through.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {
class RigidBody;
}
class PhysicalObject;

class BodyOwnerIndex
{
public:
    // Records the owner of a body that has none yet; a body already recorded keeps its owner.
    void Add(const kit::RigidBody* body, PhysicalObject* owner);
    // Forgets the body when owner is the one recorded for it.
    void Remove(const kit::RigidBody* body, const PhysicalObject* owner);
    PhysicalObject* Find(const kit::RigidBody* body) const;
    void Clear();
    std::size_t Size() const { return size_; }

private:
    struct Slot
    {
        const kit::RigidBody* body = nullptr; // null: empty
        PhysicalObject* owner = nullptr;
    };

    std::size_t Home(const kit::RigidBody* body) const;
    std::size_t Next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void Grow();

    std::vector<Slot> slots_; // a power of two in size, at most half full
    std::size_t size_ = 0;
};
