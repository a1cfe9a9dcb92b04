/*
 * Gives the device tests a null-backend factory built from the default profile.
 */
#include "tests/platform/gfx/NullDeviceFixture.h"

gfx::Factory* DeviceSuiteFactory()
{
    return gfx::null::CreateFactory(gfx::null::DefaultProfile());
}
