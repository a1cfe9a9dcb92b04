#pragma once
// One tree kind of a level: the billboard texture placed wherever the tree placement image shows
// its colour. Owned by its level.

class qwTreePosBatch
{
public:
    virtual ~qwTreePosBatch() = default;
};
