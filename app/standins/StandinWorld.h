#pragma once
// Stand-ins for the game flow (players, missions), until their own code lands: what the
// application frame calls, recorded, with no behaviour of their own beyond it.

#include "services/base/qwSingleton.h"

namespace standin {

class UserManager : public ::qwSingleton<UserManager>
{
public:
    UserManager();
    ~UserManager();
    bool Load();
    bool Save();
};

class MissionManager : public ::qwSingleton<MissionManager>
{
public:
    MissionManager();
    ~MissionManager();
    void Update(float dt);
    // Pausing stops the physics world; resuming starts it again.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused_; }

private:
    bool paused_ = false;
};

} // namespace standin
