#include "world/level/LevelListeners.h"

int LevelListeners::Add(Listener listener)
{
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void LevelListeners::Remove(int id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void LevelListeners::Tell(qwLevel& level) const
{
    // Told from a copy, so a listener that changes the list changes only who hears the next level.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        if (listener)
            listener(level);
}
