#pragma once
// Ties one physical input to a vehicle's output. The wiring keeps its own copy of the input and of
// the output (with a cloned command), so each wiring has its own analog amount or switch state.
// Owned by the vehicle's wiring list.

#include "services/control/qwInput.h"
#include "services/control/qwOutput.h"

namespace qw {

class Wiring
{
public:
    Wiring(const Input& input, const Output& output);

    // When the input is this wiring's control, passes its value on and applies the command.
    bool Apply(const Input& input);

    const Input& GetInput() const { return input_; }
    Output& GetOutput() { return output_; }
    const Output& GetOutput() const { return output_; }

private:
    Input input_;
    Output output_;
};

} // namespace qw
