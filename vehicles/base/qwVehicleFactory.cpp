/*
 * Keeps one name-to-creator map: Register fills or replaces an entry and Create calls it, and the
 * transparent comparator lets lookups take a string_view without building a string.
 */
#include "vehicles/base/qwVehicleFactory.h"

qwVehicleFactory& qwVehicleFactory::GetInstance()
{
    static qwVehicleFactory factory;
    return factory;
}

void qwVehicleFactory::Register(const std::string& name, Creator creator)
{
    creators_[name] = std::move(creator);
}

qwVehicleFactory::Holder qwVehicleFactory::Create(std::string_view name) const
{
    const auto it = creators_.find(name);
    // An entry whose creator is empty also yields an empty holder, though IsRegistered still
    // reports that name.
    if (it == creators_.end() || !it->second)
        return {};
    return it->second();
}

bool qwVehicleFactory::IsRegistered(std::string_view name) const
{
    return creators_.find(name) != creators_.end();
}
