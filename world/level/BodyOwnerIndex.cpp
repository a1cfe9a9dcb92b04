#include "world/level/BodyOwnerIndex.h"

#include <bit>

std::size_t BodyOwnerIndex::Home(const kit::RigidBody* body) const
{
    // Fibonacci hashing: the low bits of heap addresses repeat with the allocation size, the high
    // bits of the product mix all of them.
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(body);
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(slots_.size())));
}

void BodyOwnerIndex::Add(const kit::RigidBody* body, PhysicalObject* owner)
{
    if (!body)
        return;
    if (2 * (size_ + 1) > slots_.size())
        Grow();
    std::size_t i = Home(body);
    while (slots_[i].body) {
        if (slots_[i].body == body)
            return;
        i = Next(i);
    }
    slots_[i] = {body, owner};
    ++size_;
}

void BodyOwnerIndex::Remove(const kit::RigidBody* body, const PhysicalObject* owner)
{
    if (!body || slots_.empty())
        return;
    std::size_t i = Home(body);
    while (slots_[i].body != body) {
        if (!slots_[i].body)
            return;
        i = Next(i);
    }
    if (slots_[i].owner != owner)
        return;
    // Backward shift: each later entry of the run moves into the hole unless the hole lies
    // before its home (cyclically), so every entry stays reachable from its home without markers.
    std::size_t hole = i;
    for (std::size_t j = Next(i); slots_[j].body; j = Next(j)) {
        const std::size_t home = Home(slots_[j].body);
        const bool homeInHoleToJ = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (homeInHoleToJ)
            continue;
        slots_[hole] = slots_[j];
        hole = j;
    }
    slots_[hole] = Slot{};
    --size_;
}

PhysicalObject* BodyOwnerIndex::Find(const kit::RigidBody* body) const
{
    if (!body || slots_.empty())
        return nullptr;
    for (std::size_t i = Home(body); slots_[i].body; i = Next(i))
        if (slots_[i].body == body)
            return slots_[i].owner;
    return nullptr;
}

void BodyOwnerIndex::Clear()
{
    std::vector<Slot>().swap(slots_);
    size_ = 0;
}

void BodyOwnerIndex::Grow()
{
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    size_ = 0;
    for (const Slot& slot : old)
        if (slot.body)
            Add(slot.body, slot.owner);
}
