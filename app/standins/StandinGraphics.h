#pragma once
// The GUI windows' render object, until the GUI toolkit draws its windows. Nothing draws it.

#include "render/math/qwVector3.h"

namespace standin {

// A scene object of the render list.
class qw3DObject
{
public:
    virtual ~qw3DObject() = default;
    void SetPosition(float x, float y, float z) { position = {x, y, z}; }
    void SetSortKey(int key) { sortKey = key; }

    qwVector3 position;
    int sortKey = 0;
};

} // namespace standin
