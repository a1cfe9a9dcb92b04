#pragma once
// One prop kind of a level: the model placed wherever the prop placement image shows its colour.
// Owned by its level.

class qwModelBatch
{
public:
    virtual ~qwModelBatch() = default;
};
