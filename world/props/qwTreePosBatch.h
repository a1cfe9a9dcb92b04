#pragma once
// One tree kind of a level: the billboard texture placed wherever the tree placement image shows
// its colour. Owned by its level.

#include <cstdint>
#include <string>

class qwTreePosBatch
{
public:
    virtual ~qwTreePosBatch() = default;

    std::string texture;
    // Blue, green, red: the byte order of the placement image's pixels.
    std::uint8_t colour[3] = {0, 0, 0};
    // In hundredths of the billboard's texture scale; each tree takes a random size between them.
    float smallest = 0.0f;
    float largest = 0.0f;
    // Counted by the scoring once the tree is broken.
    float damage = 0.0f;
    bool breakable = false;
};
