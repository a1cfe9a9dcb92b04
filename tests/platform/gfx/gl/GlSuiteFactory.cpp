// The device suite of the shared core, run on the OpenGL backend.

#include "tests/platform/gfx/NullDeviceFixture.h"
#include "tests/platform/gfx/gl/GlFixture.h"

gfx::Factory* DeviceSuiteFactory()
{
    return gltest::SkipGl() ? nullptr : gfx::gl::CreateHeadlessFactory();
}
