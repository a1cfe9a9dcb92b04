#pragma once
// The empty root class of the file manager and the renderer's objects.

class qwBCObject
{
public:
    virtual ~qwBCObject() = default;
};
