#pragma once
// Stand-ins for the scene objects the renderer does not have yet: the GUI windows' render object
// and the camera-facing images of the splash and the loading tire. Nothing draws them.

#include "render/math/qwVector3.h"

#include <string>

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

// A camera-facing image (the splash images and the loading tire).
class qwBillboard : public qw3DObject
{
public:
    void SetTexture(const std::string& name, int mode) { texture = name; }
    void SetPixelSize(int width, int height)
    {
        pixelWidth = width;
        pixelHeight = height;
    }
    void SetOrientation(float yaw, float pitch, float roll) { orientation = {yaw, pitch, roll}; }
    void SetOrientation(const qwVector3& angles) { orientation = angles; }

    std::string texture;
    int pixelWidth = 0;
    int pixelHeight = 0;
    qwVector3 orientation;
};

} // namespace standin
