/*
 * Implements Output, which holds a named command and copies by cloning it, and Wiring, which
 * passes an input's value to its own output's command when the input is its control.
 */
#include "services/control/qwOutput.h"

#include "services/control/qwInput.h"
#include "services/control/qwWiring.h"

namespace qw {

namespace {

std::unique_ptr<Command> CloneOf(const std::unique_ptr<Command>& command)
{
    // An output without a command copies as one without a command.
    return command ? command->Clone() : nullptr;
}

} // namespace

Output::Output(std::string name, std::unique_ptr<Command> command, int flags)
    : name_(std::move(name)), command_(std::move(command)), flags_(flags)
{
}

Output::Output(const Output& other) : name_(other.name_), command_(CloneOf(other.command_)), flags_(other.flags_) {}

Output& Output::operator=(const Output& other)
{
    if (this != &other) {
        name_ = other.name_;
        command_ = CloneOf(other.command_);
        flags_ = other.flags_;
    }
    return *this;
}

Output::~Output() = default;

void Output::Apply(const Input& input)
{
    int value = input.value;
    // For example, a key press of value 1 becomes 100 for an analog output. Joystick values and
    // non-analog outputs pass through unchanged.
    if ((flags_ & ANALOG) != 0 && input.control_type == 0)
        value *= 100;
    if (command_)
        command_->value = value;
}

Wiring::Wiring(const Input& input, const Output& output) : input_(input), output_(output) {}

bool Wiring::Apply(const Input& input)
{
    // Matches ignores the value, so both the press and the release of this wiring's key reach the
    // command.
    if (!input_.Matches(input))
        return false;
    // The value must be set before the command's Apply, which acts on it.
    output_.Apply(input);
    if (Command* command = output_.GetCommand())
        command->Apply();
    return true;
}

} // namespace qw
