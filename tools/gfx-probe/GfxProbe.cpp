// gfx-probe: opens the headless OpenGL context the tests draw with and prints its version and
// renderer, the adapter description and the caps the device reports. Exits 1 when no device can
// be made.

#include "platform/gfx/gl/GlBackend.h"
#include "services/base/qwDiagnostics.h"

int main()
{
    gfx::Factory* factory = gfx::gl::CreateHeadlessFactory();
    qw::DebugPrintf("context: %s\n", gfx::gl::DescribeContext(factory).c_str());
    gfx::AdapterIdentifier id;
    factory->GetAdapterIdentifier(0, gfx::AdapterIdentifierNoWhql, &id);
    qw::DebugPrintf("adapter: %s\n", id.description.c_str());
    gfx::Caps caps;
    factory->GetDeviceCaps(0, gfx::DevType::Hal, &caps);
    qw::DebugPrintf("caps: devCaps 0x%x caps2 0x%x textureCaps 0x%x vertexProcessing 0x%x max texture %ux%u "
                    "max lights %u\n",
                    caps.devCaps, caps.caps2, caps.textureCaps, caps.vertexProcessingCaps, caps.maxTextureWidth,
                    caps.maxTextureHeight, caps.maxActiveLights);
    gfx::gl::HeadlessWindowHost host(64, 64);
    gfx::PresentParams params;
    params.backBufferWidth = params.backBufferHeight = 64;
    params.autoDepthStencil = true;
    params.depthFormat = gfx::Format::D24X8;
    gfx::Device* device = nullptr;
    const gfx::Result r = factory->CreateDevice(0, gfx::DevType::Hal, &host, gfx::create::HardwareVP, params, &device);
    qw::DebugPrintf("device: %s\n", gfx::ResultName(r));
    if (device) {
        device->Release();
    }
    factory->Release();
    return r == gfx::Ok ? 0 : 1;
}
