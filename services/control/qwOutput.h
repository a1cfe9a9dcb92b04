#pragma once
// A named command a vehicle offers ("Brake", "Steer Left" ...), registered under the name the
// control bindings use. Owned by the vehicle's output list or by a wiring.

#include "services/control/qwCommand.h"

#include <memory>
#include <string>

namespace qw {

class Input;

class Output
{
public:
    enum Flags
    {
        ANALOG = 1,
        SWITCH = 2,
        BUTTON = 4,
    };

    Output(std::string name, std::unique_ptr<Command> command, int flags);
    // A copy gets a clone of the command, never a share of it.
    Output(const Output& other);
    Output& operator=(const Output& other);
    ~Output();

    // Hands the input's value to the command without applying it. Key values (0 or 1) are scaled to
    // 100 for analog outputs so every input reaches a command in 0..100; joystick values already are.
    void Apply(const Input& input);

    const std::string& GetName() const { return name_; }
    Command* GetCommand() const { return command_.get(); }
    int GetFlags() const { return flags_; }

private:
    std::string name_;
    std::unique_ptr<Command> command_;
    int flags_ = 0; // only the analog bit is read
};

} // namespace qw
