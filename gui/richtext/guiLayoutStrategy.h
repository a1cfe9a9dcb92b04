#pragma once
// How a compositor flows its items: an owned object known by a type number so that layout records
// can name it. The compositor places its units itself; a strategy only has to exist (and be saved
// and read back) for the compositor to lay out at all. The line layout is the one kind.

#include <cstdint>
#include <memory>

class guiCompositor;

class guiLayoutStrategy
{
public:
    virtual ~guiLayoutStrategy() = default;
    virtual void Layout(guiCompositor& compositor) {}
    virtual std::int32_t GetTypeNumber() const = 0;
};

// Units left to right in lines between the compositor's margins.
class guiLineLayout final : public guiLayoutStrategy
{
public:
    static constexpr std::int32_t TypeNumber = 1;
    std::int32_t GetTypeNumber() const override { return TypeNumber; }
};

namespace gui {

// A new strategy of that type number, or null for a number no strategy answers to.
std::unique_ptr<guiLayoutStrategy> CreateLayoutStrategy(std::int32_t number);

} // namespace gui
