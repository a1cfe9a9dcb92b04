#pragma once
// One prop kind of a level: the model placed wherever the prop placement image shows its colour.
// Owned by its level.

#include <cstdint>
#include <string>
#include <vector>

class PhysicalObject;

class qwModelBatch
{
public:
    virtual ~qwModelBatch() = default;

    std::string modelFile;
    // Blue, green, red: the byte order of the placement image's pixels.
    std::uint8_t colour[3] = {0, 0, 0};
    // Degrees.
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    // Above 0: the prop's bodies stay pinned until an impact faster than this (squared speed)
    // knocks them loose; exactly -1: its bodies start active.
    float breakSpeed = 0.0f;
    // Paid once for a hit that leaves the prop standing, and once when it is knocked loose.
    float lightDamage = 0.0f;
    float looseDamage = 0.0f;
    // The placement zone it belongs in; negative: none.
    std::int32_t zoneId = -1;
    float heightOffset = 0.0f;
    PhysicalObject* lastPlaced = nullptr; // a level object
    std::vector<std::uint8_t> buffer;
};
