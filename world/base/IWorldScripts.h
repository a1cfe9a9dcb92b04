#pragma once
// The script engine as the world uses it: the fixed script lines a level runs and the module
// functions it calls back (zone and collision events). The scripting engine fills it while it runs;
// unfilled, nothing runs and every call answers false.

#include <string>

class IWorldScripts
{
public:
    virtual ~IWorldScripts() = default;
    // Runs the script text in the main module; whether it ran without error.
    virtual bool RunString(const std::string& text) { return false; }
    // Calls module.function with the one int argument in the argument format; whether the call ran.
    virtual bool CallFunction(const std::string& module, const std::string& function, const std::string& format,
                              int argument)
    {
        return false;
    }
};
