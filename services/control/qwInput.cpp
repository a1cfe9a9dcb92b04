#include "services/control/qwInput.h"

#include "services/control/InputNames.h"

namespace qw {

std::string Input::ToString() const
{
    if (control_type == 1)
        return "J" + std::to_string(control_number) + ": " + GetJoystickObjectName(code);
    return GetKeyName(code);
}

} // namespace qw
