#include "platform/physics/Events.h"

namespace kit {

EventCallback::~EventCallback() = default;

} // namespace kit
