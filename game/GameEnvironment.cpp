#include "game/base/GameEnvironment.h"

namespace game {

Environment& Environment::Get()
{
    static Environment environment;
    return environment;
}

AppHooks& Environment::App() const
{
    static AppHooks none;
    return app_ ? *app_ : none;
}

} // namespace game
