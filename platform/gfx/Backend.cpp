/*
 * Picks the factory Create answers with: a mismatched SDK version gets null, an installed maker
 * comes next, and only the environment setting falls back to the null backend.
 */
#include <cstdlib>
#include <cstring>

#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"

namespace gfx {

namespace {

BackendMaker& Installed()
{
    // Built on first use.
    static BackendMaker maker;
    return maker;
}

} // namespace

void InstallBackend(BackendMaker maker)
{
    Installed() = std::move(maker);
}

Factory* Create(std::uint32_t sdkVersion)
{
    if (sdkVersion != SdkVersion) {
        return nullptr;
    }
    if (Installed()) {
        return Installed()();
    }
    const char* choice = std::getenv("BRICKFALL_GFX");
    if (choice && std::strcmp(choice, "null") == 0) {
        return null::CreateFactory(null::DefaultProfile());
    }
    return nullptr;
}

} // namespace gfx
