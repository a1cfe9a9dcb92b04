/*
 * Hands out the one shared environment and, for each unfilled slot, a static do-nothing base
 * object, so callers never test for null.
 */
#include "services/base/ServicesEnvironment.h"

ServicesEnvironment& ServicesEnvironment::Get()
{
    static ServicesEnvironment environment;
    return environment;
}

IServicesGuiSound& ServicesEnvironment::GuiSound() const
{
    static IServicesGuiSound none;
    return guiSound_ ? *guiSound_ : none;
}

IServicesMessages& ServicesEnvironment::Messages() const
{
    static IServicesMessages none;
    return messages_ ? *messages_ : none;
}
