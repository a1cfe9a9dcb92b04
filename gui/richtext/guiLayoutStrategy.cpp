#include "gui/richtext/guiLayoutStrategy.h"

#include <functional>
#include <map>

namespace gui {

std::unique_ptr<guiLayoutStrategy> CreateLayoutStrategy(std::int32_t number)
{
    using Factory = std::function<std::unique_ptr<guiLayoutStrategy>()>;
    // Filled on first use, so no strategy depends on the order of static initialisation.
    static const std::map<std::int32_t, Factory> registry{
        {guiLineLayout::TypeNumber, [] { return std::make_unique<guiLineLayout>(); }},
    };
    const auto it = registry.find(number);
    return it == registry.end() ? nullptr : it->second();
}

} // namespace gui
