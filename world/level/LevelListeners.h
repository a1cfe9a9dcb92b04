#pragma once
// Those told whenever a level is destroyed, wherever that happens: the level manager holds the one
// list and tells it from OnLevelDestroyed. Single-threaded, like the world.

#include <functional>
#include <utility>
#include <vector>

class qwLevel;

class LevelListeners
{
public:
    using Listener = std::function<void(qwLevel& level)>;

    // The id to remove the listener with.
    int Add(Listener listener);
    void Remove(int id);
    // Tells every listener of the level; a listener may add or remove listeners.
    void Tell(qwLevel& level) const;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};
